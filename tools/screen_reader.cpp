// Reads an X Window Dump of the console window back into its text and colours, for the
// end-to-end tests:
//
//   screen_reader [--hex] [--cursor] [--at X,Y] [--cells COLSxROWS] FILE.xwd
//                                  one text line per cell row, then one attribute line per row
//   screen_reader --size FILE.xwd  the image size as WIDTHxHEIGHT
//
// The grid is the console's 80 x 25 cells unless --cells gives another (the dialog box's text).
// Its 8 x 16 cells fill the whole image when the dump is exactly the grid's size (a dump of the
// console window itself); otherwise --at gives the grid's top left corner.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/screen_decoder.h"

namespace {

int Usage() {
  std::cerr << "usage: screen_reader [--size] [--hex] [--cursor] [--at X,Y] [--cells COLSxROWS]"
               " FILE.xwd\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  bool sizeOnly = false;
  bool hexText = false;
  bool showCursor = false;
  bool haveOffset = false;
  int left = 0;
  int top = 0;
  int columns = kScreenColumns;
  int rows = kScreenRows;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--size") {
      sizeOnly = true;
    } else if (argument == "--hex") {
      hexText = true;
    } else if (argument == "--cursor") {
      showCursor = true;
    } else if (argument == "--at" && i + 1 < argc) {
      char tail = 0;
      if (std::sscanf(argv[++i], "%d,%d%c", &left, &top, &tail) != 2 || left < 0 || top < 0) {
        return Usage();
      }
      haveOffset = true;
    } else if (argument == "--cells" && i + 1 < argc) {
      char tail = 0;
      if (std::sscanf(argv[++i], "%dx%d%c", &columns, &rows, &tail) != 2 || columns < 1 ||
          rows < 1 || columns > 1000 || rows > 1000) {
        return Usage();
      }
    } else if (path.empty() && !argument.starts_with("--")) {
      path = argument;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();

  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "screen_reader: cannot open " << path << "\n";
    return 2;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  tools::RgbImage image;
  try {
    image = tools::ReadXwd(bytes);
  } catch (const std::exception& error) {
    std::cerr << "screen_reader: " << path << ": " << error.what() << "\n";
    return 2;
  }

  if (sizeOnly) {
    std::cout << image.width << "x" << image.height << "\n";
    return 0;
  }
  const int width = columns * kGlyphWidth;
  const int height = rows * kGlyphHeight;
  const bool exact = image.width == width && image.height == height;
  if (!exact && !haveOffset) {
    std::cerr << "screen_reader: the image is " << image.width << "x" << image.height << ", not "
              << width << "x" << height << "; give the grid's corner with --at X,Y\n";
    return 2;
  }
  if (left + width > image.width || top + height > image.height) {
    std::cerr << "screen_reader: a " << width << "x" << height << " area at " << left << "," << top
              << " does not fit the " << image.width << "x" << image.height << " image\n";
    return 2;
  }

  const std::vector<tools::DecodedCell> cells = tools::DecodeGrid(image, left, top, columns, rows);
  for (const std::string& line : tools::FormatGrid(cells, columns, hexText)) {
    std::cout << line << "\n";
  }
  if (showCursor) {
    std::string cursor = "cursor none";
    for (std::size_t index = 0; index < cells.size(); ++index) {
      if (cells[index].cursor) {
        cursor = "cursor " + std::to_string(index / columns + 1) + " " +
                 std::to_string(index % columns + 1);
      }
    }
    std::cout << cursor << "\n";
  }
  return 0;
}

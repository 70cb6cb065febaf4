// Reads an X Window Dump of the console window back into its text and colours, for the
// end-to-end tests:
//
//   screen_reader [--hex] [--cursor] [--at X,Y] FILE.xwd   25 text lines, then 25 attribute lines
//   screen_reader --size FILE.xwd                          the image size as WIDTHxHEIGHT
//
// The 640 x 400 area is the whole image when the dump is exactly that size (a dump of the
// window itself); in a larger dump --at gives its top left corner.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/screen_decoder.h"

namespace {

int Usage() {
  std::cerr << "usage: screen_reader [--size] [--hex] [--cursor] [--at X,Y] FILE.xwd\n";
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
  const bool exact = image.width == kFrameWidth && image.height == kFrameHeight;
  if (!exact && !haveOffset) {
    std::cerr << "screen_reader: the image is " << image.width << "x" << image.height
              << ", not 640x400; give the console area's corner with --at X,Y\n";
    return 2;
  }
  if (left + kFrameWidth > image.width || top + kFrameHeight > image.height) {
    std::cerr << "screen_reader: a 640x400 area at " << left << "," << top << " does not fit the "
              << image.width << "x" << image.height << " image\n";
    return 2;
  }

  const tools::DecodedScreen screen = tools::DecodeScreen(image, left, top);
  for (const std::string& line : tools::FormatScreen(screen, hexText)) std::cout << line << "\n";
  if (showCursor) {
    std::string cursor = "cursor none";
    for (int index = 0; index < kScreenCells; ++index) {
      if (screen[index].cursor) {
        cursor = "cursor " + std::to_string(index / kScreenColumns + 1) + " " +
                 std::to_string(index % kScreenColumns + 1);
      }
    }
    std::cout << cursor << "\n";
  }
  return 0;
}

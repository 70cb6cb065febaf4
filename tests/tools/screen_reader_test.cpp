/*
 * Tests the screen reader that turns a picture of the console back into characters, colours and
 * the cursor, and the XWD reader that loads such pictures from dumps. A known ScreenCopy is
 * rendered by the program's own Renderer, and DecodeScreen or DecodeGrid must give back each cell.
 * FormatScreen and FormatGrid must print the result as text lines followed by attribute lines. A
 * second group draws standard VGA glyphs and colours by hand, so the decoder is checked against
 * the standard font and not only against the program's own font. MakeXwd builds dumps in several
 * layouts for ReadXwd, and corrupted copies of them must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/screen/dialog_box.h"
#include "console/screen/palette.h"
#include "console/window/renderer.h"
#include "tools/screen_decoder.h"
#include "tools/xwd_image.h"

namespace orvane {
namespace {

using tools::DecodedScreen;
using tools::DecodeScreen;
using tools::FormatGrid;
using tools::FormatScreen;
using tools::ReadXwd;
using tools::RgbImage;

// Row and column count from 1, as on the screen, while cells are stored row by row from 0. For
// example, (5, 7) gives 4 * kScreenColumns + 6, which is 326 with the 80 columns the formatted
// lines show.
int CellIndex(int row, int column) {
  return (row - 1) * kScreenColumns + column - 1;
}

// The attribute keeps the background in its high four bits and the foreground in its low four, as
// the decoding test compares them. For example, 0x1F is foreground 15 on background 1.
struct Placed {
  int row, column;
  std::uint8_t character, attribute;
};

// A screen with text in several colours, glyphs outside ASCII, and the cursor on (5, 7).
const Placed kPlaced[] = {
    {1, 1, 'O', 0x0E},  {1, 2, 'r', 0x0E},    {1, 80, 'z', 0x07},
    {5, 7, 'k', 0x0C},  {12, 30, 0x03, 0x09}, {12, 31, 0xB3, 0x1F},
    {25, 1, '#', 0x70}, {25, 80, 0xDC, 0x07}, {20, 40, '_', 0x0A},
};

ScreenCopy PlacedScreen() {
  ScreenCopy copy;
  // Cells not listed in kPlaced are blank, light grey on black (0x07), which is the attribute the
  // blank-cell tests expect.
  copy.cells.fill(MakeCell(' ', 0x07));
  for (const Placed& p : kPlaced)
    copy.cells[CellIndex(p.row, p.column)] = MakeCell(p.character, p.attribute);
  copy.cursorRow = 5;
  copy.cursorColumn = 7;
  return copy;
}

// Renders the screen in blink phase 1, so that the cursor underline is in the frame.
RgbImage RenderedImage(const ScreenCopy& copy) {
  TextScreen screen;
  screen.Restore(copy);
  screen.SetCursorVisible(true);
  Renderer renderer(screen);
  // Nine renders bring the renderer to the frame that the comment above calls blink phase 1. The
  // decoding tests rely on the cursor underline being drawn in that frame.
  for (int i = 0; i <= 8; ++i) renderer.RenderScreen();
  const auto frame = renderer.TakeFrameToShow();
  EXPECT_TRUE(frame.has_value());
  RgbImage image{kFrameWidth, kFrameHeight, std::vector<std::uint32_t>(kFramePixels)};
  // The top byte is cleared so that pixels are plain RGB. A 24-bit dump keeps only three bytes, so
  // ReadXwd can return pixels equal to these only if that byte is zero.
  for (int i = 0; i < kFramePixels; ++i) image.pixels[i] = frame->pixels[i] & 0xFFFFFF;
  return image;
}

struct XwdLayout {
  int bitsPerPixel;
  bool msbFirst;
  // Filler bytes that ReadXwd must skip at the end of each line, counted inside bytes per line.
  int linePadding;  // bytes after each line
  // Each colour map entry takes 12 bytes of filler that the reader must skip, since the visual is
  // true colour and its pixels carry RGB directly.
  int colours;      // colour map entries before the pixels
};

// Writes the value most significant byte first, as XWD header fields are stored. For example,
// 0x00FF00 becomes 00 00 FF 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Writes a dump the way xwd lays it out: big-endian header, window name, colour map, pixels.
std::vector<std::uint8_t> MakeXwd(const RgbImage& image, const XwdLayout& layout) {
  const std::string name = "Orvane test";
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  const int bytesPerLine = image.width * bytesPerPixel + layout.linePadding;
  // The fields follow the XWD header order. The header size is 25 fields of 4 bytes, that is 100,
  // plus the window name and its closing NUL. Next come version 7, pixmap format 2 (Z pixmap),
  // depth 24, the size, byte order and bitmap bit order from msbFirst, bits per pixel, bytes per
  // line, visual class 4 (true colour), the RGB masks, the colour map sizes and the window size.
  // RejectsDumpsItCannotRead changes these by their index.
  const std::uint32_t header[25] = {static_cast<std::uint32_t>(100 + name.size() + 1),
                                    7,
                                    2,
                                    24,
                                    static_cast<std::uint32_t>(image.width),
                                    static_cast<std::uint32_t>(image.height),
                                    0,
                                    layout.msbFirst ? 1u : 0u,
                                    32,
                                    layout.msbFirst ? 1u : 0u,
                                    32,
                                    static_cast<std::uint32_t>(layout.bitsPerPixel),
                                    static_cast<std::uint32_t>(bytesPerLine),
                                    4,
                                    0xFF0000,
                                    0x00FF00,
                                    0x0000FF,
                                    8,
                                    256,
                                    static_cast<std::uint32_t>(layout.colours),
                                    static_cast<std::uint32_t>(image.width),
                                    static_cast<std::uint32_t>(image.height),
                                    0,
                                    0,
                                    0};
  std::vector<std::uint8_t> out;
  for (std::uint32_t field : header) Put32(out, field);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  // The colour map entries are filled with 0xAB, so a reader that took them for pixels would
  // return wrong colours.
  out.insert(out.end(), static_cast<std::size_t>(layout.colours) * 12, 0xAB);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t value = image.At(x, y);
      for (int b = 0; b < bytesPerPixel; ++b) {
        // With msbFirst, 0x123456 is written 12 34 56 in 24 bits. Without it, the same value is
        // written 56 34 12.
        const int shift = layout.msbFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
        out.push_back(static_cast<std::uint8_t>(value >> shift));
      }
    }
    // Line padding is filled with 0xEE, so a reader that does not step over it shifts every line
    // after the first.
    out.insert(out.end(), layout.linePadding, 0xEE);
  }
  return out;
}

// Every cell must decode to the character and attribute it was given, which shows that the frame
// holds enough to read the whole screen back.
TEST(ScreenDecoderTest, ReadsARenderedFrameBackIntoCharactersColoursAndCursor) {
  const ScreenCopy copy = PlacedScreen();
  const DecodedScreen screen = DecodeScreen(RenderedImage(copy), 0, 0);
  for (int index = 0; index < kScreenCells; ++index) {
    SCOPED_TRACE("cell " + std::to_string(index / kScreenColumns + 1) + "," +
                 std::to_string(index % kScreenColumns + 1));
    const tools::DecodedCell& cell = screen[index];
    const std::uint8_t attribute = CellAttribute(copy.cells[index]);
    ASSERT_TRUE(cell.decoded);
    EXPECT_EQ(cell.character, CellCharacter(copy.cells[index]));
    EXPECT_EQ(cell.background, attribute >> 4);
    // A blank cell has no lit pixel, so its foreground cannot be seen and is reported as -1. The
    // cursor cell is the exception, because its underline shows the foreground.
    const bool blank = CellCharacter(copy.cells[index]) == ' ' && index != CellIndex(5, 7);
    EXPECT_EQ(cell.foreground, blank ? -1 : attribute & 15);
    EXPECT_EQ(cell.cursor, index == CellIndex(5, 7));
  }
}

TEST(ScreenDecoderTest, FindsTheCursorOnABlankCell) {
  ScreenCopy copy = PlacedScreen();
  copy.cursorRow = 9;
  copy.cursorColumn = 70;
  // The cursor underline on a blank 0x07 cell is the only lit part, and it is enough for the
  // reader to find foreground 7 and the cursor.
  const tools::DecodedCell cell = DecodeScreen(RenderedImage(copy), 0, 0)[CellIndex(9, 70)];
  EXPECT_TRUE(cell.decoded);
  EXPECT_TRUE(cell.cursor);
  EXPECT_EQ(cell.character, ' ');
  EXPECT_EQ(cell.foreground, 7);
  EXPECT_EQ(cell.background, 0);
}

TEST(ScreenDecoderTest, FormatsTextAndAttributeLines) {
  RgbImage image = RenderedImage(PlacedScreen());
  // A colour outside the palette inside cell (3, 3) spoils that cell.
  image.pixels[(2 * kGlyphHeight + 5) * kFrameWidth + 2 * kGlyphWidth + 1] = 0x123456;
  // The pixel set above lies in cell (3, 3), counted from 1: pixel row 5 and pixel column 1 inside
  // that cell.
  const std::vector<std::string> lines = FormatScreen(DecodeScreen(image, 0, 0), false);
  // 25 text lines of 80 characters are followed by 25 attribute lines of 160, two characters per
  // cell.
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(lines[i].size(), i < 25 ? 80u : 160u) << "line " << i;
  EXPECT_EQ(lines[0], "Or" + std::string(77, ' ') + "z");
  EXPECT_EQ(lines[2].substr(0, 4), "  ? ");
  EXPECT_EQ(lines[11].substr(29, 2), "??") << "bytes outside 32 to 126 show as '?'";
  EXPECT_EQ(lines[24].substr(0, 2), "# ");
  // Attribute lines give background then foreground in hex, and '-' where the foreground is
  // unknown. Here (1, 1) and (1, 2) are "0e", and the blank cells after them are "0-".
  EXPECT_EQ(lines[25].substr(0, 8), "0e0e0-0-");
  EXPECT_EQ(lines[25].substr(158, 2), "07");
  // A cell that did not decode shows "!!" in its attribute line and '?' in its text line.
  EXPECT_EQ(lines[27].substr(4, 2), "!!");
  EXPECT_EQ(lines[36].substr(58, 4), "091f");
  EXPECT_EQ(lines[49].substr(0, 2), "70");
  EXPECT_EQ(lines[49].substr(158, 2), "07") << "a lower half block, not an upper one in reverse";

  const std::vector<std::string> hex = FormatScreen(DecodeScreen(image, 0, 0), true);
  EXPECT_EQ(hex[11].substr(58, 4), "03b3");
  EXPECT_EQ(hex[0].substr(0, 6), "4f7220");
  EXPECT_EQ(hex[2].substr(4, 2), "??");
}

// --- The reader against the standard, independent of the program's font and palette ---------

// The 16 standard colours of the VGA text modes, as RGB.
constexpr std::uint32_t kVgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The IBM VGA 8 x 16 glyphs of code page 437 the dialogue shows (digits, marks, the letters of
// its prompts and messages), side by side, one space between glyphs, '#' a lit pixel.
struct GlyphPictures {
  const char* characters;
  // A raw string that starts with a newline, then has one line for each pixel row, with glyphs 8
  // columns wide separated by one space.
  const char* picture;
};
const GlyphPictures kGlyphPictures[] = {
    {"0123456789",
     R"(
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
.#####.. ...##... .#####.. .#####.. ....##.. #######. ..###... #######. .#####.. .#####..
##...##. ..###... ##...##. ##...##. ...###.. ##...... .##..... ##...##. ##...##. ##...##.
##...##. .####... .....##. .....##. ..####.. ##...... ##...... .....##. ##...##. ##...##.
##..###. ...##... ....##.. .....##. .##.##.. ##...... ##...... .....##. ##...##. ##...##.
##.####. ...##... ...##... ..####.. ##..##.. ######.. ######.. ....##.. .#####.. .######.
####.##. ...##... ..##.... .....##. #######. .....##. ##...##. ...##... ##...##. .....##.
###..##. ...##... .##..... .....##. ....##.. .....##. ##...##. ..##.... ##...##. .....##.
##...##. ...##... ##...... .....##. ....##.. .....##. ##...##. ..##.... ##...##. .....##.
##...##. ...##... ##...##. ##...##. ....##.. ##...##. ##...##. ..##.... ##...##. ....##..
.#####.. .######. #######. .#####.. ...####. .#####.. .#####.. ..##.... .#####.. .####...
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
)"},
    {".,'?!#=>_",
     R"(
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ..##.... ........ ........ ........ ........ ........ ........
........ ........ ..##.... .#####.. ...##... ........ ........ ........ ........
........ ........ ..##.... ##...##. ..####.. .##.##.. ........ .##..... ........
........ ........ .##..... ##...##. ..####.. .##.##.. ........ ..##.... ........
........ ........ ........ ....##.. ..####.. #######. .######. ...##... ........
........ ........ ........ ...##... ...##... .##.##.. ........ ....##.. ........
........ ........ ........ ...##... ...##... .##.##.. ........ .....##. ........
........ ........ ........ ...##... ...##... .##.##.. .######. ....##.. ........
........ ...##... ........ ........ ........ #######. ........ ...##... ........
...##... ...##... ........ ...##... ...##... .##.##.. ........ ..##.... ........
...##... ...##... ........ ...##... ...##... .##.##.. ........ .##..... ........
........ ..##.... ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ########
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
)"},
    {"EFOPT",
     R"(
........ ........ ........ ........ ........
........ ........ ........ ........ ........
#######. #######. .#####.. ######.. ########
.##..##. .##..##. ##...##. .##..##. ##.##.##
.##...#. .##...#. ##...##. .##..##. #..##..#
.##.#... .##.#... ##...##. .##..##. ...##...
.####... .####... ##...##. .#####.. ...##...
.##.#... .##.#... ##...##. .##..... ...##...
.##..... .##..... ##...##. .##..... ...##...
.##...#. .##..... ##...##. .##..... ...##...
.##..##. .##..... ##...##. .##..... ...##...
#######. ####.... .#####.. ####.... ..####..
........ ........ ........ ........ ........
........ ........ ........ ........ ........
........ ........ ........ ........ ........
........ ........ ........ ........ ........
)"},
    {"abcefiklm",
     R"(
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ###..... ........ ........ ..###... ...##... ###..... ..###... ........
........ .##..... ........ ........ .##.##.. ...##... .##..... ...##... ........
........ .##..... ........ ........ .##..#.. ........ .##..... ...##... ........
.####... .####... .#####.. .#####.. .##..... ..###... .##..##. ...##... ###..##.
....##.. .##.##.. ##...##. ##...##. ####.... ...##... .##.##.. ...##... ########
.#####.. .##..##. ##...... #######. .##..... ...##... .####... ...##... ##.##.##
##..##.. .##..##. ##...... ##...... .##..... ...##... .####... ...##... ##.##.##
##..##.. .##..##. ##...... ##...... .##..... ...##... .##.##.. ...##... ##.##.##
##..##.. .##..##. ##...##. ##...##. .##..... ...##... .##..##. ...##... ##.##.##
.###.##. .#####.. .#####.. .#####.. ####.... ..####.. ###..##. ..####.. ##.##.##
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
)"},
    {"noprstuxy",
     R"(
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ...#.... ........ ........ ........
........ ........ ........ ........ ........ ..##.... ........ ........ ........
........ ........ ........ ........ ........ ..##.... ........ ........ ........
##.###.. .#####.. ##.###.. ##.###.. .#####.. ######.. ##..##.. ##....## ##...##.
.##..##. ##...##. .##..##. .###.##. ##...##. ..##.... ##..##.. .##..##. ##...##.
.##..##. ##...##. .##..##. .##..##. .##..... ..##.... ##..##.. ..####.. ##...##.
.##..##. ##...##. .##..##. .##..... ..###... ..##.... ##..##.. ...##... ##...##.
.##..##. ##...##. .##..##. .##..... ....##.. ..##.... ##..##.. ..####.. ##...##.
.##..##. ##...##. .##..##. .##..... ##...##. ..##.##. ##..##.. .##..##. ##...##.
.##..##. .#####.. .#####.. ####.... .#####.. ...###.. .###.##. ##....## .######.
........ ........ .##..... ........ ........ ........ ........ ........ .....##.
........ ........ .##..... ........ ........ ........ ........ ........ ....##..
........ ........ ####.... ........ ........ ........ ........ ........ #####...
........ ........ ........ ........ ........ ........ ........ ........ ........
)"},
};

// Pixel rows of the n-th glyph of a picture.
std::vector<std::string> GlyphRows(const GlyphPictures& pictures, std::size_t n) {
  std::vector<std::string> rows;
  std::string picture = pictures.picture;
  // Skips the newline that opens the raw string, so the first row read is the glyph's top pixel
  // row.
  std::size_t at = picture.find('\n') + 1;
  while (at < picture.size()) {
    const std::size_t end = picture.find('\n', at);
    // Glyph n starts at column n * (kGlyphWidth + 1) because of the space between glyphs. For
    // example, '8' in the digits picture starts at column 72.
    rows.push_back(picture.substr(at + n * (kGlyphWidth + 1), kGlyphWidth));
    at = end + 1;
  }
  return rows;
}

// Draws a glyph picture into the cell whose top left pixel is (left, top).
void DrawGlyph(RgbImage& image, const std::vector<std::string>& rows, int left, int top,
               std::uint32_t foreground, std::uint32_t background) {
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      image.pixels[static_cast<std::size_t>(top + y) * image.width + left + x] =
          rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? foreground
                                                                                : background;
    }
  }
}

// Glyphs are drawn from the pictures, not from the program's font, in light grey on black. They
// are placed side by side in one row of cells and read back with DecodeGrid, count columns by one
// row.
TEST(ScreenDecoderTest, ReadsTheGlyphsOfTheDialogueAsTheyAreDrawnInTheStandardFont) {
  for (const GlyphPictures& pictures : kGlyphPictures) {
    const std::string characters = pictures.characters;
    const int count = static_cast<int>(characters.size());
    RgbImage image{count * kGlyphWidth, kGlyphHeight,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(count) * kGlyphBytes)};
    for (int n = 0; n < count; ++n) {
      const std::vector<std::string> rows = GlyphRows(pictures, static_cast<std::size_t>(n));
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(kGlyphHeight)) << characters;
      DrawGlyph(image, rows, n * kGlyphWidth, 0, kVgaColours[7], kVgaColours[0]);
    }
    const std::vector<tools::DecodedCell> cells = tools::DecodeGrid(image, 0, 0, count, 1);
    for (int n = 0; n < count; ++n) {
      SCOPED_TRACE(std::string("the glyph of '") + characters[static_cast<std::size_t>(n)] + "'");
      EXPECT_TRUE(cells[static_cast<std::size_t>(n)].decoded);
      EXPECT_EQ(cells[static_cast<std::size_t>(n)].character,
                static_cast<std::uint8_t>(characters[static_cast<std::size_t>(n)]));
    }
  }
}

TEST(ScreenDecoderTest, ReadsEachOfTheSixteenVgaColoursAsItsOwnNumber) {
  // The ninth glyph of the digits picture, '8'. It has lit pixels in every cell row band, so both
  // colours show.
  const std::vector<std::string> digit = GlyphRows(kGlyphPictures[0], 8);  // '8'
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      SCOPED_TRACE("colour " + std::to_string(foreground) + " on colour " +
                   std::to_string(background));
      RgbImage image{kGlyphWidth, kGlyphHeight, std::vector<std::uint32_t>(kGlyphBytes)};
      DrawGlyph(image, digit, 0, 0, kVgaColours[foreground], kVgaColours[background]);
      const tools::DecodedCell cell = tools::DecodeGrid(image, 0, 0, 1, 1)[0];
      ASSERT_TRUE(cell.decoded);
      // When both colours are the same, no pixel tells the glyph apart from the background. Only
      // the background is expected, and the foreground is reported as -1.
      if (foreground == background) {
        EXPECT_EQ(cell.foreground, -1);
        EXPECT_EQ(cell.background, background);
        continue;
      }
      // '8' with its colours swapped is no glyph: the colours can only come back as drawn.
      EXPECT_EQ(cell.character, '8');
      EXPECT_EQ(cell.foreground, foreground);
      EXPECT_EQ(cell.background, background);
    }
  }
  // A colour next to a standard one is none of them.
  RgbImage offColour{kGlyphWidth, kGlyphHeight,
                     std::vector<std::uint32_t>(kGlyphBytes, kVgaColours[6] + 0x000100)};
  // Colour 6 raised by 0x000100 is 0xAA5600, which is in no palette slot, so the cell does not
  // decode.
  EXPECT_FALSE(tools::DecodeGrid(offColour, 0, 0, 1, 1)[0].decoded);
}

TEST(XwdImageTest, ReadsZPixmapsOfEitherByteOrderAndPixelSize) {
  const RgbImage frame = RenderedImage(PlacedScreen());
  // Each layout covers 32 or 24 bits per pixel, either byte order, line padding of 0, 4 or 12
  // bytes, and colour maps of 0 to 256 entries. Each one must give back exactly the rendered
  // pixels.
  const XwdLayout layouts[] = {
      {32, false, 0, 256}, {32, true, 0, 256}, {24, false, 0, 0},
      {24, true, 4, 16},   {32, false, 12, 2},
  };
  for (const XwdLayout& layout : layouts) {
    SCOPED_TRACE(std::to_string(layout.bitsPerPixel) +
                 (layout.msbFirst ? " bits, MSB" : " bits, LSB") + " first, padding " +
                 std::to_string(layout.linePadding));
    const RgbImage read = ReadXwd(MakeXwd(frame, layout));
    EXPECT_EQ(read.width, kFrameWidth);
    EXPECT_EQ(read.height, kFrameHeight);
    EXPECT_TRUE(read.pixels == frame.pixels);
  }
}

TEST(XwdImageTest, DecodesTheConsoleAreaInsideALargerDump) {
  const RgbImage frame = RenderedImage(PlacedScreen());
  // A grey field of 700 by 450 pixels, with the frame placed at pixel (13, 7).
  RgbImage larger{700, 450, std::vector<std::uint32_t>(700 * 450, 0x808080)};
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) larger.pixels[(y + 7) * 700 + x + 13] = frame.At(x, y);
  }
  const RgbImage read = ReadXwd(MakeXwd(larger, {32, false, 0, 256}));
  // Decoding from the frame's corner inside the dump must give the same lines as decoding the
  // frame alone.
  const std::vector<std::string> lines = FormatScreen(DecodeScreen(read, 13, 7), false);
  EXPECT_EQ(lines, FormatScreen(DecodeScreen(frame, 0, 0), false));
  EXPECT_EQ(FormatScreen(DecodeScreen(read, 0, 0), false)[0], std::string(80, '?'))
      << "the wrong corner decodes to nothing";
}

// The dialog box's picture is read through a 24-bit dump with msbFirst and 2 bytes of line
// padding, and a grid of 30 by 5 cells is decoded from pixel (8, 16).
TEST(XwdImageTest, DecodesAGridOfOtherSizeFromItsCorner) {
  // The dialog box's picture: its text grid starts one cell in, at pixel (8, 16).
  const DialogLayout dialog =
      LayoutDialog("Line: 77 (in main module)\nUnprintable error\nContinue?", BoxButtons::kYesNo);
  const RgbImage picture{dialog.Width(), dialog.Height(), dialog.pixels};
  const RgbImage read = ReadXwd(MakeXwd(picture, {24, true, 2, 0}));
  const std::vector<std::string> lines =
      FormatGrid(tools::DecodeGrid(read, 8, 16, 30, 5), 30, false);
  const std::vector<std::string> expected = {
      "Line: 77 (in main module)     ", "Unprintable error             ",
      "Continue?                     ", std::string(30, ' '),
      "  Yes        No               ",
  };
  // FormatGrid gives 5 text lines followed by 5 attribute lines.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
  // "Line:" takes five cells of "70", and the blank after the colon shows only its background, as
  // "7-".
  EXPECT_EQ(lines[5].substr(0, 12), "70707070707-") << "black on light grey";
  EXPECT_EQ(lines[9].substr(0, 24), "1-1-1f1f1f1-1-1-7-7-1-1-") << "white on blue buttons";

  // Starting one pixel to the right puts every cell across two glyphs, so none of them decodes.
  EXPECT_EQ(FormatGrid(tools::DecodeGrid(read, 9, 16, 30, 1), 30, false)[0].substr(0, 4), "????")
      << "a grid one pixel off decodes to nothing";
}

TEST(XwdImageTest, RejectsDumpsItCannotRead) {
  const RgbImage small{16, 16, std::vector<std::uint32_t>(256, 0xFFFFFF)};
  // A small dump that reads without error. Each case below changes one thing in a copy of it.
  const std::vector<std::uint8_t> good = MakeXwd(small, {32, false, 0, 4});
  ASSERT_NO_THROW(ReadXwd(good));
  struct Case {
    const char* name;
    // Field n takes bytes 4n to 4n + 3, stored big-endian. For example, the colour count, field
    // 19, takes bytes 76 to 79.
    std::size_t field;  // header field to change, or 99 to cut the file short
    std::uint32_t value;
  };
  // Bytes per line of 8 is less than the 16 * 4 = 64 that one line of 32-bit pixels needs. 100000
  // colour map entries would take 1200000 bytes, more than the file holds.
  const Case cases[] = {
      {"cut short", 99, 0},       {"version 6", 1, 6},
      {"XY pixmap", 2, 1},        {"16 bits per pixel", 11, 16},
      {"pseudo colour", 13, 3},   {"5-bit masks", 14, 0x1F},
      {"lines too short", 12, 8}, {"more colours than bytes", 19, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad = good;
    if (c.field == 99) {
      // Dropping the last byte leaves the final pixel incomplete.
      bad.pop_back();
    } else {
      for (int b = 0; b < 4; ++b) {
        bad[c.field * 4 + b] = static_cast<std::uint8_t>(c.value >> (24 - 8 * b));
      }
    }
    EXPECT_THROW(ReadXwd(bad), std::runtime_error);
  }
}

}  // namespace
}  // namespace orvane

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

int CellIndex(int row, int column) {
  return (row - 1) * kScreenColumns + column - 1;
}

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
  for (int i = 0; i <= 8; ++i) renderer.RenderScreen();
  const auto frame = renderer.TakeFrameToShow();
  EXPECT_TRUE(frame.has_value());
  RgbImage image{kFrameWidth, kFrameHeight, std::vector<std::uint32_t>(kFramePixels)};
  for (int i = 0; i < kFramePixels; ++i) image.pixels[i] = frame->pixels[i] & 0xFFFFFF;
  return image;
}

struct XwdLayout {
  int bitsPerPixel;
  bool msbFirst;
  int linePadding;  // bytes after each line
  int colours;      // colour map entries before the pixels
};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Writes a dump the way xwd lays it out: big-endian header, window name, colour map, pixels.
std::vector<std::uint8_t> MakeXwd(const RgbImage& image, const XwdLayout& layout) {
  const std::string name = "Orvane test";
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  const int bytesPerLine = image.width * bytesPerPixel + layout.linePadding;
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
  out.insert(out.end(), static_cast<std::size_t>(layout.colours) * 12, 0xAB);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t value = image.At(x, y);
      for (int b = 0; b < bytesPerPixel; ++b) {
        const int shift = layout.msbFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
        out.push_back(static_cast<std::uint8_t>(value >> shift));
      }
    }
    out.insert(out.end(), layout.linePadding, 0xEE);
  }
  return out;
}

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
    const bool blank = CellCharacter(copy.cells[index]) == ' ' && index != CellIndex(5, 7);
    EXPECT_EQ(cell.foreground, blank ? -1 : attribute & 15);
    EXPECT_EQ(cell.cursor, index == CellIndex(5, 7));
  }
}

TEST(ScreenDecoderTest, FindsTheCursorOnABlankCell) {
  ScreenCopy copy = PlacedScreen();
  copy.cursorRow = 9;
  copy.cursorColumn = 70;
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
  const std::vector<std::string> lines = FormatScreen(DecodeScreen(image, 0, 0), false);
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(lines[i].size(), i < 25 ? 80u : 160u) << "line " << i;
  EXPECT_EQ(lines[0], "Or" + std::string(77, ' ') + "z");
  EXPECT_EQ(lines[2].substr(0, 4), "  ? ");
  EXPECT_EQ(lines[11].substr(29, 2), "??") << "bytes outside 32 to 126 show as '?'";
  EXPECT_EQ(lines[24].substr(0, 2), "# ");
  EXPECT_EQ(lines[25].substr(0, 8), "0e0e0-0-");
  EXPECT_EQ(lines[25].substr(158, 2), "07");
  EXPECT_EQ(lines[27].substr(4, 2), "!!");
  EXPECT_EQ(lines[36].substr(58, 4), "091f");
  EXPECT_EQ(lines[49].substr(0, 2), "70");
  EXPECT_EQ(lines[49].substr(158, 2), "07") << "a lower half block, not an upper one in reverse";

  const std::vector<std::string> hex = FormatScreen(DecodeScreen(image, 0, 0), true);
  EXPECT_EQ(hex[11].substr(58, 4), "03b3");
  EXPECT_EQ(hex[0].substr(0, 6), "4f7220");
  EXPECT_EQ(hex[2].substr(4, 2), "??");
}

TEST(XwdImageTest, ReadsZPixmapsOfEitherByteOrderAndPixelSize) {
  const RgbImage frame = RenderedImage(PlacedScreen());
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
  RgbImage larger{700, 450, std::vector<std::uint32_t>(700 * 450, 0x808080)};
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) larger.pixels[(y + 7) * 700 + x + 13] = frame.At(x, y);
  }
  const RgbImage read = ReadXwd(MakeXwd(larger, {32, false, 0, 256}));
  const std::vector<std::string> lines = FormatScreen(DecodeScreen(read, 13, 7), false);
  EXPECT_EQ(lines, FormatScreen(DecodeScreen(frame, 0, 0), false));
  EXPECT_EQ(FormatScreen(DecodeScreen(read, 0, 0), false)[0], std::string(80, '?'))
      << "the wrong corner decodes to nothing";
}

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
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
  EXPECT_EQ(lines[5].substr(0, 12), "70707070707-") << "black on light grey";
  EXPECT_EQ(lines[9].substr(0, 24), "1-1-1f1f1f1-1-1-7-7-1-1-") << "white on blue buttons";

  EXPECT_EQ(FormatGrid(tools::DecodeGrid(read, 9, 16, 30, 1), 30, false)[0].substr(0, 4), "????")
      << "a grid one pixel off decodes to nothing";
}

TEST(XwdImageTest, RejectsDumpsItCannotRead) {
  const RgbImage small{16, 16, std::vector<std::uint32_t>(256, 0xFFFFFF)};
  const std::vector<std::uint8_t> good = MakeXwd(small, {32, false, 0, 4});
  ASSERT_NO_THROW(ReadXwd(good));
  struct Case {
    const char* name;
    std::size_t field;  // header field to change, or 99 to cut the file short
    std::uint32_t value;
  };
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

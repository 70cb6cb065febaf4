#pragma once

// Reads a 640 x 400 picture of the console back into its 80 x 25 characters and colours by
// matching every 8 x 16 cell against the built-in glyphs in the 16 palette colours.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/screen/font.h"
#include "console/screen/palette.h"
#include "console/window/renderer.h"
#include "tools/xwd_image.h"

namespace orvane::tools {

struct DecodedCell {
  std::uint8_t character = ' ';
  int foreground = -1;  // -1: a cell of one colour shows no foreground
  int background = 0;
  bool cursor = false;   // the cursor underline was found on pixel row 14
  bool decoded = false;  // false: colours outside the palette or no glyph fits
};

using DecodedScreen = std::array<DecodedCell, kScreenCells>;

namespace decoder {

// A glyph as one bit per pixel, rows top to bottom, bit 7 of each row byte the leftmost pixel.
using GlyphBits = std::array<std::uint8_t, kGlyphHeight>;

// Several glyphs look alike (0, 32 and 255 are all blank): a printable character is preferred,
// then the lowest code.
inline bool Preferred(int candidate, int current) {
  const bool candidatePrintable = candidate >= 0x20 && candidate < 0x7F;
  const bool currentPrintable = current >= 0x20 && current < 0x7F;
  if (candidatePrintable != currentPrintable) return candidatePrintable;
  return candidate < current;
}

struct GlyphIndex {
  std::map<GlyphBits, int> exact;
  std::map<GlyphBits, int> withoutCursorRow;  // pixel row 14 cleared

  GlyphIndex() {
    for (int character = 0; character < kGlyphCount; ++character) {
      GlyphBits bits{};
      const std::uint8_t* glyph = GlyphPixels(static_cast<std::uint8_t>(character));
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          if (glyph[y * kGlyphWidth + x]) bits[y] |= 0x80 >> x;
        }
      }
      Add(exact, bits, character);
      bits[kCursorPixelRow] = 0;
      Add(withoutCursorRow, bits, character);
    }
  }

  static void Add(std::map<GlyphBits, int>& index, const GlyphBits& bits, int character) {
    auto [at, inserted] = index.emplace(bits, character);
    if (!inserted && Preferred(character, at->second)) at->second = character;
  }
};

inline const GlyphIndex& Glyphs() {
  static const GlyphIndex index;
  return index;
}

inline int PaletteIndex(std::uint32_t rgb) {
  for (int colour = 0; colour < kPaletteColours; ++colour) {
    if ((kPalette[colour] & 0xFFFFFF) == (rgb & 0xFFFFFF)) return colour;
  }
  return -1;
}

// One reading of a two-coloured cell: which colour is the foreground, and what it shows.
struct Reading {
  int character;
  int foreground;
  int background;
  bool cursor;
};

// Of two readings, the one whose background fits an attribute (colours 0 to 7), then the one
// with the darker background: a few glyphs are the exact inverse of others (7 and 8, 220 and
// 223), so a cell can look like either.
inline bool Better(const Reading& a, const Reading& b) {
  if ((a.background < 8) != (b.background < 8)) return a.background < 8;
  return a.background < b.background;
}

}  // namespace decoder

inline DecodedCell DecodeCell(const RgbImage& image, int left, int top) {
  using namespace decoder;
  std::array<int, kGlyphBytes> colours{};
  int first = -1;
  int second = -1;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const int colour = PaletteIndex(image.At(left + x, top + y));
      if (colour < 0) return {};
      if (first < 0 || colour == first) {
        first = colour;
      } else if (second < 0 || colour == second) {
        second = colour;
      } else {
        return {};
      }
      colours[y * kGlyphWidth + x] = colour;
    }
  }
  if (second < 0) return DecodedCell{' ', -1, first, false, true};

  const GlyphIndex& glyphs = Glyphs();
  std::vector<Reading> readings;
  for (const auto& [foreground, background] :
       {std::pair{first, second}, std::pair{second, first}}) {
    GlyphBits bits{};
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if (colours[y * kGlyphWidth + x] == foreground) bits[y] |= 0x80 >> x;
      }
    }
    if (auto found = glyphs.exact.find(bits); found != glyphs.exact.end()) {
      readings.push_back({found->second, foreground, background, false});
      continue;
    }
    if (bits[kCursorPixelRow] != 0xFF) continue;
    bits[kCursorPixelRow] = 0;
    if (auto found = glyphs.withoutCursorRow.find(bits); found != glyphs.withoutCursorRow.end()) {
      readings.push_back({found->second, foreground, background, true});
    }
  }
  if (readings.empty()) return {};
  // An exact glyph beats a cursor reading; among equals the better colours win.
  const Reading* best = &readings.front();
  for (const Reading& reading : readings) {
    if (reading.cursor != best->cursor ? !reading.cursor : Better(reading, *best)) best = &reading;
  }
  return DecodedCell{static_cast<std::uint8_t>(best->character), best->foreground, best->background,
                     best->cursor, true};
}

// Decodes a grid of columns x rows cells, row by row, whose top left corner is (left, top); the
// grid must lie inside. Other pictures drawn with the same font (the dialog box) read this way.
inline std::vector<DecodedCell> DecodeGrid(const RgbImage& image, int left, int top, int columns,
                                           int rows) {
  std::vector<DecodedCell> cells(static_cast<std::size_t>(columns) * rows);
  for (std::size_t index = 0; index < cells.size(); ++index) {
    const int column = static_cast<int>(index % columns);
    const int row = static_cast<int>(index / columns);
    cells[index] = DecodeCell(image, left + column * kGlyphWidth, top + row * kGlyphHeight);
  }
  return cells;
}

// Decodes the 640 x 400 area whose top left corner is (left, top); the area must lie inside.
inline DecodedScreen DecodeScreen(const RgbImage& image, int left, int top) {
  const std::vector<DecodedCell> cells = DecodeGrid(image, left, top, kScreenColumns, kScreenRows);
  DecodedScreen screen;
  std::copy(cells.begin(), cells.end(), screen.begin());
  return screen;
}

// One line of characters per grid row, then one line of attributes per row. A character line
// shows 32 to 126 as they are and any other byte as '?' (or every byte as two hex digits with
// hexText). An attribute line gives two hex digits per cell like an attribute byte, background
// then foreground; '-' stands for the unknown foreground of a one-coloured cell. A cell that did
// not decode shows '?' ("??" in hex) and "!!".
inline std::vector<std::string> FormatGrid(std::span<const DecodedCell> cells, int columns,
                                           bool hexText) {
  static constexpr char kHex[] = "0123456789abcdef";
  const int rows = static_cast<int>(cells.size()) / columns;
  std::vector<std::string> lines(2 * static_cast<std::size_t>(rows));
  for (std::size_t index = 0; index < cells.size(); ++index) {
    const DecodedCell& cell = cells[index];
    const std::size_t row = index / columns;
    std::string& text = lines[row];
    std::string& attributes = lines[rows + row];
    if (!cell.decoded) {
      text += hexText ? "??" : "?";
    } else if (hexText) {
      text += kHex[cell.character >> 4];
      text += kHex[cell.character & 15];
    } else {
      text +=
          cell.character >= 0x20 && cell.character < 0x7F ? static_cast<char>(cell.character) : '?';
    }
    if (!cell.decoded) {
      attributes += "!!";
    } else {
      attributes += kHex[cell.background];
      attributes += cell.foreground < 0 ? '-' : kHex[cell.foreground];
    }
  }
  return lines;
}

// 25 lines of characters, then 25 lines of attributes, as FormatGrid writes them.
inline std::vector<std::string> FormatScreen(const DecodedScreen& screen, bool hexText) {
  return FormatGrid(screen, kScreenColumns, hexText);
}

}  // namespace orvane::tools

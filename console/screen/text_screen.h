#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "support/text.h"

namespace orvane {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;

// One cell: character code in the low byte, attribute in the high byte. Attribute bits 0-3 are
// the foreground colour, 4-6 the background, 7 blink.
using CellValue = std::uint16_t;
inline constexpr CellValue MakeCell(std::uint8_t character, std::uint8_t attribute) {
  return static_cast<CellValue>(character | (attribute << 8));
}
inline constexpr std::uint8_t CellCharacter(CellValue cell) { return cell & 0xFF; }
inline constexpr std::uint8_t CellAttribute(CellValue cell) { return cell >> 8; }

// A copy of the visible state (cells, cursor, holding), as the line editor keeps it.
struct ScreenCopy {
  std::array<CellValue, kScreenCells> cells{};
  std::int16_t cursorColumn = 1;
  std::int16_t cursorRow = 1;
  bool holding = false;
};

// The 80 x 25 character screen. Written only by the driver thread; the renderer reads cells,
// cursor and cursorVisible from the service loop without a lock, so those are relaxed atomics.
// Every operation does nothing while an ErrorNumber is pending.
class TextScreen {
 public:
  TextScreen() { Reset(); }

  // Back to the initial state: blanks in attribute 7, cursor at (1, 1), print area 1 to 24.
  void Reset();

  // Driver operations.
  void ClearScreen();
  void SetColor(std::int32_t foreground);
  void SetColor(std::int32_t foreground, std::int32_t background);
  void PrintText(const Text& text, bool endLine);
  void NewLine();

  // Console-internal operations.
  void PutText(const Text& text, bool endLine);
  void SetPrintArea(std::int32_t top, std::int32_t bottom);
  ScreenCopy Copy() const;
  void Restore(const ScreenCopy& copy);
  void SetCursorVisible(bool visible);

  // Readers, safe from any thread. Rows and columns count from 1.
  CellValue Cell(int row, int column) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool Holding() const;
  bool CursorVisible() const;

  std::uint32_t Foreground() const { return foreground_; }
  std::uint32_t Background() const { return background_; }
  int PrintTop() const { return printTop_; }
  int PrintBottom() const { return printBottom_; }

 private:
  std::uint8_t CurrentAttribute() const;
  void FillRow(int row, CellValue cell);
  // Cursor to column 1 of the next row, scrolling the print area when it passes printBottom.
  void LineEnd();

  std::array<std::atomic<CellValue>, kScreenCells> cells_;
  std::atomic<std::int16_t> cursorColumn_{1};
  std::atomic<std::int16_t> cursorRow_{1};
  std::atomic<bool> holding_{false};
  std::atomic<bool> cursorVisible_{false};
  std::int16_t printTop_ = 1;
  std::int16_t printBottom_ = 24;
  std::uint32_t foreground_ = 7;
  std::uint32_t background_ = 0;
};

// The one screen of the process.
TextScreen& TheTextScreen();

}  // namespace orvane

/*
 * Keeps the process's one 80 x 25 character screen: cells, cursor, colours and a print area whose
 * rows scroll when printing passes its bottom. PutText is the core writer. It stores each byte at
 * the cursor with the current attribute and wraps at column 80. A character that lands in column
 * 80 as the last one, with no line end asked, sets holding_ instead of moving down, so the wrap is
 * deferred and the next call decides it. PrintText adds a rule on top: text that would not fit
 * from a mid-line cursor starts on a fresh row. Copy and Restore let the line editor roll back
 * cells, cursor and holding together.
 */
#include "console/screen/text_screen.h"

#include "support/clock.h"
#include "support/error_state.h"

namespace orvane {
namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kBell = 7;
constexpr std::int64_t kBellMs = 250;
constexpr std::uint32_t kMaxForeground = 31;
constexpr std::uint32_t kMaxBackground = 15;
constexpr int kIllegalFunctionCall = 5;

// Turns 1-based coordinates into an index into cells_, row by row: (1, 1) gives 0 and (2, 1) gives
// 80.
constexpr std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

}  // namespace

TextScreen& TheTextScreen() {
  static TextScreen screen;
  return screen;
}

void TextScreen::Reset() {
  for (auto& cell : cells_) cell.store(MakeCell(kBlank, 7), std::memory_order_relaxed);
  cursorColumn_.store(1, std::memory_order_relaxed);
  cursorRow_.store(1, std::memory_order_relaxed);
  holding_.store(false, std::memory_order_relaxed);
  cursorVisible_.store(false, std::memory_order_relaxed);
  printTop_ = 1;
  printBottom_ = 24;
  foreground_ = 7;
  background_ = 0;
}

// Foreground bits 0-3 go to attribute bits 0-3, background bits 0-2 to bits 4-6, and foreground
// bit 4 (value 16) to bit 7, blink: foreground 20 on background 1 gives 4 | 0x10 | 0x80 = 0x94.
std::uint8_t TextScreen::CurrentAttribute() const {
  return static_cast<std::uint8_t>((foreground_ & 15) | ((background_ & 7) << 4) |
                                   ((foreground_ & 16) << 3));
}

void TextScreen::FillRow(int row, CellValue cell) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    cells_[Index(row, column)].store(cell, std::memory_order_relaxed);
  }
}

void TextScreen::LineEnd() {
  int row = cursorRow_.load(std::memory_order_relaxed) + 1;
  cursorColumn_.store(1, std::memory_order_relaxed);
  // Only rows printTop_ to printBottom_ move up one, so rows outside the area, such as row 25,
  // keep their contents, and the freed bottom row is blanked in the current colours.
  if (row > printBottom_) {
    for (int target = printTop_; target < printBottom_; ++target) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        cells_[Index(target, column)].store(
            cells_[Index(target + 1, column)].load(std::memory_order_relaxed),
            std::memory_order_relaxed);
      }
    }
    FillRow(printBottom_, MakeCell(kBlank, CurrentAttribute()));
    row = printBottom_;
  }
  cursorRow_.store(static_cast<std::int16_t>(row), std::memory_order_relaxed);
}

void TextScreen::ClearScreen() {
  if (ErrorPending()) return;
  cursorRow_.store(printTop_, std::memory_order_relaxed);
  cursorColumn_.store(1, std::memory_order_relaxed);
  const CellValue blank = MakeCell(kBlank, CurrentAttribute());
  for (int row = printTop_; row <= printBottom_; ++row) FillRow(row, blank);
  // Row 25 is blanked even when it lies outside the print area, while any other rows outside it
  // keep their contents.
  FillRow(kScreenRows, blank);
}

void TextScreen::SetColor(std::int32_t foreground) {
  if (ErrorPending()) return;
  // A negative value stands for a huge unsigned colour and is out of range like one.
  if (static_cast<std::uint32_t>(foreground) > kMaxForeground) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // Values 16 to 31 are allowed and set the blink bit through CurrentAttribute.
  foreground_ = static_cast<std::uint32_t>(foreground);
}

void TextScreen::SetColor(std::int32_t foreground, std::int32_t background) {
  if (ErrorPending()) return;
  if (static_cast<std::uint32_t>(foreground) > kMaxForeground ||
      static_cast<std::uint32_t>(background) > kMaxBackground) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  foreground_ = static_cast<std::uint32_t>(foreground);
  // Backgrounds 8 to 15 pass the check but lose their high bit: 9 is stored as 1.
  background_ = static_cast<std::uint32_t>(background) & 7;
}

void TextScreen::PrintText(const Text& text, bool endLine) {
  if (ErrorPending()) return;
  const int column = cursorColumn_.load(std::memory_order_relaxed);
  // Computed in long long so a huge text size cannot overflow. Example: at column 75 a 6-character
  // text ends at 80 and fits, while a 7-character one would end at 81, so the cursor first moves
  // to a new row.
  const bool fits = column + static_cast<long long>(text.size()) - 1 <= kScreenColumns;
  // A held cursor and column 1 are skipped: PutText settles the held wrap itself, and a new row
  // would not help a text that starts at column 1.
  if (!holding_.load(std::memory_order_relaxed) && column != 1 && !fits) LineEnd();
  PutText(text, false);
  if (endLine) PutText(Text(), true);
}

void TextScreen::NewLine() { PutText(Text(), true); }

void TextScreen::PutText(const Text& text, bool endLine) {
  if (ErrorPending()) return;
  // With a wrap held after column 80, new text first takes that wrap. An empty line end only drops
  // the flag and then takes one LineEnd below, so a full 80-character line followed by a line end
  // advances a single row.
  if (holding_.load(std::memory_order_relaxed)) {
    if (!text.empty()) {
      holding_.store(false, std::memory_order_relaxed);
      LineEnd();
    } else if (endLine) {
      holding_.store(false, std::memory_order_relaxed);
    }
  }
  bool lastEndedLine = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    lastEndedLine = false;
    if (code == kBell) {
      // The bell writes no cell and leaves the cursor where it is; the driver thread pauses for
      // 250 ms instead.
      TheClock().SleepMs(kBellMs);
      continue;
    }
    const int row = cursorRow_.load(std::memory_order_relaxed);
    const int column = cursorColumn_.load(std::memory_order_relaxed);
    cells_[Index(row, column)].store(MakeCell(code, CurrentAttribute()), std::memory_order_relaxed);
    if (column + 1 <= kScreenColumns) {
      cursorColumn_.store(static_cast<std::int16_t>(column + 1), std::memory_order_relaxed);
    } else if (i + 1 == text.size() && !endLine) {
      holding_.store(true, std::memory_order_relaxed);
    } else {
      LineEnd();
      lastEndedLine = true;
    }
  }
  // The flag is reset for each character, so only a wrap on the final character stops this from
  // adding a second row advance.
  if (endLine && !lastEndedLine) LineEnd();
}

void TextScreen::SetPrintArea(std::int32_t top, std::int32_t bottom) {
  if (ErrorPending()) return;
  if (top < 1 || bottom < top || bottom > kScreenRows) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  printTop_ = static_cast<std::int16_t>(top);
  printBottom_ = static_cast<std::int16_t>(bottom);
  // A new print area homes the cursor to its top row and drops any held wrap, which might belong
  // to a row outside the new area.
  cursorRow_.store(printTop_, std::memory_order_relaxed);
  cursorColumn_.store(1, std::memory_order_relaxed);
  holding_.store(false, std::memory_order_relaxed);
}

ScreenCopy TextScreen::Copy() const {
  ScreenCopy copy;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    copy.cells[i] = cells_[i].load(std::memory_order_relaxed);
  }
  copy.cursorColumn = cursorColumn_.load(std::memory_order_relaxed);
  copy.cursorRow = cursorRow_.load(std::memory_order_relaxed);
  copy.holding = holding_.load(std::memory_order_relaxed);
  return copy;
}

// Colours and print area are not part of the copy, so they stay as they are now.
void TextScreen::Restore(const ScreenCopy& copy) {
  if (ErrorPending()) return;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    cells_[i].store(copy.cells[i], std::memory_order_relaxed);
  }
  cursorColumn_.store(copy.cursorColumn, std::memory_order_relaxed);
  cursorRow_.store(copy.cursorRow, std::memory_order_relaxed);
  holding_.store(copy.holding, std::memory_order_relaxed);
}

void TextScreen::SetCursorVisible(bool visible) {
  cursorVisible_.store(visible, std::memory_order_relaxed);
}

CellValue TextScreen::Cell(int row, int column) const {
  return cells_[Index(row, column)].load(std::memory_order_relaxed);
}

int TextScreen::CursorColumn() const { return cursorColumn_.load(std::memory_order_relaxed); }
int TextScreen::CursorRow() const { return cursorRow_.load(std::memory_order_relaxed); }
bool TextScreen::Holding() const { return holding_.load(std::memory_order_relaxed); }
bool TextScreen::CursorVisible() const { return cursorVisible_.load(std::memory_order_relaxed); }

}  // namespace orvane

/*
 * Checks TextScreen's text output: where PutText and PrintText place text and the cursor, and the
 * holding state after a write into column 80. It also covers scrolling and clearing inside the
 * print area, colour attributes, the bell, and Copy with Restore. Cells are read back through Row,
 * Cell and the cursor getters. Range errors show up as pending error 5 in the shared error state.
 * The fixture resets that state and installs a fake clock before each test, and undoes both
 * afterwards, because both live outside the screen object.
 */
#include "console/screen/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/error_state.h"
#include "tests/harness/fake_clock.h"
#include "tests/harness/screen_text.h"

namespace orvane {
namespace {

using testing::FakeClock;
using testing::Padded;
using testing::RowText;

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheErrorState().Reset();
    // The bell waits on the installed clock, so tests can read exactly how much time it added.
    SetClock(&clock_);
  }
  void TearDown() override {
    // Cleared so that no later code waits on a clock destroyed with this fixture.
    SetClock(nullptr);
    TheErrorState().Reset();
  }

  std::string Row(int row) const { return RowText(screen_, row); }

  // Puts the cursor on `column` of row 1 by writing dots before it.
  void MoveToColumn(int column) { screen_.PutText(std::string(column - 1, '.'), false); }

  // Writes "line 1" ... "line count", each ended, from the cursor on.
  void PrintLines(int count) {
    for (int i = 1; i <= count; ++i) screen_.PrintText("line " + std::to_string(i), true);
  }

  FakeClock clock_;
  TextScreen screen_;
};

// One write at a given column of row 1, and where the text and the cursor end up.
struct WriteCase {
  const char* name;
  int startColumn;
  std::string text;
  bool fit;  // PrintText (fitted) rather than PutText
  // Whether a line end follows the text.
  bool endLine;
  std::string row1;
  std::string row2;
  std::string row3;
  int cursorRow;
  int cursorColumn;
  // Expected Holding(): true when the write ended on column 80 and the cursor stayed there instead
  // of moving on.
  bool holding;
};

const std::string kPress = " Press any key to continue!";  // 27 characters

class WriteTest : public TextScreenTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTest, TextLandsAndCursorFollows) {
  const WriteCase& c = GetParam();
  // With startColumn 1 this writes an empty text and the cursor stays on column 1.
  MoveToColumn(c.startColumn);
  if (c.fit) {
    screen_.PrintText(c.text, c.endLine);
  } else {
    screen_.PutText(c.text, c.endLine);
  }
  EXPECT_EQ(Row(1), Padded(c.row1));
  EXPECT_EQ(Row(2), Padded(c.row2));
  EXPECT_EQ(Row(3), Padded(c.row3));
  EXPECT_EQ(screen_.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen_.CursorColumn(), c.cursorColumn);
  EXPECT_EQ(screen_.Holding(), c.holding);
}

const std::string k80(80, 'a');
// 100 characters: 80 'b' fill one row and 20 'c' show where the wrap falls.
const std::string k100 = std::string(80, 'b') + std::string(20, 'c');

// PrintText moves a piece that would pass column 80 to the next row. kPress at column 60 needs
// columns 60 to 86, so it starts row 2 and ends with the cursor on column 28. At column 54 it ends
// exactly on 80, so it stays and holds. PutText splits the same piece, 21 characters on row 1 and
// 6 on row 2. A piece longer than 80 moves only if it does not already start at column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTest,
    ::testing::Values(
        WriteCase{"Exactly80HoldsOnColumn80", 1, k80, true, false, k80, "", "", 1, 80, true},
        WriteCase{"Exactly80WithLineEndMovesOnce", 1, k80, true, true, k80, "", "", 2, 1, false},
        WriteCase{"Char81WrapsToNextRow", 1, k80 + "z", true, false, k80, "z", "", 2, 2, false},
        WriteCase{"PieceThatDoesNotFitStartsNewRow", 60, kPress, true, false,
                  std::string(59, '.'), kPress, "", 2, 28, false},
        WriteCase{"PieceEndingOnColumn80Fits", 54, kPress, true, false,
                  std::string(53, '.') + kPress, "", "", 1, 80, true},
        WriteCase{"PutTextNeverFits", 60, kPress, false, false,
                  std::string(59, '.') + kPress.substr(0, 21), kPress.substr(21), "", 2, 7,
                  false},
        WriteCase{"LongTextAtColumn1WrapsInPlace", 1, k100, true, false, k100.substr(0, 80),
                  k100.substr(80), "", 2, 21, false},
        WriteCase{"LongTextElsewhereMovesThenWraps", 5, k100, true, false, "....",
                  k100.substr(0, 80), k100.substr(80), 3, 21, false},
        WriteCase{"EmptyTextWithLineEnd", 1, "", false, true, "", "", "", 2, 1, false},
        WriteCase{"EmptyTextWithoutLineEndDoesNothing", 7, "", true, false, "......", "", "",
                  1, 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

// After a write into column 80 the cursor holds there: a line end then moves one row, not two, and
// only that first line end clears holding.
TEST_F(TextScreenTest, HoldingEndsOnTheNextLineEndOrText) {
  screen_.PrintText(k80, false);
  ASSERT_TRUE(screen_.Holding());
  screen_.PutText("", false);  // an empty text without a line end leaves holding alone
  EXPECT_TRUE(screen_.Holding());
  screen_.NewLine();
  EXPECT_EQ(screen_.CursorRow(), 2);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_FALSE(screen_.Holding());
  screen_.NewLine();
  EXPECT_EQ(screen_.CursorRow(), 3);

  screen_.PrintText(k80, false);
  screen_.PrintText("x", false);  // the next text starts on the next row, not two rows down
  EXPECT_EQ(Row(4), Padded("x"));
  EXPECT_EQ(screen_.CursorRow(), 4);
  EXPECT_EQ(screen_.CursorColumn(), 2);
}

TEST_F(TextScreenTest, LineEndOnRow24ScrollsThePrintAreaOnly) {
  screen_.SetPrintArea(25, 25);
  screen_.PutText("status", false);
  screen_.SetPrintArea(1, 24);
  PrintLines(24);
  EXPECT_EQ(Row(1), Padded("line 2"));
  EXPECT_EQ(Row(23), Padded("line 24"));
  EXPECT_EQ(Row(24), Padded(""));
  EXPECT_EQ(Row(25), Padded("status"));
  EXPECT_EQ(screen_.CursorRow(), 24);
  EXPECT_EQ(screen_.CursorColumn(), 1);
}

// The row scrolled in is blanked in the attribute current at the scroll, 12, while older rows keep
// the default 7.
TEST_F(TextScreenTest, ScrollFillsTheNewRowInTheCurrentColours) {
  PrintLines(23);
  screen_.SetColor(12);
  screen_.PrintText("red", true);  // on row 24: the line end scrolls
  for (int column = 1; column <= kScreenColumns; ++column) {
    ASSERT_EQ(screen_.Cell(24, column), MakeCell(' ', 12)) << "column " << column;
  }
  EXPECT_EQ(screen_.Cell(23, 1), MakeCell('r', 12));
  EXPECT_EQ(screen_.Cell(22, 1), MakeCell('l', 7));
}

// Setting the area moves the cursor to its top row. "a" overwrites row 5 as "aine 5", then "b" row
// 6 and "c" row 7. The line end after "c" is on the area's bottom row, so rows 5 to 7 move up one,
// dropping "aine 5", and row 7 is blanked. Rows 4 and 8 stay.
TEST_F(TextScreenTest, NarrowPrintAreaScrollsWithinItself) {
  PrintLines(12);  // rows 1 to 12 hold "line 1" ... "line 12"
  screen_.SetPrintArea(5, 7);
  EXPECT_EQ(screen_.CursorRow(), 5);
  screen_.PrintText("a", true);
  screen_.PrintText("b", true);
  screen_.PrintText("c", true);  // scrolls rows 5 to 7
  EXPECT_EQ(Row(4), Padded("line 4"));
  EXPECT_EQ(Row(5), Padded("bine 6"));  // each letter overwrote the start of a line
  EXPECT_EQ(Row(6), Padded("cine 7"));
  EXPECT_EQ(Row(7), Padded(""));
  EXPECT_EQ(Row(8), Padded("line 8"));
  EXPECT_EQ(screen_.CursorRow(), 7);
}

// A one-row area has nothing to move up, so a line end just blanks the row in the current colour 9
// and returns the cursor to column 1.
TEST_F(TextScreenTest, OneRowAreaClearsItselfOnALineEnd) {
  screen_.SetPrintArea(25, 25);
  screen_.PutText("old text", false);
  screen_.SetColor(9);
  screen_.NewLine();
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(screen_.Cell(25, 1), MakeCell(' ', 9));
  EXPECT_EQ(screen_.CursorRow(), 25);
  EXPECT_EQ(screen_.CursorColumn(), 1);
}

// ClearScreen blanks cells in the current attribute and puts the cursor on row 1, column 1, but
// leaves holding set.
TEST_F(TextScreenTest, ClearScreenFillsEveryCellWithTheCurrentAttribute) {
  PrintLines(5);
  screen_.PrintText(k80, false);
  ASSERT_TRUE(screen_.Holding());
  screen_.SetColor(12);
  screen_.ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(screen_.Cell(row, column), MakeCell(' ', 12)) << row << "," << column;
    }
  }
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_TRUE(screen_.Holding());
}

TEST_F(TextScreenTest, ClearScreenLeavesRowsOutsideThePrintAreaExceptRow25) {
  PrintLines(24);  // scrolls once: rows 1 to 23 hold "line 2" ... "line 24"
  screen_.SetPrintArea(25, 25);
  screen_.PutText("bottom", false);
  screen_.SetPrintArea(3, 4);
  screen_.ClearScreen();
  EXPECT_EQ(Row(2), Padded("line 3"));
  EXPECT_EQ(Row(3), Padded(""));
  EXPECT_EQ(Row(4), Padded(""));
  EXPECT_EQ(Row(5), Padded("line 6"));
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(screen_.CursorRow(), 3);
}

struct ColorCase {
  const char* name;
  int foreground;
  int background;  // -1: only a foreground is given
  // Expects pending error 5 and the default attribute 7 left unchanged.
  bool raises;
  // Attribute byte read from the cell: foreground in bits 0 to 3, background in bits 4 to 6, blink
  // in bit 7.
  std::uint8_t attribute;  // of a character written afterwards
};

class ColorTest : public TextScreenTest, public ::testing::WithParamInterface<ColorCase> {};

// Foregrounds 16 to 31 are blinking forms of 0 to 15, so 28 gives 0x80 | 12 = 140. A background
// keeps only its low three bits: 9 gives 1, making 15 on 9 equal 0x1F, and 7 on 15 gives 0x77.
// Values outside 0..31 or 0..15 raise error 5.
TEST_P(ColorTest, AttributeOrIllegalFunctionCall) {
  const ColorCase& c = GetParam();
  if (c.background < 0) {
    screen_.SetColor(c.foreground);
  } else {
    screen_.SetColor(c.foreground, c.background);
  }
  EXPECT_EQ(TheErrorState().pendingError.load(), c.raises ? 5u : 0u);
  // Reset so that the PutText below is not skipped as a pending error would make it.
  TheErrorState().Reset();
  screen_.PutText("x", false);
  EXPECT_EQ(CellAttribute(screen_.Cell(1, 1)), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorTest,
    ::testing::Values(ColorCase{"Yellow", 14, -1, false, 14},
                      ColorCase{"BlinkingLightRed", 28, -1, false, 140},
                      ColorCase{"BlinkingWhite", 31, -1, false, 143},
                      ColorCase{"ForegroundAbove31", 32, -1, true, 7},
                      ColorCase{"NegativeForeground", -1, -1, true, 7},
                      ColorCase{"BackgroundKeepsThreeBits", 15, 9, false, 0x1F},
                      ColorCase{"Background15", 7, 15, false, 0x77},
                      ColorCase{"BackgroundAbove15", 7, 16, true, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// SetColor affects only later writes; 'a' keeps the default 7.
TEST_F(TextScreenTest, SetColorKeepsCellsAlreadyWritten) {
  screen_.PutText("a", false);
  screen_.SetColor(12);
  screen_.PutText("b", false);
  EXPECT_EQ(screen_.Cell(1, 1), MakeCell('a', 7));
  EXPECT_EQ(screen_.Cell(1, 2), MakeCell('b', 12));
}

struct AreaCase {
  int top;
  int bottom;
  // Expects error 5 with the area, the cursor and holding left as they were.
  bool raises;
};

class PrintAreaTest : public TextScreenTest, public ::testing::WithParamInterface<AreaCase> {};

// Rows run from 1 to 25 with top at most bottom. A valid area moves the cursor to (top, 1) and
// clears holding; an invalid one raises error 5 and changes nothing.
TEST_P(PrintAreaTest, RangeIsChecked) {
  const AreaCase& c = GetParam();
  screen_.PrintText(k80, false);  // cursor (1, 80), holding
  screen_.SetPrintArea(c.top, c.bottom);
  if (c.raises) {
    EXPECT_EQ(TheErrorState().pendingError.load(), 5u);
    EXPECT_EQ(screen_.PrintTop(), 1);
    EXPECT_EQ(screen_.PrintBottom(), 24);
    EXPECT_EQ(screen_.CursorColumn(), 80);
    EXPECT_TRUE(screen_.Holding());
  } else {
    EXPECT_EQ(TheErrorState().pendingError.load(), 0u);
    EXPECT_EQ(screen_.PrintTop(), c.top);
    EXPECT_EQ(screen_.PrintBottom(), c.bottom);
    EXPECT_EQ(screen_.CursorRow(), c.top);
    EXPECT_EQ(screen_.CursorColumn(), 1);
    EXPECT_FALSE(screen_.Holding());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintAreaTest,
                         ::testing::Values(AreaCase{0, 24, true}, AreaCase{5, 4, true},
                                           AreaCase{1, 26, true}, AreaCase{25, 25, false},
                                           AreaCase{3, 3, false}, AreaCase{1, 25, false}));

// The bell waits 250 ms and takes no cell, so 'b' lands on column 2 and the cursor ends on column
// 3.
TEST_F(TextScreenTest, BellWaitsAQuarterSecondAndWritesNothing) {
  const std::int64_t before = clock_.NowMs();
  screen_.PutText("a\ab", false);
  EXPECT_EQ(clock_.NowMs() - before, 250);
  EXPECT_EQ(Row(1), Padded("ab"));
  EXPECT_EQ(screen_.CursorColumn(), 3);
}

// While an error is pending, each operation returns without effect. Cells, cursor, colours and
// print area stay as they were, SetColor(99) does not replace 53 with 5, and the bell inside
// PutText does not advance the clock.
TEST_F(TextScreenTest, EveryOperationDoesNothingWhileAnErrorIsPending) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"ClearScreen", [&] { screen_.ClearScreen(); }},
      {"SetColor", [&] { screen_.SetColor(12); }},
      {"SetColor2", [&] { screen_.SetColor(12, 1); }},
      {"SetColorOutOfRange", [&] { screen_.SetColor(99); }},
      {"PrintText", [&] { screen_.PrintText("text", true); }},
      {"NewLine", [&] { screen_.NewLine(); }},
      {"PutText", [&] { screen_.PutText("x\a", true); }},
      {"SetPrintArea", [&] { screen_.SetPrintArea(3, 5); }},
      {"Restore", [&] { screen_.Restore(ScreenCopy{}); }},
  };
  // Puts text on screen first so that an operation that wrote or cleared cells would show in the
  // comparison.
  screen_.PrintText("before", false);
  RaiseError(53);
  const ScreenCopy before = screen_.Copy();
  const std::int64_t clockBefore = clock_.NowMs();
  for (const auto& [name, operation] : operations) {
    operation();
    const ScreenCopy after = screen_.Copy();
    EXPECT_EQ(after.cells, before.cells) << name;
    EXPECT_EQ(after.cursorRow, before.cursorRow) << name;
    EXPECT_EQ(after.cursorColumn, before.cursorColumn) << name;
    EXPECT_EQ(screen_.Foreground(), 7u) << name;
    EXPECT_EQ(screen_.Background(), 0u) << name;
    EXPECT_EQ(screen_.PrintTop(), 1) << name;
    EXPECT_EQ(TheErrorState().pendingError.load(), 53u) << name;
  }
  EXPECT_EQ(clock_.NowMs(), clockBefore);
}

// Restore puts back the copied cells, cursor and holding, undoing 30 printed lines and the
// scrolling they caused.
TEST_F(TextScreenTest, RestoreBringsBackCellsCursorAndHolding) {
  screen_.PrintText(k80, false);
  const ScreenCopy copy = screen_.Copy();
  PrintLines(30);
  screen_.Restore(copy);
  // Row 1 is completely full, so it equals k80 without padding.
  EXPECT_EQ(Row(1), k80);
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 80);
  EXPECT_TRUE(screen_.Holding());
}

}  // namespace
}  // namespace orvane

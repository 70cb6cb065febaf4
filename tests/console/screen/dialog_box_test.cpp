// The program's dialog box without a window: its picture on the 8 x 16 grid, the answers of
// keys and clicks, and the hand-over of requests between asking threads and the window thread.
#include "console/screen/dialog_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/font.h"
#include "console/screen/palette.h"

namespace orvane {
namespace {

// Reads one layout row back as text, taking each cell's character for one column.
std::string RowText(const DialogLayout& layout, int row) {
  std::string text;
  for (int column = 0; column < layout.columns; ++column) {
    text += static_cast<char>(layout.At(column, row).character);
  }
  return text;
}

// True when the pixels of the cell show its character's glyph in its colours.
bool CellPixelsMatch(const DialogLayout& layout, int column, int row) {
  // Checks every pixel of the cell's glyph area: a set glyph pixel must have the foreground
  // palette colour and a clear one the background colour. Pixels are stored row by row for the
  // whole box, so the index is (row * cell height + y) * Width() + column * cell width + x.
  const DialogCell& cell = layout.At(column, row);
  const std::uint8_t* glyph = GlyphPixels(cell.character);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const std::uint32_t pixel =
          layout.pixels[static_cast<std::size_t>(row * kDialogCellHeight + y) * layout.Width() +
                        column * kDialogCellWidth + x];
      const std::uint32_t expected =
          kPalette[glyph[y * kGlyphWidth + x] ? cell.foreground : cell.background];
      if (pixel != expected) return false;
    }
  }
  return true;
}

TEST(DialogLayoutTest, TextRowsStartOneCellInAndButtonsFollowABlankRow) {
  // Three text lines give 7 rows: a blank row, three text rows, a blank row, the button row and a
  // final blank row. Short lines keep the minimum width, which is kDialogMinTextColumns plus one
  // margin column on each side.
  const DialogLayout layout = LayoutDialog(
      "Line: 411 (in main module)\nIllegal function call\nContinue?", BoxButtons::kYesNo);
  ASSERT_EQ(layout.columns, kDialogMinTextColumns + 2);
  ASSERT_EQ(layout.rows, 7);
  EXPECT_EQ(layout.Width(), layout.columns * 8);
  EXPECT_EQ(layout.Height(), 7 * 16);
  ASSERT_EQ(layout.pixels.size(), static_cast<std::size_t>(layout.Width() * layout.Height()));

  const std::string blank(layout.columns, ' ');
  EXPECT_EQ(RowText(layout, 0), blank);
  // Text starts in column 1 and is padded with spaces up to the right margin.
  EXPECT_EQ(RowText(layout, 1), " Line: 411 (in main module)     ");
  EXPECT_EQ(RowText(layout, 2), " Illegal function call          ");
  EXPECT_EQ(RowText(layout, 3), " Continue?                      ");
  EXPECT_EQ(RowText(layout, 4), blank);
  EXPECT_EQ(RowText(layout, 5), "   Yes        No                ");
  EXPECT_EQ(RowText(layout, 6), blank);

  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(layout.buttons[0].answer, BoxAnswer::kYes);
  EXPECT_EQ(layout.buttons[0].column, 1);
  EXPECT_EQ(layout.buttons[1].answer, BoxAnswer::kNo);
  // The No button starts one button width plus one gap after Yes.
  EXPECT_EQ(layout.buttons[1].column, 1 + kDialogButtonColumns + kDialogButtonGap);
  for (const DialogButton& button : layout.buttons) {
    EXPECT_EQ(button.row, 5);
    for (int i = 0; i < kDialogButtonColumns; ++i) {
      EXPECT_EQ(layout.At(button.column + i, 5).background, kDialogButtonBackColour);
    }
  }
  // Column 0 is the margin, and column 9 is just past Yes, which spans columns 1 to 8, so both
  // keep the dialog background.
  EXPECT_EQ(layout.At(0, 5).background, kDialogBackColour);
  EXPECT_EQ(layout.At(9, 5).background, kDialogBackColour);

  // Every cell's pixels are checked, blank cells included.
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      ASSERT_TRUE(CellPixelsMatch(layout, column, row)) << column << "," << row;
    }
  }
}

TEST(DialogLayoutTest, WidthFollowsTheLongestLineAndVeryLongLinesAreBroken) {
  struct Case {
    std::string text;
    BoxButtons buttons;
    int columns;
    std::vector<std::string> lines;  // the text rows, trailing blanks cut
  };
  const std::string seventyEight(78, 'x');
  // The row count is the number of text lines plus 4. Empty text still has one blank line. Forty
  // a's widen the box to 42 columns. An 80-character line is broken after 78 characters, the most
  // an 80-column box holds inside its margins.
  const Case cases[] = {
      {"Out of memory", BoxButtons::kOk, kDialogMinTextColumns + 2, {"Out of memory"}},
      {"", BoxButtons::kOk, kDialogMinTextColumns + 2, {""}},
      {std::string(40, 'a') + "\n\nb", BoxButtons::kOk, 42, {std::string(40, 'a'), "", "b"}},
      {seventyEight + "yz", BoxButtons::kOk, 80, {seventyEight, "yz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DialogLayout layout = LayoutDialog(c.text, c.buttons);
    EXPECT_EQ(layout.columns, c.columns);
    ASSERT_EQ(layout.rows, static_cast<int>(c.lines.size()) + 4);
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      // substr(1) drops the left margin, and the erase cuts the trailing padding. On an all-blank
      // row, find_last_not_of returns npos, and npos + 1 wraps to 0, which empties the string.
      std::string row = RowText(layout, kDialogTextRow + static_cast<int>(k)).substr(1);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.lines[k]);
    }
    ASSERT_EQ(layout.buttons.size(), 1u);
    EXPECT_EQ(layout.buttons[0].answer, BoxAnswer::kOk);
    EXPECT_EQ(layout.buttons[0].row, layout.rows - 2);
    // OK is centred in its 8 columns.
    EXPECT_EQ(RowText(layout, layout.rows - 2).substr(1, kDialogButtonColumns), "   OK   ");
  }
}

// Title bars cut a caption that does not fit beside their buttons ("Unhandled Error #1" for
// "Unhandled Error #15" in a 256-pixel box): the box widens for its caption, never narrows.
TEST(DialogLayoutTest, WideEnoughForItsCaption) {
  struct Case {
    std::string caption;
    std::string text;
    int columns;
  };
  // A caption needs 10 pixels per character plus 160. Nineteen characters need 350 pixels, which
  // takes 44 columns of 8 (352 pixels); twenty need 360, which is 45 columns. Short or empty
  // captions leave the width to the text.
  const Case cases[] = {
      {"Unhandled Error #15", "Continue?", 44},    // 19 x 10 + 160 = 350 pixels
      {"Unhandled Error #313", "Continue?", 45},   // 360 pixels
      {"Alert", "Continue?", kDialogMinTextColumns + 2},
      {"Alert", std::string(60, 'x'), 62},
      {"", "Continue?", kDialogMinTextColumns + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const DialogLayout layout = LayoutDialog(c.text, BoxButtons::kYesNo, c.caption);
    EXPECT_EQ(layout.columns, c.columns);
    // Whatever the width, the text starts in column 1 of the first text row.
    EXPECT_EQ(RowText(layout, kDialogTextRow).substr(1, c.text.size()), c.text);
    ASSERT_EQ(layout.pixels.size(), static_cast<std::size_t>(layout.Width() * layout.Height()));
  }
}

TEST(DialogAnswerTest, Keys) {
  struct Case {
    unsigned char key;
    BoxButtons buttons;
    std::optional<BoxAnswer> answer;
  };
  // In an OK box, Enter and Escape both answer OK. In a Yes/No box, Enter is Yes and Escape is No,
  // and y or n in either case picks the matching button. Any other key gives no answer.
  const Case cases[] = {
      {13, BoxButtons::kOk, BoxAnswer::kOk},    {27, BoxButtons::kOk, BoxAnswer::kOk},
      {'y', BoxButtons::kOk, std::nullopt},     {'n', BoxButtons::kOk, std::nullopt},
      {13, BoxButtons::kYesNo, BoxAnswer::kYes}, {27, BoxButtons::kYesNo, BoxAnswer::kNo},
      {'y', BoxButtons::kYesNo, BoxAnswer::kYes}, {'Y', BoxButtons::kYesNo, BoxAnswer::kYes},
      {'n', BoxButtons::kYesNo, BoxAnswer::kNo}, {'N', BoxButtons::kYesNo, BoxAnswer::kNo},
      {' ', BoxButtons::kYesNo, std::nullopt},  {'x', BoxButtons::kOk, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerForKey(c.key, c.buttons), c.answer) << int{c.key};
  }
}

TEST(DialogAnswerTest, ClicksHitOnlyTheButtonCells) {
  const DialogLayout layout = LayoutDialog("Continue?", BoxButtons::kYesNo);
  // Button rectangles in pixels are the cell row and column times the cell size. The cases test
  // each edge one pixel inside and one pixel outside.
  const int top = layout.buttons[0].row * kDialogCellHeight;
  const int yesLeft = layout.buttons[0].column * kDialogCellWidth;
  const int noLeft = layout.buttons[1].column * kDialogCellWidth;
  const int buttonWidth = kDialogButtonColumns * kDialogCellWidth;
  struct Case {
    int x;
    int y;
    std::optional<BoxAnswer> answer;
  };
  const Case cases[] = {
      {yesLeft, top, BoxAnswer::kYes},
      {yesLeft + buttonWidth - 1, top + kDialogCellHeight - 1, BoxAnswer::kYes},
      {noLeft + 20, top + 8, BoxAnswer::kNo},
      {yesLeft - 1, top + 8, std::nullopt},              // margin left of Yes
      {yesLeft + buttonWidth, top + 8, std::nullopt},    // gap between the buttons
      {noLeft + buttonWidth, top + 8, std::nullopt},     // right of No
      {yesLeft + 8, top - 1, std::nullopt},              // row above
      {yesLeft + 8, top + kDialogCellHeight, std::nullopt},  // row below
      {-5, -5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerForClick(layout, c.x, c.y), c.answer) << c.x << "," << c.y;
  }
}

// Two threads ask at once; the window thread shows one dialog at a time and each asker gets
// the answer to its own question.
TEST(DialogBrokerTest, OneDialogAtATimeEachAnswerToItsAsker) {
  // Each asker calls Submit, counts itself, then blocks in Wait on its ticket. The main thread
  // waits for both counts, so both requests are queued before the first OpenNext.
  DialogBroker broker;
  std::atomic<int> asked{0};
  BoxAnswer firstAnswer = BoxAnswer::kNone;
  BoxAnswer secondAnswer = BoxAnswer::kNone;
  std::thread first([&] {
    auto ticket = broker.Submit({"First", "yes please", BoxButtons::kYesNo});
    ++asked;
    firstAnswer = broker.Wait(ticket);
  });
  std::thread second([&] {
    auto ticket = broker.Submit({"Second", "no thanks", BoxButtons::kYesNo});
    ++asked;
    secondAnswer = broker.Wait(ticket);
  });
  while (asked < 2) std::this_thread::yield();

  std::vector<std::string> shown;
  for (int answered = 0; answered < 2;) {
    const auto request = broker.OpenNext();
    ASSERT_TRUE(request.has_value());
    shown.push_back(request->caption);
    // While a dialog is open, OpenNext gives nothing, so only one dialog shows at a time.
    EXPECT_FALSE(broker.OpenNext().has_value()) << "a second dialog opened";
    // The answer is chosen from the request's own text, so if answers were handed to the wrong
    // threads, each thread would get the other's answer.
    broker.AnswerOpen(request->text == "yes please" ? BoxAnswer::kYes : BoxAnswer::kNo);
    ++answered;
  }
  first.join();
  second.join();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(firstAnswer, BoxAnswer::kYes);
  EXPECT_EQ(secondAnswer, BoxAnswer::kNo);
  // Both requests have been used up, and the broker is empty again.
  EXPECT_FALSE(broker.OpenNext().has_value());
}

TEST(DialogBrokerTest, AnsweredTellsWithoutWaiting) {
  DialogBroker broker;
  auto ticket = broker.Submit({"Alert", "text", BoxButtons::kOk});
  // Answered stays empty until AnswerOpen, even while the dialog is open. After that, both
  // Answered and Wait return the answer.
  EXPECT_FALSE(broker.Answered(ticket).has_value());
  ASSERT_TRUE(broker.OpenNext().has_value());
  EXPECT_FALSE(broker.Answered(ticket).has_value());
  broker.AnswerOpen(BoxAnswer::kOk);
  EXPECT_EQ(broker.Answered(ticket), BoxAnswer::kOk);
  EXPECT_EQ(broker.Wait(ticket), BoxAnswer::kOk);
}

}  // namespace
}  // namespace orvane

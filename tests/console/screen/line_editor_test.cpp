/*
 * Drives PromptInput through a HeadlessConsole. Each test starts the prompt on a driver run by the
 * console, feeds it keys, and waits for that run to block or end. It then checks the stored value,
 * the text on the screen rows and the cursor. The parameterised suites cover which keys a text
 * line and a 16-bit integer line accept, refuse or ignore. The fixed tests cover placement after
 * earlier text, scrolling and restoring on Backspace, timing on the console's clock, the
 * 255-character limit, characters beyond ASCII, closing the console mid-edit and a pending error.
 */
#include "console/screen/line_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/input/keyboard.h"
#include "console/screen/text_screen.h"
#include "support/error_state.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/screen_text.h"

namespace orvane {
namespace {

using testing::HeadlessConsole;
using testing::Padded;

// Backspace and Enter as ASCII codes 8 and 13, the same codes the '\b' and '\r' in the Type
// strings carry.
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kEnter = 13;

// Keys typed into a prompt, the value stored and the prompt's row once Enter has ended it.
struct EditCase {
  // Becomes the test name through the instantiation's name generator, so it must be a valid
  // identifier and unique within its suite.
  const char* name;
  // Every case ends with '\r' so the prompt finishes and the driver ends.
  std::string keys;
  // Row 1 after Enter, starting with the "? " the prompt writes; it is compared in padded form, so
  // trailing blanks in the line do not show, as in BlanksStay.
  std::string row;
};

struct TextCase : EditCase {
  // The test starts from "old", so an expected "" proves Enter on an empty line replaces the old
  // value rather than keeping it.
  Text value;
};

struct IntegerCase : EditCase {
  // The test starts from 99, so an expected 0 shows that an empty line, a lone "-" or a lone "&"
  // still overwrites the value.
  std::int16_t value;
};

class LineEditorTest : public ::testing::Test {
 protected:
  // Types `keys` into a prompt started on row 1 and waits for it to end.
  template <typename Target>
  void Edit(Target& target, const std::string& keys) {
    // The lambda captures target by reference, so the prompt running under the console writes the
    // caller's variable.
    console_.Start([&target] { PromptInput(target); });
    console_.Type(keys);
    ASSERT_TRUE(console_.WaitUntilEnded());
    // The driver must come back from PromptInput by returning normally.
    EXPECT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kReturned);
  }

  HeadlessConsole console_;
};

class TextEditTest : public LineEditorTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextEditTest, StoresTheCheckedLine) {
  const TextCase& c = GetParam();
  Text value = "old";
  Edit(value, c.keys);
  EXPECT_EQ(value, c.value);
  // After Enter the cursor moves to column 1 of the next row.
  EXPECT_EQ(console_.Row(1), Padded(c.row));
  EXPECT_EQ(console_.CursorRow(), 2);
  EXPECT_EQ(console_.CursorColumn(), 1);
}

// A comma is refused unless the line opened with a quote; the quotes are dropped from the value.
// Once a closing quote is seen, every further key is refused. Tab adds blanks up to the next
// multiple of eight characters of the line, not of the screen column: 8 on an empty line, 5 after
// "abc". Backspace on an empty line and the codes in IgnoredCodes change nothing, while Escape is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEditTest,
    ::testing::Values(
        TextCase{{"Plain", "Far.txt\r", "? Far.txt"}, "Far.txt"},
        TextCase{{"EnterAtOnce", "\r", "?"}, ""},
        TextCase{{"BlanksStay", "  a \r", "?   a"}, "  a "},
        TextCase{{"EscapeIsACharacter", "a\x1b" "b\r", "? a\x1b" "b"}, "a\x1b" "b"},
        TextCase{{"CommaRefused", "a,b\r", "? ab"}, "ab"},
        TextCase{{"CommaInsideQuotes", "\"a,b\"\r", "? \"a,b\""}, "a,b"},
        TextCase{{"OpenQuoteAtEnd", "\"a b\r", "? \"a b"}, "a b"},
        TextCase{{"NothingAfterClosingQuote", "\"a\"b,\r", "? \"a\""}, "a"},
        TextCase{{"QuoteInsideIsOrdinary", "a\"b\r", "? a\"b"}, "a\"b"},
        TextCase{{"TabOnEmptyLine", "\tx\r", "?         x"}, "        x"},
        TextCase{{"TabAfterThree", "abc\tx\r", "? abc     x"}, "abc     x"},
        TextCase{{"Backspace", "abd\bc\r", "? abc"}, "abc"},
        TextCase{{"BackspaceOnEmptyLine", "\b\ba\b\bb\r", "? b"}, "b"},
        TextCase{{"IgnoredCodes", "a\n\x0b\x0c\x1c\x1d\x1e\x1f" "b\r", "? ab"}, "ab"},
        TextCase{{"BellIsNotAdded", "a\ab\r", "? ab"}, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

class IntegerEditTest : public LineEditorTest,
                        public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerEditTest, StoresTheCheckedValue) {
  const IntegerCase& c = GetParam();
  std::int16_t value = 99;
  Edit(value, c.keys);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(console_.Row(1), Padded(c.row));
}

// A digit is refused when it would carry the value past the 16-bit range: "32768" keeps 3276, but
// "-32768" is accepted. After a lone 0 no further digit is taken. "&H" takes at most four hex
// digits and "&O" at most six octal digits, read as 16 unsigned bits and stored as two's
// complement, so &HFFFF and &O177777 give -1. For &o200000 the value would be 65536, so the last 0
// is refused, leaving 20000 octal, 8192.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerEditTest,
    ::testing::Values(
        IntegerCase{{"EnterAtOnce", "\r", "?"}, 0},
        IntegerCase{{"MinusAlone", "-\r", "? -"}, 0},
        IntegerCase{{"Largest", "32767\r", "? 32767"}, 32767},
        IntegerCase{{"OneAboveLargest", "32768\r", "? 3276"}, 3276},
        IntegerCase{{"ExtraDigitRefused", "40000\r", "? 4000"}, 4000},
        IntegerCase{{"Smallest", "-32768\r", "? -32768"}, -32768},
        IntegerCase{{"OneBelowSmallest", "-32769\r", "? -3276"}, -3276},
        IntegerCase{{"LeadingZeroRefused", "05\r", "? 0"}, 0},
        IntegerCase{{"NegativeLeadingZero", "-05\r", "? -0"}, 0},
        IntegerCase{{"BlankRefused", "1 \r", "? 1"}, 1},
        IntegerCase{{"CommaRefused", "1,2\r", "? 12"}, 12},
        IntegerCase{{"PlusRefused", "+7\r", "? 7"}, 7},
        IntegerCase{{"PointRefused", "1.5\r", "? 15"}, 15},
        IntegerCase{{"SecondMinusRefused", "--2\r", "? -2"}, -2},
        IntegerCase{{"LetterRefused", "2a\r", "? 2"}, 2},
        IntegerCase{{"TabSpacesRefused", "\t7\r", "? 7"}, 7},
        IntegerCase{{"AmpersandAlone", "&\r", "? &"}, 0},
        IntegerCase{{"AmpersandNeedsHOrO", "&1\r", "? &"}, 0},
        IntegerCase{{"HexAlone", "&h\r", "? &h"}, 0},
        IntegerCase{{"HexOne", "&H1\r", "? &H1"}, 1},
        IntegerCase{{"HexAllOnesIsMinusOne", "&hFfFf\r", "? &hFfFf"}, -1},
        IntegerCase{{"HexSignBit", "&H8000\r", "? &H8000"}, -32768},
        IntegerCase{{"HexFifthDigitRefused", "&H12345\r", "? &H1234"}, 0x1234},
        IntegerCase{{"HexLetterBeyondF", "&H1G\r", "? &H1"}, 1},
        IntegerCase{{"OctalLargest", "&O177777\r", "? &O177777"}, -1},
        IntegerCase{{"OctalAbove65535", "&o200000\r", "? &o20000"}, 8192},
        IntegerCase{{"OctalDigit8Refused", "&O8\r", "? &O"}, 0},
        IntegerCase{{"OctalSeventhDigitRefused", "&O0000017\r", "? &O000001"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The prompt writes "? " without PrintText's fitting, so it stays on row 1 at columns 79 and 80
// instead of moving to row 2. Because the cursor then holds on column 80, the typed text starts on
// row 2.
TEST_F(LineEditorTest, PromptFollowsTheTextBeforeItWithoutFitting) {
  Text value;
  console_.Start([&value] {
    TheTextScreen().PrintText(std::string(78, '.'), false);
    PromptInput(value);  // "? " fills columns 79 and 80
  });
  console_.Type("ab\r");
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(console_.Row(1), std::string(78, '.') + "? ");
  EXPECT_EQ(console_.Row(2), Padded("ab"));
  EXPECT_EQ(value, "ab");
}

// While the prompt waits for keys the cursor is visible, on column 5 after "? ab"; Enter hides it
// and moves it to the next row.
TEST_F(LineEditorTest, CursorIsShownDuringTheEditOnly) {
  Text value;
  console_.Start([&value] { PromptInput(value); });
  console_.Type("ab");
  ASSERT_TRUE(console_.WaitUntilBlocked());
  EXPECT_TRUE(TheTextScreen().CursorVisible());
  EXPECT_EQ(console_.CursorRow(), 1);
  EXPECT_EQ(console_.CursorColumn(), 5);
  console_.Press(kEnter);
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_FALSE(TheTextScreen().CursorVisible());
  EXPECT_EQ(console_.CursorRow(), 2);
  EXPECT_EQ(console_.CursorColumn(), 1);
}

// The integer prompt refuses "x" after "12". The cells and cursor column then match a copy taken
// before that key, so a refused key writes and moves nothing.
TEST_F(LineEditorTest, RefusedCharacterLeavesTheScreenAsBefore) {
  std::int16_t value = 0;
  console_.Start([&value] { PromptInput(value); });
  console_.Type("12");
  ASSERT_TRUE(console_.WaitUntilBlocked());
  const ScreenCopy before = TheTextScreen().Copy();
  console_.Type("x");
  ASSERT_TRUE(console_.WaitUntilBlocked());
  const ScreenCopy after = TheTextScreen().Copy();
  EXPECT_EQ(after.cells, before.cells);
  EXPECT_EQ(after.cursorColumn, before.cursorColumn);
  console_.Press(kEnter);
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, 12);
}

// Extended keys, given by scan code, are neither added to the line nor shown, not even Left or
// Del.
TEST_F(LineEditorTest, ExtendedKeysDoNothing) {
  Text value;
  console_.Start([&value] { PromptInput(value); });
  console_.Type("a");
  for (int scanCode : {72, 75, 83, 59}) console_.Press(ExtendedKey(scanCode));  // Up, Left, Del, F1
  console_.Type("b\r");
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, "ab");
  EXPECT_EQ(console_.Row(1), Padded("? ab"));
}

// A key typed before the prompt starts waits in the key queue and is read as the prompt's first
// key.
TEST_F(LineEditorTest, KeyPressedBeforeThePromptIsTheFirstKey) {
  console_.Type("k");
  Text value;
  console_.Start([&value] { PromptInput(value); });
  console_.Type("\r");
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, "k");
}

TEST_F(LineEditorTest, PollsEvery10MsAndTheBellWaitsAQuarterSecond) {
  console_.Type("a\ab\r");  // all waiting before the edit: no poll finds the queue empty
  const std::int64_t start = console_.Clock().NowMs();
  Text value;
  console_.Start([&value] { PromptInput(value); });
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, "ab");
  // Each of the four keys is found by one poll of 10 ms, and the bell adds 250 ms: 4 * 10 + 250 =
  // 290.
  EXPECT_EQ(console_.Clock().NowMs() - start, 4 * 10 + 250);
}

TEST_F(LineEditorTest, BackspaceAfterAScrolledLineRestoresTheScreenBeforeTheEdit) {
  Text value;
  console_.Start([&value] {
    for (int i = 1; i <= 23; ++i) TheTextScreen().PrintText("line " + std::to_string(i), true);
    PromptInput(value);  // on row 24
  });
  console_.Type(std::string(100, 'a'));  // "? " and 100 characters: row 24 wraps and scrolls
  ASSERT_TRUE(console_.WaitUntilBlocked());
  ASSERT_EQ(console_.Row(1), Padded("line 2"));
  ASSERT_EQ(console_.Row(24), Padded(std::string(22, 'a')));

  console_.Type(std::string(30, '\b'));  // paced: more than the key queue holds
  ASSERT_TRUE(console_.WaitUntilBlocked());
  EXPECT_EQ(console_.Row(1), Padded("line 1"));
  EXPECT_EQ(console_.Row(23), Padded("line 23"));
  EXPECT_EQ(console_.Row(24), Padded("? " + std::string(70, 'a')));
  EXPECT_EQ(console_.CursorRow(), 24);
  EXPECT_EQ(console_.CursorColumn(), 73);

  console_.Press(kEnter);
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, std::string(70, 'a'));
  EXPECT_EQ(console_.Row(24), Padded(""));  // the line end scrolled once more
  EXPECT_EQ(console_.Row(23), Padded("? " + std::string(70, 'a')));
}

// Of 260 keys only 255 are taken; Backspace still frees one place for "y", and "z" is refused
// again while Enter still ends the line.
TEST_F(LineEditorTest, LineStopsAt255CharactersButTakesBackspaceAndEnter) {
  Text value;
  console_.Start([&value] { PromptInput(value); });
  console_.Type(std::string(260, 'x'));
  ASSERT_TRUE(console_.WaitUntilBlocked());
  console_.Press(kBackspace);
  console_.Type("yz\r");
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, std::string(254, 'x') + "y");
  // "? " and 255 characters fill three rows and 17 columns of the fourth.
  EXPECT_EQ(console_.Row(4), Padded(std::string(16, 'x') + "y"));
}

// A name holds what was typed, in UTF-8, and the screen shows the code page 437 glyphs: é 0x82,
// ß 0xE1, Ü 0x9A, and the small square 0xFE for the euro sign, which the code page lacks.
// Backspace, Tab and the length limit count characters, not bytes.
TEST_F(LineEditorTest, CharactersBeyondAsciiAreKeptInUtf8AndShownAsTheirGlyphs) {
  Text value;
  console_.Start([&value] { PromptInput(value); });
  // 'x' is typed only for Backspace to remove, taking one character, not one byte.
  for (char32_t c : {U'M', U'a', U'\u00DF', U'_', U'\u00DC', U'\u00E9', U'\u20AC', U'x'}) {
    console_.Press(CharacterKey(c));
  }
  console_.Press(kBackspace);
  // Tab after seven characters adds a single blank to reach eight.
  console_.Press(9);
  console_.Press(kEnter);
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, "Ma\xC3\x9F_\xC3\x9C\xC3\xA9\xE2\x82\xAC ");
  EXPECT_EQ(console_.Row(1), Padded("? Ma\xE1_\x9A\x82\xFE "));
}

TEST_F(LineEditorTest, LengthLimitCountsCharactersNotBytes) {
  Text longName;
  console_.Start([&longName] { PromptInput(longName); });
  for (int i = 0; i < 260; ++i) {
    // Press does not pace keys, so the test waits for the prompt to block every 15 presses to keep
    // them from piling up in the key queue.
    if (i > 0 && i % 15 == 0) {
      ASSERT_TRUE(console_.WaitUntilBlocked());
    }
    console_.Press(CharacterKey(U'\u00E9'));
  }
  console_.Press(kEnter);
  ASSERT_TRUE(console_.WaitUntilEnded());
  std::string expected;
  // 255 two-byte characters give 510 bytes, far past 255 bytes, yet all are kept.
  for (int i = 0; i < 255; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(longName, expected);
}

// Closing the console while the prompt waits makes PromptInput return with the text accepted so
// far, without the line end that Enter would write.
TEST_F(LineEditorTest, StopDuringTheEditReturnsAtOnceWithTheAcceptedValue) {
  Text value;
  console_.Start([&value] { PromptInput(value); });
  console_.Type("ab");
  ASSERT_TRUE(console_.WaitUntilBlocked());
  console_.Close();
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kReturned);
  EXPECT_EQ(value, "ab");
  EXPECT_EQ(console_.CursorRow(), 1);  // no line end
  EXPECT_EQ(console_.CursorColumn(), 5);
}

// With error 53 pending, both prompts return at once: no "? " is written and neither variable
// changes.
TEST_F(LineEditorTest, PendingErrorSkipsThePrompt) {
  Text value = "kept";
  std::int16_t number = 42;
  console_.Start([&] {
    RaiseError(53);
    PromptInput(value);
    PromptInput(number);
  });
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(number, 42);
  EXPECT_EQ(console_.Row(1), Padded(""));
  EXPECT_EQ(console_.CursorColumn(), 1);
}

}  // namespace
}  // namespace orvane

// Complete dialogues of the conversion program, run in-process on the headless console: the
// keys a user types, the screens and colours the program answers with, the place each notice
// returns to, and the result file compared byte for byte with one built independently.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "orvane/conversion_driver.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/device_node.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/program_texts.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ReadFile;
using testing::kInputPrompt;
using testing::kPressToContinue;
using testing::kPleaseClose;
using testing::kNotFound;
using testing::kFormat1;
using testing::kFormat2;
using testing::ExpectedResultBytes;
using testing::HeadlessConsole;
using testing::Padded;
using testing::TableLayout;
using testing::TableLines;
using testing::TableOptions;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};


class ConversionDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    console_.Start([] { RunConversionDriver(); });
    ASSERT_TRUE(console_.WaitUntilBlocked());
  }
  void TearDown() override { std::filesystem::current_path(previousFolder_); }

  // Writes a table into the test folder and returns its name.
  std::string Table(const TableOptions& options, const std::string& name = "table.txt") {
    testing::WriteTable(dir_ / name, options);
    return name;
  }

  // Types a line and Enter, then waits until the program waits for a key again or ends.
  void Answer(const std::string& line) {
    console_.Type(line + "\r");
    ASSERT_TRUE(console_.WaitUntilBlocked()) << "after typing " << line;
  }
  void PressAnyKey() {
    console_.Type("x");
    ASSERT_TRUE(console_.WaitUntilBlocked());
  }

  std::string Row(int row) const { return console_.Row(row); }
  // Foreground colour of the first character of a row.
  int Colour(int row, int column = 2) const { return console_.Attribute(row, column) & 15; }
  bool Ended() {
    return console_.WaitUntilEnded() &&
           console_.DriverOutcome() == HeadlessConsole::Outcome::kExited;
  }

  // Runs the dialogue up to the decimal-mark menu with a good table.
  void ReachMenu(const TableOptions& options) {
    Answer(Table(options));
    Answer("result");
    ASSERT_EQ(Row(1), Padded(" Now choose the Tot_dB decimal mark in the output file:"));
  }

  testing::TempDir dir_;
  HeadlessConsole console_;
  std::filesystem::path previousFolder_;
};

TEST_F(ConversionDriverTest, BannerThenInputPromptOnTheTenthRow) {
  const char* rows[] = {
      " Tavrin_V1-02",
      " Orvane FF Tot_dB, by Brevant with Olmark, vers. 1.02",
      "",
      " From EZNEC or 4nec2 FF Table to 1-column text file",
      " Sorting:",
      "     azimuth,   0 to 360 deg. <=>   phi, 0 to 360 deg.",
      "   elevation, +90 to -90 deg. <=> theta, 0 to 180 deg.",
      " Step: 1 deg.",
      "",
      kInputPrompt,
  };
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(Row(row), Padded(rows[row - 1])) << row;
  EXPECT_EQ(Colour(1), 14);
  EXPECT_EQ(Colour(2), 7);
  EXPECT_EQ(Colour(10), 7);
  EXPECT_EQ(console_.CursorRow(), 10);
  EXPECT_EQ(console_.CursorColumn(), 39);
  EXPECT_GE(console_.Clock().NowMs(), 2000) << "the banner follows a two-second wait";
}

struct ConversionCase {
  const char* name;
  TableOptions options;
  std::int16_t choice;
};

TableOptions Options(TableLayout layout, char mark) {
  TableOptions options;
  options.layout = layout;
  options.mark = mark;
  return options;
}

// Fields the exporters do not write in their usual width keep every digit when the mark is
// replaced, since it is replaced where it stands.
TableOptions Irregular(int decimals, int trailingBlanks, std::vector<testing::LineCut> cuts) {
  TableOptions options = Options(TableLayout::kFournec2, '.');
  options.decimals = decimals;
  options.trailingBlanks = trailingBlanks;
  options.cuts = std::move(cuts);
  return options;
}

class SuccessfulConversion : public ConversionDriverTest,
                             public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(SuccessfulConversion, WritesEveryValueAzimuthMajorWithTheChosenMark) {
  const TableOptions& options = GetParam().options;
  ReachMenu(options);
  console_.Type(std::to_string(GetParam().choice) + "\r");
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Row(1), Padded(" Saving and closing ..."));
  const char wanted = GetParam().choice == 1 ? '.' : ',';
  EXPECT_EQ(ReadFile(dir_ / "result.txt"), ExpectedResultBytes(TableLines(options), wanted));
  EXPECT_FALSE(DescribeFile(1).has_value()) << "the table is closed";
  EXPECT_FALSE(DescribeFile(2).has_value()) << "the result is closed";
}

INSTANTIATE_TEST_SUITE_P(
    LayoutsAndMarks, SuccessfulConversion,
    ::testing::Values(
        ConversionCase{"EznecDotKept", Options(TableLayout::kEznec, '.'), 1},
        ConversionCase{"EznecDotToComma", Options(TableLayout::kEznec, '.'), 2},
        ConversionCase{"Fournec2DotKept", Options(TableLayout::kFournec2, '.'), 1},
        ConversionCase{"Fournec2DotToComma", Options(TableLayout::kFournec2, '.'), 2},
        ConversionCase{"EznecCommaToDot", Options(TableLayout::kEznec, ','), 1},
        ConversionCase{"Fournec2CommaKept", Options(TableLayout::kFournec2, ','), 2},
        ConversionCase{"ThreeDecimals", Irregular(3, 0, {}), 2},
        ConversionCase{"TrailingBlanks", Irregular(2, 3, {}), 2},
        ConversionCase{"ShortFields",
                       Irregular(2, 0,
                                 {{testing::DataFileLine(90, 10), 30},
                                  {testing::DataFileLine(0, 1), 29},
                                  {testing::DataFileLine(45, 7), 20}}),
                       2}),
    [](const auto& info) { return std::string(info.param.name); });

// Every notice the dialogue can show: what the user types, the rows and colours of the answer,
// and where the next key leads.
enum class Then {
  kInputPrompt,   // the input-name prompt on the first row of a cleared screen
  kOutputPrompt,  // the output dialogue on a cleared screen
  kMenu,          // the decimal-mark menu again
  kEndPrompt,     // EndProgram's prompt on row 25; the run ends after a further key
  kExit,          // the run ends after the key, without a prompt
};

struct ExpectedRow {
  int row;
  const char* text;
  int colour;
};

struct NoticeCase {
  const char* name;
  std::function<void(const std::filesystem::path& folder)> prepare;
  std::vector<std::string> answers;
  std::vector<ExpectedRow> rows;
  Then then;
};

class Notice : public ConversionDriverTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, ShowsItsMessageAndLeadsOn) {
  const NoticeCase& notice = GetParam();
  notice.prepare(dir_.path());
  if (IsSkipped()) return;
  for (const std::string& answer : notice.answers) Answer(answer);
  for (const ExpectedRow& expected : notice.rows) {
    EXPECT_EQ(Row(expected.row), Padded(expected.text)) << "row " << expected.row;
    if (expected.colour >= 0) {
      EXPECT_EQ(Colour(expected.row), expected.colour) << "row " << expected.row;
    }
  }
  if (notice.then == Then::kEndPrompt) {
    EXPECT_EQ(Row(25), Padded("Press any key to continue"));
    EXPECT_FALSE(DescribeFile(1).has_value()) << "EndProgram closes the table";
  }
  ASSERT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kRunning);
  PressAnyKey();
  switch (notice.then) {
    case Then::kInputPrompt:
      EXPECT_EQ(Row(1), Padded(kInputPrompt)) << "the key that ended the pause is not echoed";
      EXPECT_EQ(Row(2), Padded(""));
      break;
    case Then::kOutputPrompt:
      EXPECT_EQ(Row(1), Padded(" Please type name of file name for saving results to"));
      EXPECT_EQ(Row(6), Padded(" Enter file name for Output? "));
      EXPECT_EQ(Row(7), Padded(""));
      break;
    case Then::kMenu:
      EXPECT_EQ(Row(1), Padded(" Now choose the Tot_dB decimal mark in the output file:"));
      EXPECT_EQ(Row(5), Padded(" Enter # =>? "));
      EXPECT_EQ(Row(7), Padded(""));
      break;
    case Then::kEndPrompt:
    case Then::kExit:
      EXPECT_TRUE(Ended());
      break;
  }
}

void Nothing(const std::filesystem::path&) {}

// A good table named table.txt: the answers reach the output dialogue.
void GoodTable(const std::filesystem::path& folder) {
  testing::WriteTable(folder / "table.txt", TableOptions{});
}

std::function<void(const std::filesystem::path&)> TableWith(TableOptions options) {
  return [options](const std::filesystem::path& folder) {
    testing::WriteTable(folder / "table.txt", options);
  };
}

TableOptions Lines(int count) {
  TableOptions options;
  options.lineCount = count;
  return options;
}

TableOptions LastLineOf(testing::LastLine last) {
  TableOptions options;
  options.lastLine = last;
  return options;
}

TableOptions TwoDegreeSteps() {
  TableOptions options;
  options.stepDeg = 2;
  return options;
}

constexpr char kSpecial[] = " No special characters like  .  :  /  allowed in file name!";
constexpr char kOutputPromptRow[] = " Enter file name for Output? ";

std::vector<ExpectedRow> GenericRows(int row, const char* line) {
  return {{row, line, 12}, {row + 1, "", -1}, {row + 2, " Press any key to close the windows!", 9}};
}

const std::string kLongName(255, 'n');

INSTANTIATE_TEST_SUITE_P(
    EveryNotice, Notice,
    ::testing::Values(
        NoticeCase{"EmptyTableName", Nothing, {""},
                   {{11, "", -1}, {12, " You did not set any FFtab file name", 12}, {13, "", -1},
                    {14, kPressToContinue, 9}},
                   Then::kInputPrompt},
        NoticeCase{"MissingTable", Nothing, {"nothere.txt"},
                   {{11, "", -1}, {12, kNotFound, 12}, {14, kPressToContinue, 9}},
                   Then::kInputPrompt},
        NoticeCase{"MissingTableFolder", Nothing, {"nofolder/table.txt"},
                   {{11, "", -1}, {12, kNotFound, 12}, {14, kPressToContinue, 9}},
                   Then::kInputPrompt},
        NoticeCase{"TableIsAFolder",
                   [](const std::filesystem::path& folder) {
                     std::filesystem::create_directory(folder / "folder.txt");
                   },
                   {"folder.txt"},
                   {{11, "", -1}, {12, kNotFound, 12}, {14, kPressToContinue, 9}},
                   Then::kInputPrompt},
        NoticeCase{"TwoDegreeTable", TableWith(TwoDegreeSteps()), {"table.txt"},
                   {{11, "", -1},
                    {12, " The FF Table must be of 1 deg. resolution but is not!", 12},
                    {13, "", -1},
                    {14, kPleaseClose, 9}},
                   Then::kEndPrompt},
        NoticeCase{"ElevenLines", TableWith(Lines(11)), {"table.txt"},
                   GenericRows(11, "Error 62 at line 107 "), Then::kExit},
        NoticeCase{"TwelveLines", TableWith(Lines(12)), {"table.txt"},
                   GenericRows(11, "Error 62 at line 109 "), Then::kExit},
        NoticeCase{"ThirteenLines", TableWith(Lines(13)), {"table.txt"},
                   GenericRows(11, "Error 62 at line 112 "), Then::kExit},
        NoticeCase{"EmptyTable", TableWith(Lines(0)), {"table.txt"},
                   GenericRows(11, "Error 62 at line 107 "), Then::kExit},
        NoticeCase{"TableEndsDuringExtraction", TableWith(Lines(5000)), {"table.txt"},
                   {{12, " Extracting the 65,341 Tot_dB values from the FF Table,", 7},
                    {13, " please, wait ...", 7},
                    {14, "", -1},
                    {15, kFormat1, 12},
                    {16, kFormat2, 12},
                    {17, "", -1},
                    {18, kPleaseClose, 9}},
                   Then::kEndPrompt},
        NoticeCase{"LastLineShifted", TableWith(LastLineOf(testing::LastLine::kShifted)),
                   {"table.txt"},
                   {{15, kFormat1, 12}, {16, kFormat2, 12}, {18, kPleaseClose, 9}},
                   Then::kEndPrompt},
        NoticeCase{"LastLineTooShort", TableWith(LastLineOf(testing::LastLine::kTwoCharacters)),
                   {"table.txt"},
                   {{15, kFormat1, 12}, {16, kFormat2, 12}, {18, kPleaseClose, 9}},
                   Then::kEndPrompt},
        NoticeCase{"EmptyResultName", GoodTable, {"table.txt", ""},
                   {{6, kOutputPromptRow, 7},
                    {7, "", -1},
                    {8, " You did not set any file name", 12},
                    {10, kPressToContinue, 9}},
                   Then::kOutputPrompt},
        NoticeCase{"ResultNameWithExtension", GoodTable, {"table.txt", "results.txt"},
                   {{8, kSpecial, 12}, {10, kPressToContinue, 9}}, Then::kOutputPrompt},
        NoticeCase{"ResultNameWithColon", GoodTable, {"table.txt", "C:out"},
                   {{8, kSpecial, 12}, {10, kPressToContinue, 9}}, Then::kOutputPrompt},
        NoticeCase{"ResultNameWithSlash", GoodTable, {"table.txt", "dir/out"},
                   {{8, kSpecial, 12}, {10, kPressToContinue, 9}}, Then::kOutputPrompt},
        NoticeCase{"ResultNameTheSystemRefuses", GoodTable, {"table.txt", kLongName},
                   {{10, "", -1},
                    {11, " No  <  >  ?  *  \"  <ESC>  in the file name!", 12},
                    {12, "", -1},
                    {13, kPressToContinue, 9}},
                   Then::kOutputPrompt},
        NoticeCase{"ResultInUse",
                   [](const std::filesystem::path& folder) {
                     GoodTable(folder);
                     std::filesystem::create_directory(folder / "busy.txt");
                   },
                   {"table.txt", "busy"},
                   {{6, " Enter file name for Output? busy", 7},
                    {7, "", -1},
                    {8, " A file with the same name is already opened in another application!",
                     12},
                    {9, "", -1},
                    {10, kPressToContinue, 9}},
                   Then::kOutputPrompt},
        NoticeCase{"ResultFolderMissing", GoodTable, {"table.txt", "nofolder\\out"},
                   {{8, " Filename exceeds 222 characters!", 12}, {10, kPressToContinue, 9}},
                   Then::kOutputPrompt},
        NoticeCase{"MenuAnswerZero", GoodTable, {"table.txt", "result", "0"},
                   {{5, " Enter # =>? 0", 7},
                    {6, "", -1},
                    {7, " Enter only 1 or 2 for your choice!", 12},
                    {8, "", -1},
                    {9, kPressToContinue, 9}},
                   Then::kMenu},
        NoticeCase{"MenuAnswerThree", GoodTable, {"table.txt", "result", "3"},
                   {{7, " Enter only 1 or 2 for your choice!", 12}}, Then::kMenu},
        NoticeCase{"MenuAnswerTwelve", GoodTable, {"table.txt", "result", "12"},
                   {{7, " Enter only 1 or 2 for your choice!", 12}}, Then::kMenu},
        NoticeCase{"DiskFullWhileSaving",
                   [](const std::filesystem::path& folder) {
                     GoodTable(folder);
                     if (!testing::MakeCharacterDevice(folder / "full.txt",
                                                       testing::kFullDeviceMajor,
                                                       testing::kFullDeviceMinor)) {
                       GTEST_SKIP() << "no device node can be made here";
                     }
                   },
                   {"table.txt", "full", "1"},
                   {{1, " Saving and closing ...", 7},
                    {2, "Error 75 at line 305 ", 12},
                    {3, "", -1},
                    {4, " Press any key to close the windows!", 9}},
                   Then::kExit}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane

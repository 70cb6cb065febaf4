// Complete dialogues of the conversion program, run in-process on the headless console: the
// keys a user types, the screens and colours the program answers with, and the result file
// compared byte for byte with one built independently. The notices are in hostile_input_test.cpp,
// in one table with the hostile tables and names.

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

}  // namespace
}  // namespace orvane

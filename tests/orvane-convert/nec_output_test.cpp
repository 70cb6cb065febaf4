// A NEC-2 engine's output as orvane-convert's input, with what Debian's nec2c really prints for
// the models of the test data: each pattern must give exactly the result that converting an EZNEC
// table of the same pattern, built independently, gives; broken outputs are refused with the
// step, direction and line to blame, and nothing is written.

#include "tests/harness/nec_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "conversion/conversion_core.h"
#include "conversion/nec_pattern.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/expected_summary.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/result_diff.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ExpectedResultBytes;
using testing::ExpectedSummary;
using testing::EznecTablesOf;
using testing::FirstDifference;
using testing::NecModel;
using testing::ReadFile;
using testing::RunNec2c;
using testing::SplitLines;
using testing::WriteFile;

using Outcome = std::variant<std::vector<NecPattern>, NecRefusal>;

Outcome ReadOutput(const std::vector<std::string>& lines) {
  NecOutputReader reader;
  for (const std::string& line : lines) reader.AddLine(line);
  return reader.Finish();
}

std::string ResultOf(const NecPattern& pattern, char mark) {
  SetDecimalMark(*pattern.values, mark);
  return ResultBytes(*pattern.values);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// "65458" as "65,458", as the messages give line numbers.
std::string Numbered(int number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Line number (from 1) of the first line holding `text`.
int LineHolding(const std::vector<std::string>& lines, std::string_view text, int from = 1) {
  for (auto i = static_cast<std::size_t>(from - 1); i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  }
  throw std::runtime_error("no line holds " + std::string(text));
}

// Line number of the direction line of (theta, phi) as the engine prints them, e.g. "4.00".
int DirectionLine(const std::vector<std::string>& lines, const std::string& theta,
                  const std::string& phi) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char thetaText[32] = "";
    char phiText[32] = "";
    if (std::sscanf(lines[i].c_str(), "%31s %31s", thetaText, phiText) == 2 && thetaText == theta &&
        phiText == phi) {
      return static_cast<int>(i) + 1;
    }
  }
  throw std::runtime_error("no direction line for theta " + theta + ", phi " + phi);
}

struct Conversion {
  int status;
  std::string out;
  std::string err;
};

Conversion Convert(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunBatchConvert(views, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

class NecOutputTest : public ::testing::Test {
 protected:
  std::vector<std::string> EngineLines(const std::filesystem::path& model) {
    return SplitLines(RunNec2c(model, dir_ / (model.stem().string() + ".out")));
  }
  std::filesystem::path Variant(std::string_view name, std::string_view rpCards) {
    return testing::NecModelVariant(name, rpCards, dir_.path());
  }

  testing::TempDir dir_;
};

TEST_F(NecOutputTest, EachPatternConvertsAsAnEznecTableOfItAndIsNamedAfterItsFrequency) {
  struct Case {
    std::string what;
    std::filesystem::path model;
    std::string output;  // any name: the content tells
    char mark;
    std::vector<std::string> results;  // in output order
  };
  const std::vector<Case> cases = {
      {"free space, phi 0 to 360",
       NecModel("dipole_free_space"),
       "free.ff",
       '.',
       {"free-14.1MHz.txt"}},
      {"over ground, theta 0 to 90 and phi 0 to 359",
       NecModel("dipole_over_ground"),
       "ground",
       ',',
       {"ground-14.1MHz.txt"}},
      {"a sweep of three frequencies and a second pattern at the last",
       NecModel("sweep_over_ground"),
       "sweep.out",
       ',',
       {"sweep-7MHz.txt", "sweep-10.55MHz.txt", "sweep-14.1MHz.txt", "sweep-14.1MHz-2.txt"}},
      {"major and minor axis gains at a given range, two more lines before the column header",
       Variant("dipole_free_space", "RP 0 181 361 0000 0 0 1 1 10000\n"),
       "range.out",
       '.',
       {"range-14.1MHz.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = dir_ / c.output.substr(0, c.output.find('.'));
    for (const char* sub : {"tables", "from-tables", "from-output"}) {
      std::filesystem::create_directories(folder / sub);
    }
    const std::filesystem::path output = folder / c.output;
    const std::vector<std::vector<std::string>> tables = EznecTablesOf(RunNec2c(c.model, output));
    ASSERT_EQ(tables.size(), c.results.size());
    std::vector<std::string> tableArgs = {"-m", c.mark == '.' ? "dot" : "comma", "--out-dir",
                                          folder / "from-tables"};
    std::string summary;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // Tables named so that their results have the names expected of the output's.
      tableArgs.push_back(folder / "tables" /
                          (c.results[i].substr(0, c.results[i].size() - 4) + ".ff"));
      WriteFile(tableArgs.back(), testing::JoinLines(tables[i], testing::LineEnd::kCrLf));
      summary += ExpectedSummary(folder / "from-output" / c.results[i], tables[i], c.mark);
    }

    const Conversion fromTables = Convert(tableArgs);
    ASSERT_EQ(fromTables.status, kAllConverted) << fromTables.err;
    const Conversion fromOutput = Convert({"--summary", "-m", c.mark == '.' ? "dot" : "comma",
                                           "--out-dir", folder / "from-output", output});
    EXPECT_EQ(fromOutput.status, kAllConverted);
    EXPECT_EQ(fromOutput.err, "");
    EXPECT_EQ(fromOutput.out, summary);
    std::vector<std::string> sorted = c.results;
    std::ranges::sort(sorted);
    EXPECT_EQ(FolderEntries(folder / "from-output"), sorted);
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string fromTable = ReadFile(folder / "from-tables" / c.results[i]);
      EXPECT_EQ(FirstDifference(ReadFile(folder / "from-output" / c.results[i]), fromTable), "")
          << c.results[i];
      EXPECT_EQ(FirstDifference(fromTable, ExpectedResultBytes(tables[i], c.mark)), "")
          << c.results[i];
    }
  }
}

TEST_F(NecOutputTest, OnePatternGoesToASingleResultWithTheSummaryOfItsPeak) {
  const std::filesystem::path output = dir_ / "ground.out";
  const std::vector<std::string> table =
      EznecTablesOf(RunNec2c(NecModel("dipole_over_ground"), output)).at(0);
  const std::filesystem::path result = dir_ / "ground.txt";
  const Conversion run = Convert({"--summary", "--mark=comma", output, result});
  EXPECT_EQ(run.status, kAllConverted) << run.err;
  EXPECT_EQ(FirstDifference(ReadFile(result), ExpectedResultBytes(table, ',')), "");
  // The engine prints this model's largest TOTAL, 7.10 dBi, at theta 60 and 61 of several
  // azimuths; the first in result order is azimuth 0, theta 60.
  EXPECT_EQ(run.out, result.string() + "\t7,10\t0\t30\n");
  EXPECT_EQ(run.out, ExpectedSummary(result, table, ','));

  // Standard output as RESULT holds the result; the summary goes to standard error.
  const Conversion toOutput = Convert({"--summary", "--mark=comma", output, "-"});
  EXPECT_EQ(toOutput.status, kAllConverted);
  EXPECT_EQ(FirstDifference(toOutput.out, ReadFile(result)), "");
  EXPECT_EQ(toOutput.err, "-\t7,10\t0\t30\n");
}

TEST_F(NecOutputTest, DirectionsAreKeyedByThetaAndPhiWhateverTheirOrder) {
  std::vector<std::string> lines = EngineLines(NecModel("dipole_free_space"));
  const int first = DirectionLine(lines, "0.00", "0.00");
  const int last = DirectionLine(lines, "180.00", "360.00");
  // Phi 360 given: its own value stands for azimuth 360, not phi 0's.
  std::string& phi360 = lines[static_cast<std::size_t>(last - 1)];
  phi360.replace(phi360.find("2.16"), 4, "1.23");
  const std::string expected = ExpectedResultBytes(EznecTablesOf(Joined(lines)).at(0), '.');
  ASSERT_NE(expected.find("      1.23\r\n"), std::string::npos);

  std::reverse(lines.begin() + first - 1, lines.begin() + last);
  Outcome outcome = ReadOutput(lines);
  ASSERT_TRUE(std::holds_alternative<std::vector<NecPattern>>(outcome))
      << std::get<NecRefusal>(outcome).message;
  EXPECT_EQ(
      FirstDifference(ResultOf(std::get<std::vector<NecPattern>>(outcome).at(0), '.'), expected),
      "");
}

TEST_F(NecOutputTest, BrokenOutputsAreRefusedWithTheLineToBlameAndNothingIsWritten) {
  const std::vector<std::string> freeSpace = EngineLines(NecModel("dipole_free_space"));
  const std::vector<std::string> overGround = EngineLines(NecModel("dipole_over_ground"));
  const int freeHeading = LineHolding(freeSpace, "RADIATION PATTERNS");
  const int groundHeading = LineHolding(overGround, "RADIATION PATTERNS");

  struct Case {
    std::string what;
    std::vector<std::string> lines;
    int status;
    std::string message;  // after "orvane-convert: OUTPUT: "
    bool outDir = false;
  };
  std::vector<Case> cases;
  {
    // The last ten directions, theta 171 to 180 of phi 360, cut off.
    std::vector<std::string> lines = freeSpace;
    const int cut = DirectionLine(lines, "171.00", "360.00");
    lines.erase(lines.begin() + cut - 1, lines.begin() + cut + 9);
    cases.push_back({"a section cut short", lines, kTableWrongFormat,
                     "line " + Numbered(freeHeading) + ": the radiation pattern of lines " +
                         Numbered(freeHeading) + " to " + Numbered(cut - 1) +
                         " lacks the direction theta 171, phi 360"});
  }
  {
    std::vector<std::string> lines = freeSpace;
    const int given = DirectionLine(lines, "4.00", "0.00");
    lines[static_cast<std::size_t>(given)] = lines[static_cast<std::size_t>(given - 1)];
    cases.push_back({"a direction given twice", lines, kTableWrongFormat,
                     "line " + Numbered(given + 1) +
                         ": the direction theta 4, phi 0 is given twice (first on line " +
                         Numbered(given) + ")"});
  }
  {
    std::vector<std::string> lines = overGround;
    const int moved = DirectionLine(lines, "90.00", "7.00");
    std::string& line = lines[static_cast<std::size_t>(moved - 1)];
    line.replace(line.find("90.00"), 5, "91.00");
    cases.push_back({"a direction below the horizon over ground", lines, kTableWrongFormat,
                     "line " + Numbered(moved) +
                         ": the direction theta 91, phi 7 lies outside the whole degrees of theta "
                         "0 to 90 and phi 0 to 360 of a pattern over ground"});
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 181 181 1000 0 0 1 1\n"));
    const int heading = LineHolding(lines, "RADIATION PATTERNS");
    cases.push_back({"a pattern of phi 0 to 180 only", lines, kTableWrongFormat,
                     "line " + Numbered(heading) + ": the radiation pattern of lines " +
                         Numbered(heading) + " to " + Numbered(heading + 4 + 181 * 181) +
                         " lacks the direction theta 0, phi 181"});
  }
  {
    const auto lines = EngineLines(NecModel("two_degree"));
    cases.push_back({"a pattern in 2-degree steps", lines, kTableNotOneDegree,
                     "line " + Numbered(LineHolding(lines, "RADIATION PATTERNS")) +
                         ": the radiation pattern is not in 1-degree steps (theta step 2, phi "
                         "step 2 deg. found)"});
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 361 1 1000 0 0 0.5 0\n"));
    cases.push_back({"a single azimuth in half-degree steps", lines, kTableNotOneDegree,
                     "line " + Numbered(LineHolding(lines, "RADIATION PATTERNS")) +
                         ": the radiation pattern is not in 1-degree steps (theta step 0.5 deg. "
                         "found)"});
  }
  {
    // A complete pattern first, then one in 2-degree steps: nothing is given.
    const auto lines = EngineLines(
        Variant("dipole_over_ground", "RP 0 91 361 1000 0 0 1 1\nRP 0 46 181 1000 0 0 2 2\n"));
    const int second = LineHolding(lines, "RADIATION PATTERNS", groundHeading + 1);
    cases.push_back({"a complete pattern, then a broken one", lines, kTableNotOneDegree,
                     "line " + Numbered(second) +
                         ": the radiation pattern is not in 1-degree steps (theta step 2, phi "
                         "step 2 deg. found)",
                     true});
  }
  cases.push_back(
      {"an output with no pattern at all", EngineLines(Variant("dipole_free_space", "XQ\n")),
       kTableWrongFormat,
       "the NEC-2 output holds no radiation pattern (no RADIATION PATTERNS section with a THETA "
       "PHI ... TOTAL column header)"});

  cases.push_back({"a sweep given with a single RESULT", EngineLines(NecModel("sweep_over_ground")),
                   kUsageError, "gives 4 results; use --out-dir to write them"});

  const std::filesystem::path output = dir_ / "model.out";
  const std::filesystem::path result = dir_ / "model.txt";
  const std::filesystem::path folder = dir_ / "results";
  std::filesystem::create_directory(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(output, Joined(c.lines));
    const Conversion run = c.outDir ? Convert({"-m", "dot", "--out-dir", folder, output})
                                    : Convert({"-m", "dot", output, result});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "orvane-convert: " + output.string() + ": " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(result));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

TEST(NecOutputReader, FarFieldTablesAndOtherTextAreNoEngineOutput) {
  const std::vector<std::vector<std::string>> inputs = {
      testing::TableLines({}),
      testing::TableLines({.layout = testing::TableLayout::kFournec2, .mark = ','}),
      {"# Network services, Internet style", "tcpmux          1/tcp", "echo            7/tcp"},
      {"RADIATION PATTERNS", "", "THETA PHI GAIN", "DEGREES", "    0.00      0.00     -0.00"},
  };
  for (const auto& lines : inputs) {
    NecOutputReader reader;
    for (const std::string& line : lines) reader.AddLine(line);
    EXPECT_FALSE(reader.IsNecOutput()) << lines.front();
  }
}

TEST(FrequencyHeadingMhz, GivesTheShortestDecimal) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"                                FREQUENCY : 1.4100E+01 MHz", "14.1"},
      {"FREQUENCY : 1.4000E+01 MHz", "14"},
      {"FREQUENCY : 7.0500E+00 MHz", "7.05"},
      {"FREQUENCY : 1.2345E+02 MHz", "123.45"},
      {"FREQUENCY : 1.0000E+03 MHz", "1000"},
      {"FREQUENCY : 2.5000E-01 MHz", "0.25"},
      {"FREQUENCY : 5.0000E-03 MHz", "0.005"},
      {"FREQUENCY : 1.4100E+01 Mtr", std::nullopt},
      {"FREQUENCY : 14.1 MHz", std::nullopt},
      {"FREQUENCY : 1.41E+0x MHz", std::nullopt},
      {"WAVELENGTH: 2.1262E+01 Mtr", std::nullopt},
  };
  for (const auto& [line, mhz] : cases) EXPECT_EQ(FrequencyHeadingMhz(line), mhz) << line;
}

}  // namespace
}  // namespace orvane

// The reader of a NEC-2 engine's output, fed with what Debian's nec2c really prints for the
// models of the test data: each pattern must give exactly the values that converting an EZNEC
// table of the same pattern, built independently, gives; broken outputs are refused with the
// step, direction and line to blame.

#include "app/nec_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/conversion_core.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/result_diff.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ExpectedResultBytes;
using testing::EznecTablesOf;
using testing::FirstDifference;
using testing::NecModel;
using testing::ReadFile;
using testing::RunNec2c;
using testing::SplitLines;
using testing::WriteFile;

using Outcome = std::variant<std::vector<NecPattern>, NecRefusal>;

// Feeds every line, in order, to a fresh reader and returns what Finish gives: either the patterns
// found or the refusal.
Outcome ReadOutput(const std::vector<std::string>& lines) {
  NecOutputReader reader;
  for (const std::string& line : lines) reader.AddLine(line);
  return reader.Finish();
}

// The mark is set on the values the pattern points at just before the bytes are taken, so a loop
// over both marks can reuse one pattern.
std::string ResultOf(const NecPattern& pattern, char mark) {
  SetDecimalMark(*pattern.values, mark);
  return ResultBytes(*pattern.values);
}

// Each line is followed by "\n", the form SplitLines splits back, so EznecTablesOf reads exactly
// the lines the reader is given.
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
    // A comma goes before each digit that has a multiple of three digits after it. For "65458"
    // that is only before the "4"; a number of up to three digits gets no comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Line number (from 1) of the first line holding `text`.
int LineHolding(const std::vector<std::string>& lines, std::string_view text, int from = 1) {
  // Both from and the result count from 1, and the search includes line from itself; a text that
  // no line holds throws.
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
    // The first two words are compared as text, so theta and phi must be written exactly as the
    // engine prints them ("4" does not match "4.00"); the first matching line wins.
    if (std::sscanf(lines[i].c_str(), "%31s %31s", thetaText, phiText) == 2 && thetaText == theta &&
        phiText == phi) {
      return static_cast<int>(i) + 1;
    }
  }
  throw std::runtime_error("no direction line for theta " + theta + ", phi " + phi);
}

class NecOutputTest : public ::testing::Test {
 protected:
  std::vector<std::string> EngineLines(const std::filesystem::path& model) {
    // The output is written into this test's folder and named after the model's stem.
    return SplitLines(RunNec2c(model, dir_ / (model.stem().string() + ".out")));
  }
  // A model of the test data with its RP cards replaced.
  std::filesystem::path Variant(std::string_view name, const std::string& rpCards) {
    std::string model;
    for (const std::string& line : SplitLines(ReadFile(NecModel(name)))) {
      if (line.starts_with("RP ")) continue;
      if (line == "EN") model += rpCards;
      model += line + '\n';
    }
    const std::filesystem::path path = dir_ / (std::string(name) + "_variant.nec");
    WriteFile(path, model);
    return path;
  }

  // Each test gets its own folder for variant models and engine outputs, removed when the test
  // ends.
  testing::TempDir dir_;
};

TEST_F(NecOutputTest, EachPatternGivesTheResultOfAnEznecTableOfTheSamePattern) {
  struct Case {
    std::string what;
    std::filesystem::path model;
    // One expected frequency per pattern, in output order; their count is also the number of
    // patterns and tables the case must give.
    std::vector<std::optional<std::string>> frequencies;
  };
  const std::vector<Case> cases = {
      {"free space, phi 0 to 360", NecModel("dipole_free_space"), {"14.1"}},
      {"over ground, theta 0 to 90 and phi 0 to 359", NecModel("dipole_over_ground"), {"14.1"}},
      {"a sweep of three frequencies and a second pattern at the last",
       NecModel("sweep_over_ground"),
       {"7", "10.55", "14.1", "14.1"}},
      {"major and minor axis gains at a given range, with two more heading lines",
       Variant("dipole_free_space", "RP 0 181 361 0000 0 0 1 1 10000\n"),
       {"14.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = EngineLines(c.model);
    // The expected tables are built from the same lines the reader gets, but through the harness's
    // own sscanf parsing.
    const std::vector<std::vector<std::string>> tables = EznecTablesOf(Joined(lines));
    Outcome outcome = ReadOutput(lines);
    ASSERT_TRUE(std::holds_alternative<std::vector<NecPattern>>(outcome))
        << std::get<NecRefusal>(outcome).message;
    const auto& patterns = std::get<std::vector<NecPattern>>(outcome);
    ASSERT_EQ(patterns.size(), c.frequencies.size());
    ASSERT_EQ(tables.size(), c.frequencies.size());
    int searchFrom = 1;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      EXPECT_EQ(patterns[i].frequencyMhz, c.frequencies[i]);
      // The i-th pattern's heading must be the i-th line holding RADIATION PATTERNS; searchFrom++
      // starts each search one line past the last heading found.
      searchFrom = LineHolding(lines, "RADIATION PATTERNS", searchFrom);
      EXPECT_EQ(patterns[i].headingLine, searchFrom++);
      for (const char mark : {',', '.'}) {
        EXPECT_EQ(
            FirstDifference(ResultOf(patterns[i], mark), ExpectedResultBytes(tables[i], mark)), "")
            << "pattern " << i + 1 << ", mark " << mark;
      }
    }
  }
}

TEST_F(NecOutputTest, DirectionsAreKeyedByThetaAndPhiWhateverTheirOrder) {
  std::vector<std::string> lines = EngineLines(NecModel("dipole_free_space"));
  const int first = DirectionLine(lines, "0.00", "0.00");
  const int last = DirectionLine(lines, "180.00", "360.00");
  // Phi 360 given: its own value stands for azimuth 360, not phi 0's.
  std::string& phi360 = lines[static_cast<std::size_t>(last - 1)];
  // This changes the first "2.16" on the line of theta 180, phi 360, so that azimuth 360 differs
  // from phi 0's value and any mix-up of the two would show.
  phi360.replace(phi360.find("2.16"), 4, "1.23");
  const std::string expected = ExpectedResultBytes(EznecTablesOf(Joined(lines)).at(0), '.');
  // This confirms the changed gain reached the expected result; otherwise the comparison below
  // could not tell phi 360 from phi 0.
  ASSERT_NE(expected.find("      1.23\r\n"), std::string::npos);

  // This reverses lines first to last inclusive, the run from theta 0, phi 0 to theta 180, phi
  // 360, and leaves every other line in place.
  std::reverse(lines.begin() + first - 1, lines.begin() + last);
  Outcome outcome = ReadOutput(lines);
  ASSERT_TRUE(std::holds_alternative<std::vector<NecPattern>>(outcome))
      << std::get<NecRefusal>(outcome).message;
  EXPECT_EQ(
      FirstDifference(ResultOf(std::get<std::vector<NecPattern>>(outcome).at(0), '.'), expected),
      "");
}

TEST_F(NecOutputTest, BrokenOutputsAreRefusedWithTheLineToBlame) {
  using Kind = NecRefusal::Kind;
  const std::vector<std::string> freeSpace = EngineLines(NecModel("dipole_free_space"));
  const std::vector<std::string> overGround = EngineLines(NecModel("dipole_over_ground"));
  const int freeHeading = LineHolding(freeSpace, "RADIATION PATTERNS");
  const int groundHeading = LineHolding(overGround, "RADIATION PATTERNS");

  struct Case {
    std::string what;
    std::vector<std::string> lines;
    Kind kind;
    std::string message;
  };
  std::vector<Case> cases;
  {
    // The last ten directions, theta 171 to 180 of phi 360, cut off.
    std::vector<std::string> lines = freeSpace;
    const int cut = DirectionLine(lines, "171.00", "360.00");
    // This removes the ten lines cut to cut + 9, so the section then ends at line cut - 1, which
    // is the last line the message names.
    lines.erase(lines.begin() + cut - 1, lines.begin() + cut + 9);
    cases.push_back({"a section cut short", lines, Kind::kIncomplete,
                     "line " + Numbered(freeHeading) + ": the radiation pattern of lines " +
                         Numbered(freeHeading) + " to " + Numbered(cut - 1) +
                         " lacks the direction theta 171, phi 360"});
  }
  {
    std::vector<std::string> lines = freeSpace;
    const int given = DirectionLine(lines, "4.00", "0.00");
    // Line given + 1, the one after theta 4, phi 0, becomes a copy of line given, so the copy is
    // blamed and the original is named as the first.
    lines[static_cast<std::size_t>(given)] = lines[static_cast<std::size_t>(given - 1)];
    cases.push_back({"a direction given twice", lines, Kind::kIncomplete,
                     "line " + Numbered(given + 1) +
                         ": the direction theta 4, phi 0 is given twice (first on line " +
                         Numbered(given) + ")"});
  }
  {
    std::vector<std::string> lines = overGround;
    const int moved = DirectionLine(lines, "90.00", "7.00");
    std::string& line = lines[static_cast<std::size_t>(moved - 1)];
    // Theta 91 lies outside the 0 to 90 that a pattern over ground may hold.
    line.replace(line.find("90.00"), 5, "91.00");
    cases.push_back({"a direction below the horizon over ground", lines, Kind::kIncomplete,
                     "line " + Numbered(moved) +
                         ": the direction theta 91, phi 7 lies outside the whole degrees of theta "
                         "0 to 90 and phi 0 to 360 of a pattern over ground"});
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 181 181 1000 0 0 1 1\n"));
    const int heading = LineHolding(lines, "RADIATION PATTERNS");
    // The section spans the heading, four more lines and the 181 × 181 = 32,761 direction lines of
    // phi 0 to 180, so it ends at heading + 4 + 32,761.
    cases.push_back({"a pattern of phi 0 to 180 only", lines, Kind::kIncomplete,
                     "line " + Numbered(heading) + ": the radiation pattern of lines " +
                         Numbered(heading) + " to " + Numbered(heading + 4 + 181 * 181) +
                         " lacks the direction theta 0, phi 181"});
  }
  {
    const auto lines = EngineLines(NecModel("two_degree"));
    cases.push_back({"a pattern in 2-degree steps", lines, Kind::kNotOneDegree,
                     "line " + Numbered(LineHolding(lines, "RADIATION PATTERNS")) +
                         ": the radiation pattern is not in 1-degree steps (theta step 2, phi "
                         "step 2 deg. found)"});
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 361 1 1000 0 0 0.5 0\n"));
    // The expected message names only a theta step, since the pattern has a single phi.
    cases.push_back({"a single azimuth in half-degree steps", lines, Kind::kNotOneDegree,
                     "line " + Numbered(LineHolding(lines, "RADIATION PATTERNS")) +
                         ": the radiation pattern is not in 1-degree steps (theta step 0.5 deg. "
                         "found)"});
  }
  {
    // A complete pattern first, then one in 2-degree steps: nothing is given.
    const auto lines = EngineLines(
        Variant("dipole_over_ground", "RP 0 91 361 1000 0 0 1 1\nRP 0 46 181 1000 0 0 2 2\n"));
    // The search starts one line past the unaltered output's heading, to skip the first pattern's
    // heading. Only the second section is blamed, yet the whole output is refused.
    const int second = LineHolding(lines, "RADIATION PATTERNS", groundHeading + 1);
    cases.push_back({"a complete pattern, then a broken one", lines, Kind::kNotOneDegree,
                     "line " + Numbered(second) +
                         ": the radiation pattern is not in 1-degree steps (theta step 2, phi "
                         "step 2 deg. found)"});
  }
  // An XQ card alone replaces the RP cards, so the engine prints no pattern, and the message names
  // no line.
  cases.push_back(
      {"an output with no pattern at all", EngineLines(Variant("dipole_free_space", "XQ\n")),
       Kind::kIncomplete,
       "the NEC-2 output holds no radiation pattern (no RADIATION PATTERNS section with a THETA "
       "PHI ... TOTAL column header)"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NecOutputReader reader;
    for (const std::string& line : c.lines) reader.AddLine(line);
    // Every broken output is still recognised as engine output; only Finish refuses it.
    EXPECT_TRUE(reader.IsNecOutput());
    Outcome outcome = reader.Finish();
    ASSERT_TRUE(std::holds_alternative<NecRefusal>(outcome));
    EXPECT_EQ(std::get<NecRefusal>(outcome).kind, c.kind);
    EXPECT_EQ(std::get<NecRefusal>(outcome).message, c.message);
  }
}

TEST(NecOutputReader, FarFieldTablesAndOtherTextAreNoEngineOutput) {
  const std::vector<std::vector<std::string>> inputs = {
      testing::TableLines({}),
      testing::TableLines({.layout = testing::TableLayout::kFournec2, .mark = ','}),
      {"# Network services, Internet style", "tcpmux          1/tcp", "echo            7/tcp"},
      {"RADIATION PATTERNS", "", "THETA PHI GAIN", "DEGREES", "    0.00      0.00     -0.00"},
  };
  // Neither far-field tables, unrelated text, nor a few lines holding the headings' words count as
  // engine output.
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
  // Only a mantissa-and-exponent number followed by MHz gives a value, written as its shortest
  // decimal. Another unit, a plain decimal, a broken exponent or a wavelength line gives nullopt.
  for (const auto& [line, mhz] : cases) EXPECT_EQ(FrequencyHeadingMhz(line), mhz) << line;
}

}  // namespace
}  // namespace orvane

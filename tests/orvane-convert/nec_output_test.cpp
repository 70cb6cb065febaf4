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
#include "conversion/result_text.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/expected_summary.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/result_diff.h"
#include "tests/harness/temp_dir.h"
#include "tests/orvane-convert/in_process_convert.h"

namespace orvane {
namespace {

using testing::Conversion;
using testing::Convert;
using testing::ExpectedResultBytes;
using testing::ExpectedSummary;
using testing::EznecTablesOf;
using testing::FirstDifference;
using testing::FolderEntries;
using testing::NecModel;
using testing::ReadFile;
using testing::RunNec2c;
using testing::SplitLines;
using testing::WriteFile;

// Every section of an output, as the reader hands them over.
std::vector<NecSection> ReadOutput(const std::vector<std::string>& lines) {
  // Feeds the reader one line at a time and collects sections in the order the reader completes
  // them. The result can hold both converted patterns and refused ones, each carrying its refusal.
  NecOutputReader reader;
  std::vector<NecSection> sections;
  for (const std::string& line : lines) {
    // A single line can complete one or more sections, so the queue is drained after every line
    // rather than once at the end.
    reader.AddLine(line);
    while (auto section = reader.TakeSection()) sections.push_back(std::move(*section));
  }
  // Finish closes a section that is still open when the lines run out. Without it, a pattern that
  // ends with the output would never be handed over, and the drain below would find nothing.
  reader.Finish();
  while (auto section = reader.TakeSection()) sections.push_back(std::move(*section));
  return sections;
}

// Renders the section's values as result text with the given decimal mark. `values` is
// dereferenced, so call this only for a section the reader accepted; callers assert there is no
// refusal first.
std::string ResultOf(const NecSection& pattern, char mark) {
  return std::string(ResultTextOf(*pattern.values, mark).view());
}

// Each line gets its own '\n', the last one included, so the text ends with a newline. These texts
// are written as engine outputs and passed to EznecTablesOf.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// "65458" as "65,458", as the messages give line numbers.
std::string Numbered(int number) {
  // Trace for 65458: there are five digits, and at i = 2 the value (5 - 2) % 3 is 0, so a comma
  // goes before the '4', giving "65,458". The i > 0 test keeps "123" from starting with a comma.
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
  // `from` counts from 1, so the scan starts at index from - 1. Passing a previous hit plus one
  // finds the next line that holds the text.
  for (auto i = static_cast<std::size_t>(from - 1); i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  }
  // Throws instead of returning a sentinel, so a changed engine output fails the test loudly
  // instead of giving a wrong line number.
  throw std::runtime_error("no line holds " + std::string(text));
}

// Line number of the direction line of (theta, phi) as the engine prints them, e.g. "4.00".
int DirectionLine(const std::vector<std::string>& lines, const std::string& theta,
                  const std::string& phi) {
  // Matches the first two blank-separated words as text, so the angles must be spelled as the
  // engine prints them, e.g. "4.00". The first line that matches wins.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char thetaText[32] = "";
    char phiText[32] = "";
    // %31s leaves room for the terminator in the 32-byte buffers. Lines with fewer than two words
    // give a count below 2 and are skipped.
    if (std::sscanf(lines[i].c_str(), "%31s %31s", thetaText, phiText) == 2 && thetaText == theta &&
        phiText == phi) {
      return static_cast<int>(i) + 1;
    }
  }
  throw std::runtime_error("no direction line for theta " + theta + ", phi " + phi);
}

// Each test gets a fresh temporary folder in dir_. Engine outputs and model variants are written
// there.
class NecOutputTest : public ::testing::Test {
 protected:
  std::vector<std::string> EngineLines(const std::filesystem::path& model) {
    // Runs nec2c on the model and splits the text it returns into lines. The output file is named
    // after the model's stem with ".out" and is kept in dir_.
    return SplitLines(RunNec2c(model, dir_ / (model.stem().string() + ".out")));
  }
  std::filesystem::path Variant(std::string_view name, std::string_view rpCards) {
    // A model built from `name` with the given RP card text in place of its own. It is written
    // into the temporary folder.
    return testing::NecModelVariant(name, rpCards, dir_.path());
  }

  testing::TempDir dir_;
};

// Each engine output is converted twice: once from the EZNEC tables taken from it, and once
// directly. The two results must be byte-identical, and each must match bytes built independently
// from its table.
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
      {"a sweep whose steps the frequency headings print alike",
       NecModel("fine_sweep"),
       "fine.out",
       '.',
       {"fine-144MHz.txt", "fine-144.001MHz.txt", "fine-144.002MHz.txt"}},
      {"phi 1 to 360, phi 0 taken from phi 360",
       Variant("dipole_free_space", "RP 0 181 360 1000 0 1 1 1\n"),
       "phi.out",
       ',',
       {"phi-14.1MHz.txt"}},
      {"major and minor axis gains at a given range, two more lines before the column header",
       Variant("dipole_free_space", "RP 0 181 361 0000 0 0 1 1 10000\n"),
       "range.out",
       '.',
       {"range-14.1MHz.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's folder is named after the output's name up to its first dot, so "free.ff" gives
    // "free". With no dot, find gives npos and substr keeps the whole name, so "ground" stays
    // "ground".
    const std::filesystem::path folder = dir_ / c.output.substr(0, c.output.find('.'));
    for (const char* sub : {"tables", "from-tables", "from-output"}) {
      std::filesystem::create_directories(folder / sub);
    }
    const std::filesystem::path output = folder / c.output;
    // There is one EZNEC table per pattern. The count must equal the expected results, or the
    // loops below would index c.results out of range; ASSERT stops the case before that happens.
    const std::vector<std::vector<std::string>> tables = EznecTablesOf(RunNec2c(c.model, output));
    ASSERT_EQ(tables.size(), c.results.size());
    // A mark of '.' gives "dot" and any other mark gives "comma". The same choice is made for the
    // direct run below.
    std::vector<std::string> tableArgs = {"-m", c.mark == '.' ? "dot" : "comma", "--out-dir",
                                          folder / "from-tables"};
    std::string summary;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // Tables named so that their results have the names expected of the output's.
      tableArgs.push_back(folder / "tables" /
                          (c.results[i].substr(0, c.results[i].size() - 4) + ".ff"));
      WriteFile(tableArgs.back(), testing::JoinLines(tables[i], testing::LineEnd::kCrLf));
      // The expected summary lines pile up in output order. Each names its result under
      // from-output, because that is the run that prints the summary.
      summary += ExpectedSummary(folder / "from-output" / c.results[i], tables[i], c.mark);
    }

    const Conversion fromTables = Convert(tableArgs);
    // ASSERT rather than EXPECT, because the comparisons below read the files this run writes.
    ASSERT_EQ(fromTables.status, kAllConverted) << fromTables.err;
    const Conversion fromOutput = Convert({"--summary", "-m", c.mark == '.' ? "dot" : "comma",
                                           "--out-dir", folder / "from-output", output});
    EXPECT_EQ(fromOutput.status, kAllConverted);
    EXPECT_EQ(fromOutput.err, "");
    EXPECT_EQ(fromOutput.out, summary);
    // The folder must hold exactly the expected results and nothing else. The expected names are
    // sorted so the comparison does not depend on the order in which patterns come out.
    std::vector<std::string> sorted = c.results;
    std::ranges::sort(sorted);
    EXPECT_EQ(FolderEntries(folder / "from-output"), sorted);
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string fromTable = ReadFile(folder / "from-tables" / c.results[i]);
      // An empty FirstDifference means identical bytes. The first check ties the direct route to
      // the table route; the second ties the table route to the independent expectation.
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
  // With a single RESULT path, the one pattern goes to that exact file instead of a name derived
  // from its frequency.
  const Conversion run = Convert({"--summary", "--mark=comma", output, result});
  EXPECT_EQ(run.status, kAllConverted) << run.err;
  EXPECT_EQ(FirstDifference(ReadFile(result), ExpectedResultBytes(table, ',')), "");
  // The engine prints this model's largest TOTAL, 7.10 dBi, at theta 60 and 61 of several
  // azimuths; the first in result order is azimuth 0, theta 60.
  EXPECT_EQ(run.out, result.string() + "\t7,10\t0\t30\n");
  // The summary's angle fields are azimuth 0 and then 30, which is 90 minus theta 60.
  EXPECT_EQ(run.out, ExpectedSummary(result, table, ','));

  // Standard output as RESULT holds the result; the summary goes to standard error.
  const Conversion toOutput = Convert({"--summary", "--mark=comma", output, "-"});
  EXPECT_EQ(toOutput.status, kAllConverted);
  EXPECT_EQ(FirstDifference(toOutput.out, ReadFile(result)), "");
  EXPECT_EQ(toOutput.err, "-\t7,10\t0\t30\n");
}

TEST_F(NecOutputTest, DirectionsAreKeyedByThetaAndPhiWhateverTheirOrder) {
  std::vector<std::string> lines = EngineLines(NecModel("dipole_free_space"));
  // These are the pattern's first and last direction lines as the engine prints them, from theta
  // 0, phi 0 to theta 180, phi 360.
  const int first = DirectionLine(lines, "0.00", "0.00");
  const int last = DirectionLine(lines, "180.00", "360.00");
  // Phi 360 given: its own value stands for azimuth 360, not phi 0's.
  std::string& phi360 = lines[static_cast<std::size_t>(last - 1)];
  // Gives the phi-360 line a TOTAL no other direction shares. The expected bytes are built from
  // the edited lines, and the ASSERT confirms 1.23 shows up as a row, so the result must use phi
  // 360's own value.
  phi360.replace(phi360.find("2.16"), 4, "1.23");
  const std::string expected = ExpectedResultBytes(EznecTablesOf(Joined(lines)).at(0), '.');
  ASSERT_NE(expected.find("      1.23\r\n"), std::string::npos);

  // Reverses the lines from first - 1 up to and including index last - 1, the whole direction
  // block. The reader must place each direction by its angles, not by its position.
  std::reverse(lines.begin() + first - 1, lines.begin() + last);
  const std::vector<NecSection> sections = ReadOutput(lines);
  ASSERT_EQ(sections.size(), 1u);
  // The streamed message is evaluated only when the assertion fails, which is exactly when refusal
  // is set.
  ASSERT_FALSE(sections[0].refusal) << sections[0].refusal->message;
  EXPECT_EQ(FirstDifference(ResultOf(sections[0], '.'), expected), "");
}

TEST_F(NecOutputTest, PhiOneTo360GivesTheSameResultAsPhiZeroTo360) {
  const std::filesystem::path whole = dir_ / "whole.out";
  const std::filesystem::path fromOne = dir_ / "from-one.out";
  RunNec2c(NecModel("dipole_free_space"), whole);
  RunNec2c(Variant("dipole_free_space", "RP 0 181 360 1000 0 1 1 1\n"), fromOne);
  // In the phi 1 to 360 run, the fifth line after the heading is theta 0, phi 1. This shows phi 0
  // is truly absent and the converter must take it from phi 360.
  ASSERT_EQ(LineHolding(SplitLines(ReadFile(fromOne)), "    0.00      1.00 "),
            LineHolding(SplitLines(ReadFile(fromOne)), "RADIATION PATTERNS") + 5);
  for (const auto& output : {whole, fromOne}) {
    // Each output is converted to its stem plus ".txt" in dir_, and the two results are compared
    // byte for byte below.
    const Conversion run = Convert({"-m", "comma", output, dir_ / (output.stem().string() + ".txt")});
    EXPECT_EQ(run.status, kAllConverted) << run.err;
  }
  EXPECT_EQ(FirstDifference(ReadFile(dir_ / "from-one.txt"), ReadFile(dir_ / "whole.txt")), "");
}

// Replaces the text of line k (from 1) by its first characters up to `keep` characters into its
// field-th blank-separated field (from 0), and drops every line after it: an output cut there.
std::vector<std::string> CutInsideField(std::vector<std::string> lines, int k, int field,
                                        std::size_t keep) {
  // Walks to the start of field `field`: it skips blanks to find the start of a field, and skips
  // to the next blank to pass over it. Trace: for "  a  bb  ccc" with field 2 and keep 2, field 2
  // starts at index 9, and erasing from 11 leaves "  a  bb  cc".
  std::string& line = lines.at(static_cast<std::size_t>(k - 1));
  std::size_t at = 0;
  for (int f = 0; f <= field; ++f) {
    at = line.find_first_not_of(' ', at);
    if (f < field) at = line.find(' ', at);
  }
  line.erase(at + keep);
  lines.resize(static_cast<std::size_t>(k));
  return lines;
}

std::vector<std::string> FirstLines(const std::vector<std::string>& lines, int count) {
  // Keeps the first `count` lines; count must not exceed the number of lines.
  return {lines.begin(), lines.begin() + count};
}

TEST_F(NecOutputTest, EachSectionIsTakenOnItsOwnAndTheWholeSpheresBesideTheOthersAreWritten) {
  const std::vector<std::string> freeSpace = EngineLines(NecModel("dipole_free_space"));
  const std::vector<std::string> twoFrequencies = EngineLines(NecModel("two_frequencies"));
  const std::vector<std::string> overGround = EngineLines(NecModel("dipole_over_ground"));
  const int freeHeading = LineHolding(freeSpace, "RADIATION PATTERNS");
  // The search starts at the 14.2 MHz frequency line, so it finds the second pattern's heading
  // instead of the first.
  const int secondHeading =
      LineHolding(twoFrequencies, "RADIATION PATTERNS", LineHolding(twoFrequencies, "1.4200E+01"));
  const std::string at141 = ": the radiation pattern at 14.1 MHz is not converted: ";
  // The refusal of a pattern that is no whole sphere in 1-degree steps quotes the card for one.
  const std::string card =
      "; a whole sphere in 1-degree steps takes the card RP 0 181 361 1000 0 0 1 1";
  const auto heading = [](int line) { return "line " + Numbered(line); };
  const std::string notWhole =
      "not a whole sphere (theta 0 to 180, phi 0 to 359, 0 to 360 or 1 to 360)" + card;

  struct Case {
    std::string what;
    std::vector<std::string> lines;
    // The output's sections read whole (before any cut), in order: the results' expected tables.
    std::vector<std::vector<std::string>> tables;
    bool outDir;
    int status;
    std::vector<std::string> messages;  // each after "orvane-convert: OUTPUT: "
    std::vector<std::pair<std::string, std::size_t>> results;  // name, section of `tables`
  };
  std::vector<Case> cases;
  const auto freeTables = EznecTablesOf(Joined(freeSpace));
  const auto twoTables = EznecTablesOf(Joined(twoFrequencies));

  {
    const int last = DirectionLine(freeSpace, "180.00", "360.00");
    // Field 4 cut to 3 characters still counts as a field, so the line has 5 columns. Nothing is
    // written for the sphere.
    cases.push_back({"cut inside the TOTAL of the last direction", CutInsideField(freeSpace, last, 4, 3),
                     freeTables, false, kTableWrongFormat,
                     {heading(freeHeading) + at141 + "line " + Numbered(last) +
                      " has 5 of the 12 columns of a direction line"},
                     {}});
  }
  {
    const int line = DirectionLine(freeSpace, "180.00", "359.00");
    // Even with --out-dir, a refused pattern writes no file. This holds when the cut falls before
    // the phi-360 line too.
    cases.push_back({"cut inside the TOTAL of theta 180, phi 359, before phi 360",
                     CutInsideField(freeSpace, line, 4, 1), freeTables, true, kTableWrongFormat,
                     {heading(freeHeading) + at141 + "line " + Numbered(line) +
                      " has 5 of the 12 columns of a direction line"},
                     {}});
  }
  {
    const int last = DirectionLine(freeSpace, "180.00", "360.00");
    // Cutting the last column to 4 characters keeps all 12 columns. The refusal then comes from
    // the value's form, which is quoted in the message.
    cases.push_back({"cut inside the last column of the last direction",
                     CutInsideField(freeSpace, last, 11, 4), freeTables, false, kTableWrongFormat,
                     {heading(freeHeading) + at141 + "line " + Numbered(last) +
                      ": the E(PHI) PHASE \"-119\" is not a number with 2 decimals as the engine "
                      "prints it"},
                     {}});
  }
  // The first pattern converts and is named after its frequency. The second is refused with the
  // line of its own heading, because no direction follows it.
  cases.push_back({"cut right after the second heading", FirstLines(twoFrequencies, secondHeading),
                   twoTables, true, kTableWrongFormat,
                   {heading(secondHeading) +
                    ": the radiation pattern at 14.2 MHz is not converted: the output ends before "
                    "its first direction"},
                   {{"model-14.1MHz.txt", 0}}});
  // Cuts field 2 of the column header, three lines after the heading. With one RESULT the first
  // pattern still goes to model.txt, and the status still reports the refusal.
  cases.push_back({"cut inside the column header of the second pattern, one RESULT",
                   CutInsideField(twoFrequencies, secondHeading + 3, 2, 2), twoTables, false,
                   kTableWrongFormat,
                   {heading(secondHeading) +
                    ": the radiation pattern at 14.2 MHz is not converted: the output ends before "
                    "its first direction"},
                   {{"model.txt", 0}}});
  {
    const int line = DirectionLine(freeSpace, "90.00", "180.00");
    // Here the output ends cleanly at a line end inside the pattern. The message names the last
    // line read instead of a malformed line.
    cases.push_back({"cut mid-pattern at a line end", FirstLines(freeSpace, line), freeTables,
                     true, kTableWrongFormat,
                     {heading(freeHeading) + at141 + "the output ends inside it, after line " +
                      Numbered(line)},
                     {}});
  }
  {
    std::vector<std::string> lines = freeSpace;
    const int line = DirectionLine(lines, "7.00", "0.00");
    std::string& text = lines[static_cast<std::size_t>(line - 1)];
    // Replaces the 25 characters of the three gains with engine-style "-nan". The message names
    // the first gain column, VERTC.
    text.replace(text.find("-999.99     2.16     2.16"), 25, "   -nan     -nan     -nan");
    cases.push_back({"gains the engine could not compute", lines, freeTables, false,
                     kTableWrongFormat,
                     {heading(freeHeading) + at141 + "line " + Numbered(line) +
                      ": the VERTC gain \"-nan\" is not a number"},
                     {}});
  }
  {
    std::vector<std::string> lines = freeSpace;
    const int given = DirectionLine(lines, "4.00", "0.00");
    // Index `given` is line given + 1, so the duplicate lands right after the original. The error
    // names both lines.
    lines[static_cast<std::size_t>(given)] = lines[static_cast<std::size_t>(given - 1)];
    cases.push_back({"a direction given twice", lines, freeTables, false, kTableWrongFormat,
                     {heading(freeHeading) + at141 + "line " + Numbered(given + 1) +
                      ": the direction theta 4, phi 0 is given twice (first on line " +
                      Numbered(given) + ")"},
                     {}});
  }
  {
    std::vector<std::string> lines = overGround;
    const int moved = DirectionLine(lines, "90.00", "7.00");
    std::string& line = lines[static_cast<std::size_t>(moved - 1)];
    // Theta 91 over ground has no place in the half sphere. `tables` is empty because no result is
    // expected.
    line.replace(line.find("90.00"), 5, "91.00");
    cases.push_back({"a direction below the horizon over ground", lines, {}, false,
                     kTableWrongFormat,
                     {heading(LineHolding(lines, "RADIATION PATTERNS")) + at141 + "line " +
                      Numbered(moved) +
                      ": the direction theta 91, phi 7 lies outside the whole degrees of theta 0 "
                      "to 90 and phi 0 to 360 of a pattern over ground"},
                     {}});
  }
  {
    std::vector<std::string> lines = freeSpace;
    const int removed = DirectionLine(lines, "33.00", "200.00");
    // Erasing the line shifts every later line up by one. That is why the last line of the range
    // in the message is looked up in the edited lines.
    lines.erase(lines.begin() + removed - 1);
    cases.push_back({"a direction missing inside the sphere", lines, freeTables, false,
                     kTableWrongFormat,
                     {heading(freeHeading) + at141 + "lines " + Numbered(freeHeading) + " to " +
                      Numbered(DirectionLine(lines, "180.00", "360.00")) +
                      " lack the direction theta 33, phi 200"},
                     {}});
  }
  {
    // An RP card whose pattern the message reports as covering only phi 0 to 180, which makes it
    // not a whole sphere.
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 181 181 1000 0 0 1 1\n"));
    cases.push_back({"phi 0 to 180 only", lines, {}, false, kTableWrongFormat,
                     {heading(LineHolding(lines, "RADIATION PATTERNS")) + at141 +
                      "it covers theta 0 to 180 and phi 0 to 180, " + notWhole},
                     {}});
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", "RP 0 361 1 1000 0 0 0.5 0\n"));
    // A half-degree step gets its own status, kTableNotOneDegree, rather than the wrong-format
    // one.
    cases.push_back({"a single azimuth in half-degree steps", lines, {}, false, kTableNotOneDegree,
                     {heading(LineHolding(lines, "RADIATION PATTERNS")) + at141 +
                      "it is not in 1-degree steps (theta step 0.5 deg. found)" + card},
                     {}});
  }

  // Sections beside a full sphere, in both orders.
  const std::string sphere = "RP 0 181 361 1000 0 0 1 1\n";
  const std::string averageGain = "RP 0 3 3 1002 0 0 1 1\n";
  const std::string elevationCut = "RP 0 181 1 1000 0 0 1 0\n";
  const std::string overview = "RP 0 91 181 1000 0 0 2 2\n";
  const std::string noDirection = "it gives no direction (an average-gain request prints none)";
  const std::string cut = "it covers theta 0 to 180 and phi 0, " + notWhole;
  const std::string twoDegree =
      "it is not in 1-degree steps (theta step 2, phi step 2 deg. found)" + card;
  struct Mixed {
    std::string what;
    std::vector<std::string> cards;
    std::vector<std::string> whyNot;  // per section, "" for the sphere
    bool outDir;
    int status;
  };
  // outDir decides the sphere's result name: "model-14.1MHz.txt" under --out-dir, "model.txt" with
  // one RESULT.
  const std::vector<Mixed> mixed = {
      {"an average-gain test, then a full sphere", {averageGain, sphere}, {noDirection, ""}, true,
       kTableWrongFormat},
      {"a full sphere, then an average-gain test", {sphere, averageGain}, {"", noDirection}, false,
       kTableWrongFormat},
      {"an elevation cut, a full sphere and an average-gain test",
       {elevationCut, sphere, averageGain},
       {cut, "", noDirection},
       false,
       kTableWrongFormat},
      {"a full sphere, then an elevation cut", {sphere, elevationCut}, {"", cut}, true,
       kTableWrongFormat},
      {"a 2-degree overview, then a full sphere", {overview, sphere}, {twoDegree, ""}, false,
       kTableNotOneDegree},
      {"a full sphere, then a 2-degree overview", {sphere, overview}, {"", twoDegree}, true,
       kTableNotOneDegree},
  };
  for (const Mixed& m : mixed) {
    std::string cards;
    for (const std::string& card : m.cards) cards += card;
    const auto lines = EngineLines(Variant("dipole_free_space", cards));
    // The tables come from the whole output. Because results pair a name with a section index k
    // counted over all sections, refused ones included, that index picks the k-th table.
    Case c{m.what, lines, EznecTablesOf(Joined(lines)), m.outDir, m.status, {}, {}};
    int headingLine = 0;
    for (std::size_t k = 0; k < m.whyNot.size(); ++k) {
      // Each search starts just past the previous heading, so message k names the heading of the
      // k-th section.
      headingLine = LineHolding(lines, "RADIATION PATTERNS", headingLine + 1);
      if (m.whyNot[k].empty()) {
        c.results.emplace_back(m.outDir ? "model-14.1MHz.txt" : "model.txt", k);
      } else {
        c.messages.push_back(heading(headingLine) + at141 + m.whyNot[k]);
      }
    }
    cases.push_back(std::move(c));
  }
  {
    const auto lines = EngineLines(Variant("dipole_free_space", sphere + averageGain + sphere));
    // The search starts after the free-space output's heading line to reach the second heading.
    // The over-count message carries no heading because it concerns the whole output.
    cases.push_back({"two full spheres with one RESULT", lines, {}, false, kMixedFailures,
                     {heading(LineHolding(lines, "RADIATION PATTERNS", freeHeading + 1)) + at141 +
                          noDirection,
                      "gives 2 results; use --out-dir to write them"},
                     {}});
  }
  // An XQ card alone gives an output without any pattern. Its message has no heading prefix.
  cases.push_back({"an output with no pattern at all",
                   EngineLines(Variant("dipole_free_space", "XQ\n")),
                   {},
                   true,
                   kTableWrongFormat,
                   {"the NEC-2 output holds no radiation pattern (no RADIATION PATTERNS section "
                    "with a THETA PHI ... TOTAL column header)"},
                   {}});

  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    // Each case has its own folder and an empty "out" folder, so the listings below see only what
    // this case wrote.
    const std::filesystem::path folder = dir_ / ("case" + std::to_string(k));
    std::filesystem::create_directories(folder / "out");
    const std::filesystem::path output = folder / "model.out";
    WriteFile(output, Joined(c.lines));
    // With outDir, results go under --out-dir and are named after their frequencies. Otherwise
    // they go to the single RESULT folder/model.txt.
    const Conversion run = c.outDir ? Convert({"-m", "dot", "--out-dir", folder / "out", output})
                                    : Convert({"-m", "dot", output, folder / "model.txt"});
    EXPECT_EQ(run.status, c.status);
    std::string messages;
    for (const std::string& m : c.messages) {
      // Every message starts with the program name and the output's path, one line each.
      messages += "orvane-convert: " + output.string() + ": " + m + "\n";
    }
    EXPECT_EQ(run.err, messages);
    // Standard output stays empty because these runs ask for no summary and name a RESULT file.
    EXPECT_EQ(run.out, "");

    std::vector<std::string> written;
    for (const auto& [name, section] : c.results) {
      written.push_back(name);
      const std::filesystem::path result = (c.outDir ? folder / "out" : folder) / name;
      ASSERT_TRUE(std::filesystem::exists(result)) << name;
      EXPECT_EQ(FirstDifference(ReadFile(result), ExpectedResultBytes(c.tables.at(section), '.')),
                "")
          << name;
    }
    // "out" must hold exactly the written results when --out-dir is used, and must stay empty
    // otherwise.
    EXPECT_EQ(FolderEntries(folder / "out"), c.outDir ? written : std::vector<std::string>{});
    std::vector<std::string> inFolder = {"model.out", "out"};
    // With one RESULT, model.txt exists only when a pattern converted. A refusal leaves no file
    // behind.
    if (!c.outDir && !written.empty()) inFolder.push_back("model.txt");
    std::ranges::sort(inFolder);
    EXPECT_EQ(FolderEntries(folder), inFolder);
  }
}

TEST(NecOutputReader, FarFieldTablesAndOtherTextAreNoEngineOutput) {
  // None of these counts as engine output: far-field tables in two layouts, an unrelated text
  // file, and lines that have a pattern heading and column words but no engine banner or frequency
  // heading.
  const std::vector<std::vector<std::string>> inputs = {
      testing::TableLines({}),
      testing::TableLines({.layout = testing::TableLayout::kFournec2, .mark = ','}),
      {"# Network services, Internet style", "tcpmux          1/tcp", "echo            7/tcp"},
      {"RADIATION PATTERNS", "", "THETA PHI GAIN", "DEGREES", "    0.00      0.00     -0.00"},
  };
  for (const auto& lines : inputs) {
    for (const std::string& line : lines) EXPECT_FALSE(ShowsEngineOutput(line)) << line;
  }
  // The engine's banner line and its frequency heading are each recognized on their own.
  EXPECT_TRUE(ShowsEngineOutput("  |  NUMERICAL ELECTROMAGNETICS CODE (nec2c) |"));
  EXPECT_TRUE(ShowsEngineOutput("          FREQUENCY : 1.4100E+01 MHz"));
}

TEST(FrequencyHeadingMhz, GivesTheShortestDecimal) {
  // "1.4100E+01" gives "14.1" and "5.0000E-03" gives "0.005", with no trailing zeros. The nullopt
  // cases cover a wrong unit, a value not in E-notation, a bad exponent, and another heading.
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

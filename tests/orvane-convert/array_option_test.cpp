// orvane-convert --array, run in-process: its options and their refusals, the array's line before
// --summary's and --gt's, tables against engine outputs, patterns that cannot be stacked, and
// the arrays made from nec2c's 2 m Yagi against nec2c's models of the whole arrays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/pattern_values_of.h"
#include "tests/harness/temp_dir.h"
#include "tests/orvane-convert/in_process_convert.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::Convert;
using testing::SplitLines;

// Tests the array option of the converter through in-process runs that each begin with --mark dot.
// The tests cover refused option values and their messages, and the tab-separated array line
// printed ahead of the summary and G/T lines. They also check that a table needs a frequency for
// spacings in metres, that a pattern over ground is refused, that stacks made from one bay agree
// with the engine's models of whole arrays, and that the best-spacing search gives a spacing which
// reproduces its own results. Engine outputs go into one folder shared by the whole suite, and a
// model's output is reused once it exists. Fields splits each printed line at its tabs so that
// tests can compare fields by index.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The G/T options shared by several tests; each test appends its own --elevations and its inputs
// after these.
const std::vector<std::string> kGt = {"--gt", "--sky", "200", "--earth", "290"};

// nec2c takes seconds for a model of four bays: each model runs once in the whole program.
class ArrayOptionTest : public ::testing::Test {
 protected:
  // Releases the shared folder of engine outputs after the last test of the suite; Engine makes a
  // new one if it is called again.
  static void TearDownTestSuite() { outputs_.reset(); }

  // Returns the engine output for model, running the engine only when that file is not yet in the
  // shared folder. Slow runs of a model therefore happen at most once while the folder lives; the
  // folder itself is made on first use.
  static fs::path Engine(const std::string& model) {
    if (!outputs_) outputs_ = std::make_unique<Outputs>();
    const fs::path output = outputs_->dir / (model + ".out");
    if (!fs::exists(output)) testing::RunNec2c(testing::NecModel(model), output);
    return output;
  }

  // Every run gets --mark dot in front, so a test's own options follow it and no test has to
  // repeat the required mark.
  static testing::Conversion Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--mark", "dot"});
    return Convert(args);
  }

  testing::TempDir dir_;

 private:
  struct Outputs {
    testing::TempDir dir;
  };
  // Static, so all tests of the suite share one folder; inline allows the definition inside the
  // class.
  static inline std::unique_ptr<Outputs> outputs_;
};

TEST_F(ArrayOptionTest, WrongValuesAreWrongUsageWithTheSyntax) {
  const std::string yagi = Engine("yagi_2m_9el").string();
  const std::string kSyntax = "--spacing=VERTICAL,HORIZONTAL centre to centre in metres";
  // Each case pairs options with a fragment of the expected message, and the bay and a result path
  // are appended after them. As numbers: 4x1 at 3.4 wavelengths spans three gaps, 10.2
  // wavelengths; 21 m at 144 MHz, where a wavelength is about 2.08 m, is about 10.1 wavelengths.
  // Both are past the limit of 10.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--array=0x2", "--spacing=1"}, "--array takes ROWSxCOLUMNS, each from 1 to 4"},
      {{"--array=5x5", "--spacing=1,1"}, "--array takes ROWSxCOLUMNS, each from 1 to 4"},
      {{"--array=2x", "--spacing=1"}, "not '2x'"},
      {{"--array=2x1", "--spacing=-1"}, kSyntax},
      {{"--array=1x2", "--spacing=0wl"}, kSyntax},
      {{"--array=2x2", "--spacing=1"}, "takes two spacings above 0"},
      {{"--array=2x1", "--spacing=1,1"}, "takes one spacing above 0"},
      {{"--array=2x2"}, kSyntax},
      {{"--array=1x1", "--spacing=1"}, "--array=1x1 takes no --spacing"},
      {{"--spacing=1"}, "--spacing and --frequency go with --array"},
      {{"--array=4x1", "--spacing=3.4wl"}, "wider than 10 wavelengths"},
      {{"--array=1x2", "--spacing=21", "--frequency=144"}, "wider than 10 wavelengths"},
      {{"--array=2x2", "--spacing=1,1", "--frequency=-3"}, "--frequency takes the frequency"},
      {{"--array=2x2", "--spacing=best"}, "it needs --gt with --sky, --earth and --elevations"},
      {{"--array=2x2", "--spacing=best", "--gt", "--sky", "200", "--earth", "290"},
       "it needs --gt with --sky, --earth and --elevations"},
  };
  for (const auto& [options, message] : cases) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {yagi, (dir_ / "r.txt").string()});
    const testing::Conversion run = Run(args);
    // Status 2 is the usage failure, and every message points to --help for the syntax.
    EXPECT_EQ(run.status, 2) << options[0];
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
  // Metres against the engine's own frequency are known wide only once it is read.
  const testing::Conversion wide =
      Run({"--array=1x2", "--spacing=21", yagi, (dir_ / "r.txt").string()});
  // No --frequency is given here, so 21 m is checked only once the output's 144.3 MHz is read: one
  // wavelength is about 2.08 m, so the spacing is about 10.1 wavelengths.
  EXPECT_EQ(wide.status, 2);
  EXPECT_NE(wide.err.find("wider than 10 wavelengths"), std::string::npos) << wide.err;
  // Neither the early refusals nor the late one, made after the output was read, left any file in
  // the test folder.
  EXPECT_TRUE(testing::FolderEntries(dir_.path()).empty());
}

TEST_F(ArrayOptionTest, TheArraysLineComesBeforeSummaryAndGt) {
  const std::string yagi = Engine("yagi_2m_9el").string();
  const fs::path bayResult = dir_ / "bay.txt";
  // The bay alone, for its summary figure to compare with the array line.
  const testing::Conversion bay = Run({"--summary", yagi, bayResult.string()});
  ASSERT_EQ(bay.status, 0) << bay.err;
  const std::string result = (dir_ / "array.txt").string();
  std::vector<std::string> args = {"--summary", "--array=2x2", "--spacing=3.8,4.3",
                                   "--frequency=50", "--elevations=0,30"};
  args.insert(args.end(), kGt.begin(), kGt.end());
  args.insert(args.end(), {yagi, result});
  const testing::Conversion run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLines(run.out);
  // Four lines: the array line, the summary line, then one G/T line for each of the two
  // elevations.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  const std::vector<std::string> array = Fields(lines[0]);
  const std::vector<std::string> summary = Fields(lines[1]);
  // The array line's six fields are the result path, the layout, the vertical and horizontal
  // spacings with two decimals, the bay's summary figure and the array's.
  ASSERT_EQ(array.size(), 6u);
  EXPECT_EQ(array[0], result);
  EXPECT_EQ(array[1], "2x2");
  EXPECT_EQ(array[2], "3.80");
  EXPECT_EQ(array[3], "4.30");
  EXPECT_EQ(array[4], Fields(SplitLines(bay.out)[0])[1]);
  EXPECT_EQ(array[5], summary[1]);
  // Stacking four bays must raise the figure by more than 5 over the single bay.
  EXPECT_GT(std::stod(array[5]), std::stod(array[4]) + 5);
  EXPECT_EQ(Fields(lines[2])[1], "0");
  EXPECT_EQ(Fields(lines[3])[1], "30");
  // The G/T line for 30 degrees carries the array summary's figure in its field 3.
  EXPECT_EQ(Fields(lines[3])[3], summary[1]);

  // The array radiates what its bay does, in the same layout.
  const std::string written = testing::ReadFile(result);
  // One line per direction: 361 azimuths times 181 thetas gives 65,341 lines, read back below at
  // index azimuth * 181 + theta with any carriage return cut off.
  EXPECT_EQ(SplitLines(written).size(), 65341u);
  const std::vector<std::string> values = SplitLines(written);
  const AnalysedPattern stacked(testing::ResultTextOf([&](int azimuth, int theta) {
    std::string value = values[static_cast<std::size_t>(azimuth * 181 + theta)];
    return value.substr(0, value.find('\r'));
  }));
  const AnalysedPattern single(testing::NecResultText(testing::ReadFile(yagi)));
  // The stacked and the single patterns have the same average gain to within 0.01.
  EXPECT_NEAR(*stacked.figures->averageGainDb, *single.figures->averageGainDb, 0.01);

  // An engine's pattern has its own frequency: --frequency changes nothing; RESULT "-" sends the
  // lines to standard error.
  args = {"--array=2x2", "--spacing=3.8,4.3", "--summary", yagi, "-"};
  const testing::Conversion toOutput = Run(args);
  ASSERT_EQ(toOutput.status, 0) << toOutput.err;
  EXPECT_EQ(toOutput.out, written);
  EXPECT_EQ(Fields(SplitLines(toOutput.err)[0])[1], "2x2");
  EXPECT_EQ(SplitLines(toOutput.err).size(), 2u);
}

TEST_F(ArrayOptionTest, TheCaptionAndTheReportNameTheArray) {
  const std::string yagi = Engine("yagi_2m_9el").string();
  const testing::Conversion run =
      Run({"--array=4x1", "--spacing=1.7wl", "--plot", "--report=" + (dir_ / "r.html").string(),
           yagi, (dir_ / "a.txt").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The spacing is printed in metres: 1.7 × 299.792458 / 144.3 ≈ 3.532, so 3.53, which the plot's
  // caption and the report repeat.
  EXPECT_EQ(Fields(SplitLines(run.out)[0])[2], "3.53");  // 1.7 wavelengths at 144.3 MHz
  for (const std::string file : {"a.svg", "r.html"}) {
    EXPECT_NE(testing::ReadFile(dir_ / file).find("4x1 at 3.53 m"), std::string::npos) << file;
  }
}

TEST_F(ArrayOptionTest, ATableNeedsAFrequencyForMetresAndTheOthersAreStillConverted) {
  const fs::path yagi = Engine("yagi_2m_9el");
  const fs::path table = dir_ / "yagi.ff";
  // The first table derived from the engine output, written with CR LF line ends, so the table and
  // the output describe the same pattern.
  testing::WriteFile(table, testing::JoinLines(testing::EznecTablesOf(testing::ReadFile(yagi))[0],
                                                testing::LineEnd::kCrLf));
  fs::create_directory(dir_ / "out");
  const std::string out = (dir_ / "out").string();
  const testing::Conversion metres =
      Run({"--array=4x1", "--spacing=3.75", "--out-dir", out, table.string(), yagi.string()});
  EXPECT_EQ(metres.status, 5);
  EXPECT_NE(metres.err.find("give --frequency=MHZ, or the spacing in wavelengths"),
            std::string::npos)
      << metres.err;
  EXPECT_EQ(testing::FolderEntries(dir_ / "out"),
            std::vector<std::string>{"yagi_2m_9el-144.3MHz.txt"});
  // At the engine's frequency the table's array is the engine output's, in metres or wavelengths.
  const std::string engineArray = testing::ReadFile(dir_ / "out/yagi_2m_9el-144.3MHz.txt");
  // Two runs of the table: 3.75 m with --frequency=144.3, then the same spacing in wavelengths,
  // 3.75 × 144.3 / 299.792458 ≈ 1.8049987, which std::to_string writes with six decimals as
  // 1.804999.
  for (const std::string& spacing : {std::string("--frequency=144.3"), std::string()}) {
    std::vector<std::string> args = {"--array=4x1"};
    if (spacing.empty()) {
      args.push_back("--spacing=" + std::to_string(3.75 * 144.3 / 299.792458) + "wl");
    } else {
      args.insert(args.end(), {"--spacing=3.75", spacing});
    }
    args.insert(args.end(), {table.string(), (dir_ / "t.txt").string()});
    const testing::Conversion run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the metre run matches the engine output's array byte for byte; the wavelength spacing,
    // cut to six decimals, is slightly different and is printed as 1.80wl.
    EXPECT_EQ(testing::ReadFile(dir_ / "t.txt") == engineArray, !spacing.empty());
    const std::vector<std::string> line = Fields(SplitLines(run.out)[0]);
    EXPECT_EQ(line[2], spacing.empty() ? "1.80wl" : "3.75") << run.out;
    // A 4x1 array has a single spacing, so its horizontal field is "-".
    EXPECT_EQ(line[3], "-");
  }
}

TEST_F(ArrayOptionTest, APatternOverGroundIsNotStacked) {
  const fs::path output = dir_ / "over_ground.out";
  // Run for this test only; this output is not shared through Engine.
  testing::RunNec2c(testing::NecModel("yagi_over_ground"), output);
  const testing::Conversion run =
      Run({"--array=2x2", "--spacing=1wl,1wl", output.string(), (dir_ / "r.txt").string()});
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.err.find("cannot be stacked into an array: it is a pattern over ground"),
            std::string::npos)
      << run.err;
  // The refusal leaves no result file.
  EXPECT_FALSE(fs::exists(dir_ / "r.txt"));
}

// nec2c's models of the whole arrays, each bay fed by its own source, against the arrays made
// from its model of one bay: coupling, which synthesis leaves out, stays within these bounds.
TEST_F(ArrayOptionTest, ArraysFromOneBayMatchTheEnginesModelsOfTheWholeArrays) {
  struct Case {
    std::string model;
    std::string layout;
    std::string spacing;
  };
  // Each whole-array model is paired with the layout and spacing to build from the single bay; 2x2
  // takes the vertical spacing, then the horizontal.
  const Case cases[] = {{"yagi_2m_9el_2x2", "2x2", "3.5,4"}, {"yagi_2m_9el_4x1", "4x1", "3.55"}};
  const std::string elevations = "--elevations=0,10,20,30,45,60";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::vector<std::string> engine = kGt;
    engine.insert(engine.end(), {elevations, Engine(c.model).string(), (dir_ / "e.txt").string()});
    std::vector<std::string> synthesis = kGt;
    synthesis.insert(synthesis.end(),
                     {elevations, "--array=" + c.layout, "--spacing=" + c.spacing,
                      Engine("yagi_2m_9el").string(), (dir_ / "s.txt").string()});
    const testing::Conversion whole = Run(engine);
    const testing::Conversion made = Run(synthesis);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::string> wholeLines = SplitLines(whole.out);
    std::vector<std::string> madeLines = SplitLines(made.out);
    madeLines.erase(madeLines.begin());  // the array's line
    // After the array line is dropped, each G/T line of the built array pairs with the whole
    // model's line for the same elevation.
    ASSERT_EQ(wholeLines.size(), madeLines.size());
    for (std::size_t k = 0; k < wholeLines.size(); ++k) {
      const std::vector<std::string> w = Fields(wholeLines[k]);
      const std::vector<std::string> m = Fields(madeLines[k]);
      // Field 1 is the elevation, named in any failure.
      SCOPED_TRACE(w[1]);
      EXPECT_NEAR(std::stod(m[3]), std::stod(w[3]), 0.3);  // peak
      EXPECT_NEAR(std::stod(m[2]), std::stod(w[2]), 3.0);  // TA
      EXPECT_NEAR(std::stod(m[4]), std::stod(w[4]), 0.3);  // G/T
    }
  }
}

// The best spacing is written as the array of that spacing: given again, it gives the same.
TEST_F(ArrayOptionTest, TheBestSpacingReproducesItsGt) {
  const std::string yagi = Engine("yagi_2m_9el").string();
  std::vector<std::string> best = kGt;
  best.insert(best.end(), {"--elevations=20,45", "--array=1x2", "--spacing=best", yagi,
                           (dir_ / "best.txt").string()});
  const testing::Conversion found = Run(best);
  ASSERT_EQ(found.status, 0) << found.err;
  const std::vector<std::string> lines = SplitLines(found.out);
  ASSERT_EQ(lines.size(), 3u) << found.out;
  const std::vector<std::string> array = Fields(lines[0]);
  // For 1x2 the vertical field is "-", and field 3 holds the spacing found.
  EXPECT_EQ(array[2], "-");
  std::vector<std::string> again = kGt;
  // The found spacing is given back exactly as it was printed.
  again.insert(again.end(), {"--elevations=20,45", "--array=1x2", "--spacing=" + array[3], yagi,
                             (dir_ / "again.txt").string()});
  const testing::Conversion given = Run(again);
  ASSERT_EQ(given.status, 0) << given.err;
  std::string expected = found.out;
  // The two outputs may differ only in the result path, so every "best.txt", 8 characters, is
  // replaced before comparing.
  for (std::size_t at; (at = expected.find("best.txt")) != std::string::npos;) {
    expected.replace(at, 8, "again.txt");
  }
  EXPECT_EQ(given.out, expected);
  // The searched run and the given run write identical results.
  EXPECT_EQ(testing::ReadFile(dir_ / "again.txt"), testing::ReadFile(dir_ / "best.txt"));
}

}  // namespace
}  // namespace orvane

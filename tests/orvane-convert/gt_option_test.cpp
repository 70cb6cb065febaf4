// orvane-convert --gt, run in-process: its options and their refusals, its lines for every kind of
// input (both table layouts, nec2c's output, a sweep) beside --summary and RESULT "-", and results
// over ground, which are written but get no antenna temperature.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/temp_dir.h"
#include "tests/orvane-convert/in_process_convert.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::Conversion;
using testing::Convert;
using testing::FolderEntries;
using testing::SplitLines;

const std::vector<std::string> kDefaultElevations = {"0",  "5",  "10", "15", "20",
                                                     "30", "45", "60", "90"};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The same table in the 4nec2 layout (azimuth 1-3, V dB 4-12, H dB 13-22, Tot dB 23-32) with comma
// marks, from EZNEC lines (azimuth 1-3, V dB 4-15, H dB 16-25, Tot dB 26-35).
std::vector<std::string> Fournec2Comma(const std::vector<std::string>& eznec) {
  std::vector<std::string> lines;
  for (std::string line : eznec) {
    const bool dataLine = line.size() == 35 && std::isdigit(static_cast<unsigned char>(line[2])) &&
                          line.substr(0, 3).find_first_not_of(" 0123456789") == std::string::npos;
    if (dataLine) {
      line = line.substr(0, 3) + line.substr(6, 9) + line.substr(15, 20);
      for (char& c : line) {
        if (c == '.') c = ',';
      }
    }
    lines.push_back(line);
  }
  return lines;
}

class GtOptionTest : public ::testing::Test {
 protected:
  std::string Nec(std::string_view model) {
    return testing::RunNec2c(testing::NecModel(model), dir_ / (std::string(model) + ".out"));
  }
  testing::TempDir dir_;
};

TEST_F(GtOptionTest, WrongOptionsAreRefusedBeforeAnyTableIsRead) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--gt", "--earth", "290"},
       "--gt needs the temperatures of the sky and of the earth: --sky K --earth K"},
      {{"--gt", "--sky", "20"},
       "--gt needs the temperatures of the sky and of the earth: --sky K --earth K"},
      {{"--sky", "20", "--earth", "290"},
       "--sky, --earth, --receiver and --elevations go with --gt"},
      {{"--elevations", "0"}, "--sky, --earth, --receiver and --elevations go with --gt"},
      {{"--gt", "--sky", "-20", "--earth", "290"},
       "--sky takes a temperature in kelvin above 0, not '-20'"},
      {{"--gt", "--sky", "0", "--earth", "290"},
       "--sky takes a temperature in kelvin above 0, not '0'"},
      {{"--gt", "--sky", "20", "--earth=hot"},
       "--earth takes a temperature in kelvin above 0, not 'hot'"},
      {{"--gt", "--sky", "20", "--earth", "inf"},
       "--earth takes a temperature in kelvin above 0, not 'inf'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--receiver", "-1"},
       "--receiver takes a temperature in kelvin of 0 or more, not '-1'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "0,91"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '0,91'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "-90.5"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '-90.5'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "5,,10"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '5,,10'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations="},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not ''"},
      {{"--gt=yes", "--sky", "20", "--earth", "290"}, "option '--gt' takes no value"},
      {{"--gt", "--sky=", "--earth", "290"}, "--sky takes a temperature in kelvin above 0, not ''"},
  };
  // The table does not exist: a refusal of the options must come before it is looked for.
  for (const auto& [options, message] : cases) {
    std::vector<std::string> args = {"-m", "dot"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {dir_ / "missing.ff", dir_ / "r.txt"});
    const Conversion run = Convert(args);
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_EQ(run.err, "orvane-convert: " + message +
                           "\nTry 'orvane-convert --help' for more information.\n");
  }
}

TEST_F(GtOptionTest, EveryKindOfInputGivesTheSameLinesBesideTheSummary) {
  const std::string necOutput = Nec("yagi_free_space");
  const std::vector<std::string> eznec = testing::EznecTablesOf(necOutput).at(0);
  testing::WriteFile(dir_ / "eznec.ff", testing::JoinLines(eznec, testing::LineEnd::kCrLf));
  testing::WriteFile(dir_ / "fournec2.ff",
                     testing::JoinLines(Fournec2Comma(eznec), testing::LineEnd::kCrLf));
  fs::create_directory(dir_ / "out");

  const Conversion run =
      Convert({"--mark", "comma", "--summary", "--gt", "--sky", "200", "--earth", "1000",
               "--receiver", "50", "-o", dir_ / "out", dir_ / "yagi_free_space.out",
               dir_ / "eznec.ff", dir_ / "fournec2.ff"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = SplitLines(run.out);
  const std::vector<std::string> results = {dir_ / "out/yagi_free_space-14.1MHz.txt",
                                            dir_ / "out/eznec.txt", dir_ / "out/fournec2.txt"};
  ASSERT_EQ(lines.size(), results.size() * 10) << run.out;
  for (std::size_t r = 0; r < results.size(); ++r) {
    SCOPED_TRACE(results[r]);
    EXPECT_EQ(lines[r * 10], results[r] + "\t8,33\t0\t2");
    double previousKelvin = 0;
    for (std::size_t e = 0; e < kDefaultElevations.size(); ++e) {
      const std::vector<std::string> fields = Fields(lines[r * 10 + 1 + e]);
      ASSERT_EQ(fields.size(), 5u) << lines[r * 10 + 1 + e];
      EXPECT_EQ(fields[0], results[r]);
      EXPECT_EQ(fields[1], kDefaultElevations[e]);
      EXPECT_EQ(fields[3], "8.33");
      // The same pattern whatever it came from: the first result's figures.
      EXPECT_EQ(fields[2] + fields[4], Fields(lines[1 + e])[2] + Fields(lines[1 + e])[4]);
      const double kelvin = std::stod(fields[2]);
      const double figure = std::stod(fields[4]);
      EXPECT_NEAR(figure, 8.33 - 10 * std::log10(kelvin + 50), 0.006);
      // Raised, the Yagi sees less of the ground.
      if (e > 0) {
        EXPECT_LT(kelvin, previousKelvin);
      }
      previousKelvin = kelvin;
    }
    // Symmetric about its horizontal plane, at elevation 0 it sees as much sky as earth.
    EXPECT_EQ(Fields(lines[r * 10 + 1])[2], "600.00");
  }
}

TEST_F(GtOptionTest, ASweepGivesLinesForEachPatternInTurn) {
  std::string model;
  for (const std::string& line :
       SplitLines(testing::ReadFile(testing::NecModel("yagi_free_space")))) {
    model += (line.starts_with("FR ") ? "FR 0 2 0 0 14 0.3" : line) + "\n";
  }
  testing::WriteFile(dir_ / "sweep.nec", model);
  testing::RunNec2c(dir_ / "sweep.nec", dir_ / "sweep.out");
  fs::create_directory(dir_ / "out");

  const Conversion run = Convert({"-m", "dot", "--gt", "--sky=20", "--earth=290",
                                  "--elevations=90,-45.5", "-o", dir_ / "out", dir_ / "sweep.out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  const std::string low = dir_ / "out/sweep-14MHz.txt";
  const std::string high = dir_ / "out/sweep-14.3MHz.txt";
  const std::vector<std::string> names = {low, low, high, high};
  const std::vector<std::string> elevations = {"90", "-45.5", "90", "-45.5"};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<std::string> fields = Fields(lines[k]);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], names[k]);
    EXPECT_EQ(fields[1], elevations[k]);
    const double kelvin = std::stod(fields[2]);
    EXPECT_GT(kelvin, 20);
    EXPECT_LT(kelvin, 290);
  }
  // Pointed down, more of the ground; the two frequencies are two patterns.
  EXPECT_GT(std::stod(Fields(lines[1])[2]), std::stod(Fields(lines[0])[2]) + 100);
  EXPECT_NE(Fields(lines[0])[2] + Fields(lines[0])[3], Fields(lines[2])[2] + Fields(lines[2])[3]);
}

TEST_F(GtOptionTest, AResultOverGroundIsWrittenWithoutAntennaTemperature) {
  testing::WriteTable(dir_ / "eznec.ff", {});
  testing::WriteTable(dir_ / "fournec2.ff", {.layout = testing::TableLayout::kFournec2});
  testing::WriteFile(dir_ / "free.out", Nec("yagi_free_space"));
  Nec("dipole_over_ground");
  fs::create_directory(dir_ / "out");
  const std::vector<std::string> gt = {"-m", "dot", "--gt", "--sky", "20", "--earth", "290"};
  const std::string overGround =
      ": it is not a full sphere: every direction below the horizon is -999.99 (a pattern over "
      "ground)\n";

  std::vector<std::string> args = gt;
  args.insert(args.end(), {"-o", dir_ / "out", dir_ / "eznec.ff", dir_ / "free.out",
                           dir_ / "dipole_over_ground.out", dir_ / "fournec2.ff"});
  const Conversion run = Convert(args);
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.err, "orvane-convert: " + (dir_ / "eznec.ff").string() +
                         ": no antenna temperature for the result " +
                         (dir_ / "out/eznec.txt").string() + overGround +
                         "orvane-convert: " + (dir_ / "dipole_over_ground.out").string() +
                         ": no antenna temperature for the result " +
                         (dir_ / "out/dipole_over_ground-14.1MHz.txt").string() + overGround +
                         "orvane-convert: " + (dir_ / "fournec2.ff").string() +
                         ": no antenna temperature for the result " +
                         (dir_ / "out/fournec2.txt").string() + overGround);
  EXPECT_EQ(FolderEntries(dir_ / "out"),
            (std::vector<std::string>{"dipole_over_ground-14.1MHz.txt", "eznec.txt", "fournec2.txt",
                                      "free-14.1MHz.txt"}));
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 9u) << run.out;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with((dir_ / "out/free-14.1MHz.txt").string() + "\t")) << line;
  }

  // With another failure, the status says the failures differ.
  args = gt;
  args.insert(args.end(), {"-o", dir_ / "out", dir_ / "eznec.ff", dir_ / "missing.ff"});
  EXPECT_EQ(Convert(args).status, 1);
}

TEST_F(GtOptionTest, WithTheResultOnStandardOutputTheLinesGoToStandardError) {
  testing::WriteFile(dir_ / "free.out", Nec("yagi_free_space"));
  const Conversion plain = Convert({"-m", "comma", dir_ / "free.out", "-"});
  const Conversion run = Convert({"-m", "comma", "-s", "--gt", "--sky", "20", "--earth", "290",
                                  "--elevations", "0", dir_ / "free.out", "-"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run.err, "-\t8,33\t0\t2\n-\t0\t155.00\t8.33\t-13.57\n");
}

}  // namespace
}  // namespace orvane

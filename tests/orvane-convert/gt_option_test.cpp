// orvane-convert --gt, run in-process: its options and their refusals, its lines for every kind of
// input (both table layouts, nec2c's output, a sweep) beside --summary and RESULT "-", and results
// over ground, which are written but get no antenna temperature.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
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

// The elevations each result gets a line for when --elevations is not given, in the order the
// tests expect those lines.
const std::vector<std::string> kDefaultElevations = {"0",  "5",  "10", "15", "20",
                                                     "30", "45", "60", "90"};

// Splits a line at each tab. A line with no tab is one field, and a trailing tab leaves an empty
// last field.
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
  // Only data lines are changed: exactly 35 characters, with digits or spaces in the azimuth
  // columns and a digit in the third. Dropping columns 4 to 6 narrows the 12-wide V field to 9, so
  // every later field moves left by 3 and the line has 32 characters. Header lines pass through
  // unchanged.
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
  // Runs nec2c on the named model and returns the output text. The output is also left as
  // <model>.out in the test's folder, where later conversions read it by that name.
  std::string Nec(std::string_view model) {
    return testing::RunNec2c(testing::NecModel(model), dir_ / (std::string(model) + ".out"));
  }
  // A folder of its own for each test, holding the tables, outputs and results it writes.
  testing::TempDir dir_;
};

// Each case must end with status 2 and the usage hint, whatever the fault: a missing --sky or
// --earth, an option of --gt given without --gt, a bad number, or a value on --gt itself.
TEST_F(GtOptionTest, WrongOptionsAreRefusedBeforeAnyTableIsRead) {
  // Shared by --sky and --earth: substr(5) drops '--sky', so the same wording follows '--earth'.
  // These two must be above 0, while --receiver and --physical may be 0.
  const std::string kAbove0 =
      "--sky takes a temperature in kelvin above 0 up to 1000000000, in digits with an optional "
      "decimal part (290, 2.7), not ";
  // A 1 followed by 62 zeros, far above the limit of 10^9.
  const std::string kHuge = "1" + std::string(62, '0');
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--gt", "--earth", "290"},
       "--gt needs the temperatures of the sky and of the earth: --sky K --earth K"},
      {{"--gt", "--sky", "20"},
       "--gt needs the temperatures of the sky and of the earth: --sky K --earth K"},
      {{"--sky", "20", "--earth", "290"},
       "--sky, --earth, --receiver, --physical and --elevations go with --gt"},
      {{"--elevations", "0"},
       "--sky, --earth, --receiver, --physical and --elevations go with --gt"},
      {{"--physical", "300"},
       "--sky, --earth, --receiver, --physical and --elevations go with --gt"},
      {{"--gt", "--sky", "-20", "--earth", "290"}, kAbove0 + "'-20'"},
      {{"--gt", "--sky", "0", "--earth", "290"}, kAbove0 + "'0'"},
      {{"--gt", "--sky", "20", "--earth=hot"}, "--earth" + kAbove0.substr(5) + "'hot'"},
      {{"--gt", "--sky", "20", "--earth", "inf"}, "--earth" + kAbove0.substr(5) + "'inf'"},
      // No sky or ground comes near 10^9 K, and printed figures keep their width.
      {{"--gt", "--sky", kHuge, "--earth", "290"}, kAbove0 + "'" + kHuge + "'"},
      {{"--gt", "--sky", "1e62", "--earth", "290"}, kAbove0 + "'1e62'"},
      {{"--gt", "--sky", "1000000000.5", "--earth", "290"}, kAbove0 + "'1000000000.5'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--receiver", "-1"},
       "--receiver takes a temperature in kelvin from 0 up to 1000000000, in digits with an "
       "optional decimal part (290, 2.7), not '-1'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--physical", "-1"},
       "--physical takes a temperature in kelvin from 0 up to 1000000000, in digits with an "
       "optional decimal part (290, 2.7), not '-1'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "0,91"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '91'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "-90.5"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '-90.5'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "5,,10"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not an empty "
       "one in '5,,10'"},
      // A long list is not repeated: the value at fault is named.
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations", "0,10,20,30,45,60,100,5"},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '100'"},
      {{"--gt", "--sky", "20", "--earth", "290", "--elevations="},
       "--elevations takes elevations in degrees from -90 to 90 separated by commas, not ''"},
      {{"--gt=yes", "--sky", "20", "--earth", "290"}, "option '--gt' takes no value"},
      {{"--gt", "--sky=", "--earth", "290"}, kAbove0 + "''"},
  };
  // The table does not exist: a refusal of the options must come before it is looked for.
  for (const auto& [options, message] : cases) {
    std::vector<std::string> args = {"-m", "dot"};
    args.insert(args.end(), options.begin(), options.end());
    // missing.ff is never written, so a message naming it instead of the option would show that
    // the table was looked for first.
    args.insert(args.end(), {dir_ / "missing.ff", dir_ / "r.txt"});
    const Conversion run = Convert(args);
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_EQ(run.err, "orvane-convert: " + message +
                           "\nTry 'orvane-convert --help' for more information.\n");
  }
}

// A nec2c output, the EZNEC table taken from it, and that table rewritten in the 4nec2 layout with
// comma marks are converted together, so every input route must reach the same pattern.
TEST_F(GtOptionTest, EveryKindOfInputGivesTheSameLinesBesideTheSummary) {
  const std::string necOutput = Nec("yagi_free_space");
  // at(0) is the first pattern's table, and it throws if nec2c gave none.
  const std::vector<std::string> eznec = testing::EznecTablesOf(necOutput).at(0);
  testing::WriteFile(dir_ / "eznec.ff", testing::JoinLines(eznec, testing::LineEnd::kCrLf));
  testing::WriteFile(dir_ / "fournec2.ff",
                     testing::JoinLines(Fournec2Comma(eznec), testing::LineEnd::kCrLf));
  fs::create_directory(dir_ / "out");

  // With --summary, each result gives a summary line and then one line for each of the nine
  // default elevations: ten lines a result, in input order. The summary follows --mark comma,
  // while the --gt lines keep a dot.
  const Conversion run =
      Convert({"--mark", "comma", "--summary", "--gt", "--sky", "200", "--earth", "1000",
               "--receiver", "50", "-o", dir_ / "out", dir_ / "yagi_free_space.out",
               dir_ / "eznec.ff", dir_ / "fournec2.ff"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = SplitLines(run.out);
  const std::vector<std::string> results = {dir_ / "out/yagi_free_space-14.1MHz.txt",
                                            dir_ / "out/eznec.txt", dir_ / "out/fournec2.txt"};
  // Three results of ten lines each, asserted so that the indexing below stays inside the output.
  ASSERT_EQ(lines.size(), results.size() * 10) << run.out;
  for (std::size_t r = 0; r < results.size(); ++r) {
    SCOPED_TRACE(results[r]);
    EXPECT_EQ(lines[r * 10], results[r] + "\t8,33\t0\t2");
    double previousKelvin = 0;
    for (std::size_t e = 0; e < kDefaultElevations.size(); ++e) {
      // The fields are the result, the elevation, the antenna temperature in kelvin, the gain 8.33
      // that the summary also gives, G/T, and the loss temperature.
      const std::vector<std::string> fields = Fields(lines[r * 10 + 1 + e]);
      ASSERT_EQ(fields.size(), 6u) << lines[r * 10 + 1 + e];
      EXPECT_EQ(fields[0], results[r]);
      EXPECT_EQ(fields[1], kDefaultElevations[e]);
      EXPECT_EQ(fields[3], "8.33");
      // The same pattern whatever it came from: the first result's temperatures.
      EXPECT_EQ(fields[2], Fields(lines[1 + e])[2]);
      const double kelvin = std::stod(fields[2]);
      const double figure = std::stod(fields[4]);
      const double loss = std::stod(fields[5]);
      if (r == 0) {
        // The engine's power budget: the lossless model radiates all it is fed.
        EXPECT_EQ(fields[5], "0.00");
      } else {
        // A table has no budget, and its pattern's average gain carries the model's numerical
        // error: a fraction of a kelvin, from an efficiency a thousandth short of 1. Both
        // tables, one pattern, give the same figures.
        EXPECT_GT(loss, 0);
        EXPECT_LT(loss, 1);
        // lines[11 + e] is the EZNEC table's line for this elevation, so the 4nec2 table must give
        // the same G/T and loss text. For the EZNEC table itself, this compares a line with
        // itself.
        EXPECT_EQ(fields[4] + fields[5], Fields(lines[11 + e])[4] + Fields(lines[11 + e])[5]);
      }
      // G/T is the gain less 10 log10 of the system temperature. That temperature is the antenna
      // temperature scaled by the efficiency 1 - loss/290, plus the loss temperature, plus the 50
      // K receiver. With loss 0 and 600 K at elevation 0, this gives 8.33 - 10 log10(650) =
      // -19.80. The tolerance covers rounding to hundredths.
      EXPECT_NEAR(figure, 8.33 - 10 * std::log10((1 - loss / 290) * kelvin + loss + 50), 0.006);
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

// The model's FR card is replaced by one for two frequencies, 14 and 14.3 MHz, so nec2c writes two
// patterns and the conversion writes a result named for each.
TEST_F(GtOptionTest, ASweepGivesLinesForEachPatternInTurn) {
  std::string model;
  for (const std::string& line :
       SplitLines(testing::ReadFile(testing::NecModel("yagi_free_space")))) {
    model += (line.starts_with("FR ") ? "FR 0 2 0 0 14 0.3" : line) + "\n";
  }
  testing::WriteFile(dir_ / "sweep.nec", model);
  testing::RunNec2c(dir_ / "sweep.nec", dir_ / "sweep.out");
  fs::create_directory(dir_ / "out");

  // --elevations is given in its own order, 90 then -45.5, and the lines keep that order within
  // each pattern. Without --summary there is no summary line, so there are four lines in all.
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
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0], names[k]);
    EXPECT_EQ(fields[1], elevations[k]);
    const double kelvin = std::stod(fields[2]);
    // With the sky at 20 K and the earth at 290 K, every direction mixes the two, so the
    // temperature lies strictly between them.
    EXPECT_GT(kelvin, 20);
    EXPECT_LT(kelvin, 290);
  }
  // Pointed down, more of the ground; the two frequencies are two patterns.
  EXPECT_GT(std::stod(Fields(lines[1])[2]), std::stod(Fields(lines[0])[2]) + 100);
  // Temperature and gain together, as text, differ between 14 and 14.3 MHz, so each pair of lines
  // comes from its own pattern and not from one pattern repeated.
  EXPECT_NE(Fields(lines[0])[2] + Fields(lines[0])[3], Fields(lines[2])[2] + Fields(lines[2])[3]);
}

// Results over ground are still written and their files listed, but get no --gt lines. Each is
// reported on standard error in input order, and the run ends with status 7. The tables written
// with the harness's defaults are expected here to be over ground.
TEST_F(GtOptionTest, AResultOverGroundIsWrittenWithoutAntennaTemperature) {
  testing::WriteTable(dir_ / "eznec.ff", {});
  testing::WriteTable(dir_ / "fournec2.ff", {.layout = testing::TableLayout::kFournec2});
  testing::WriteFile(dir_ / "free.out", Nec("yagi_free_space"));
  Nec("dipole_over_ground");
  fs::create_directory(dir_ / "out");
  const std::vector<std::string> gt = {"-m", "dot", "--gt", "--sky", "20", "--earth", "290"};
  const std::string overGround =
      ": it is not a full sphere: most directions below the horizon are -999.99 (a pattern over "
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
  // Nine lines: the default elevations for free.out alone, the only full sphere among the inputs.
  ASSERT_EQ(lines.size(), 9u) << run.out;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with((dir_ / "out/free-14.1MHz.txt").string() + "\t")) << line;
  }

  // With another failure, the status says the failures differ.
  args = gt;
  args.insert(args.end(), {"-o", dir_ / "out", dir_ / "eznec.ff", dir_ / "missing.ff"});
  // A missing table beside the over-ground result turns the status from 7 to 1.
  EXPECT_EQ(Convert(args).status, 1);
}

// When the result goes to standard output ("-"), that output must hold exactly the result of a run
// without --gt, so the summary and the --gt lines move to standard error.
TEST_F(GtOptionTest, WithTheResultOnStandardOutputTheLinesGoToStandardError) {
  testing::WriteFile(dir_ / "free.out", Nec("yagi_free_space"));
  const Conversion plain = Convert({"-m", "comma", dir_ / "free.out", "-"});
  const Conversion run = Convert({"-m", "comma", "-s", "--gt", "--sky", "20", "--earth", "290",
                                  "--elevations", "0", dir_ / "free.out", "-"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, plain.out);
  // At elevation 0 the free-space Yagi sees half sky and half earth: (20 + 290) / 2 = 155 K. With
  // no --receiver, 8.33 - 10 log10(155) = 8.33 - 21.90 = -13.57, so no receiver temperature is
  // added, and at loss 0.00 none is added for losses either.
  EXPECT_EQ(run.err, "-\t8,33\t0\t2\n-\t0\t155.00\t8.33\t-13.57\t0.00\n");
}

// A beam in free space: 10 dBi at azimuth 30, elevation 10, falling 0.2 dB a degree off it.
double Beam(double elevation, double azimuth) {
  const double kDegree = std::numbers::pi / 180;
  // The cosine of the angle between the direction and the peak at elevation 10, azimuth 30, by the
  // spherical law of cosines. The clamp keeps acos defined when rounding pushes the cosine just
  // past ±1. Directly opposite the peak, 180 degrees off, the gain is 10 - 36 = -26 dBi.
  const double cosine =
      std::sin(elevation * kDegree) * std::sin(10 * kDegree) +
      std::cos(elevation * kDegree) * std::cos(10 * kDegree) * std::cos((azimuth - 30) * kDegree);
  return 10 - 0.2 * std::acos(std::clamp(cosine, -1.0, 1.0)) / kDegree;
}

// Three tables in one run. nulls.ff must be answered. stray.ff is refused as over ground, although
// one value below the horizon is a gain. text.ff is refused for a value that is not a number. The
// status is 7, and only nulls.txt gets lines.
TEST_F(GtOptionTest, NullsAreNoPowerAndOnlyOverGroundOrTextIsRefused) {
  fs::create_directory(dir_ / "out");
  // Five directions of no power (-999.99) in the beam: nulls, not holes, however near the peak.
  testing::WriteTable(dir_ / "nulls.ff", {.gainDbi = [](double elevation, double azimuth) {
                        const bool null = elevation == 10 && azimuth >= 28 && azimuth <= 32;
                        return null ? testing::kNoGainDb : Beam(elevation, azimuth);
                      }});
  // Over a ground, with one stray value below the horizon.
  testing::WriteTable(dir_ / "stray.ff", {.gainDbi = [](double elevation, double azimuth) {
                        // Everything below the horizon is -999.99 except elevation -30, azimuth
                        // 200, which keeps the beam's gain.
                        const bool stray = elevation == -30 && azimuth == 200;
                        return elevation < 0 && !stray ? testing::kNoGainDb
                                                       : Beam(elevation, azimuth);
                      }});
  // A value that is not a number.
  testing::WriteTable(dir_ / "text.ff",
                      {.fields = {{testing::DataFileLine(100, 7), "  1.0.0"}}, .gainDbi = Beam});
  const Conversion run =
      Convert({"-m", "dot", "--gt", "--sky", "20", "--earth", "290", "-o", dir_ / "out",
               dir_ / "nulls.ff", dir_ / "stray.ff", dir_ / "text.ff"});
  EXPECT_EQ(run.status, 7);
  const std::vector<std::string> answered = SplitLines(run.out);
  // The nine default elevations, all for nulls.txt, with nothing for the two refused tables.
  ASSERT_EQ(answered.size(), 9u) << run.out;
  for (const std::string& line : answered) {
    const std::vector<std::string> fields = Fields(line);
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_EQ(fields[0], (dir_ / "out/nulls.txt").string());
    // Still between sky and earth, although the nulls sit at the peak.
    EXPECT_GT(std::stod(fields[2]), 20);
    EXPECT_LT(std::stod(fields[2]), 290);
  }
  const std::string prefix = "orvane-convert: " + dir_.path().string() + "/";
  const std::string result =
      ": no antenna temperature for the result " + dir_.path().string() + "/out/";
  EXPECT_EQ(run.err,
            prefix + "stray.ff" + result +
                "stray.txt: it is not a full sphere: most directions below the horizon are "
                "-999.99 (a pattern over ground)\n" +
                prefix + "text.ff" + result +
                "text.txt: the value is not a number at azimuth 7, elevation -10\n");

  // A name holding a newline and a tab is quoted on every line and in every message.
  const std::string name = dir_ / "a\nb\tc.txt";
  // The result name holds a newline and a tab. Messages and lines must quote it as $'...' with
  // backslash-n and backslash-t escapes, so that each stays on one line and the tab-separated
  // fields stay intact.
  const Conversion named = Convert({"-m", "dot", "--gt", "--sky", "20", "--earth", "290",
                                    "--elevations", "0,10", dir_ / "text.ff", name});
  EXPECT_EQ(named.err, "orvane-convert: " + (dir_ / "text.ff").string() +
                           ": no antenna temperature for the result $'" + dir_.path().string() +
                           "/a\\nb\\tc.txt': the value is not a number at azimuth 7, elevation "
                           "-10\n");
  // A table that converts, so the quoted name is checked in the --gt lines too. With two
  // elevations, there are two lines.
  testing::WriteTable(dir_ / "beam.ff", {.gainDbi = Beam});
  const Conversion quoted = Convert({"-m", "dot", "--gt", "--sky", "20", "--earth", "290",
                                     "--elevations", "0,10", dir_ / "beam.ff", name});
  ASSERT_EQ(quoted.status, 0) << quoted.err;
  const std::vector<std::string> lines = SplitLines(quoted.out);
  ASSERT_EQ(lines.size(), 2u) << quoted.out;
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = Fields(line);
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_EQ(fields[0], "$'" + dir_.path().string() + "/a\\nb\\tc.txt'");
  }
}

// A plateau of equal 5 dB gains shaped like an L gives no single peak direction. The temperatures
// for elevations -4, 0 and 4 must match the separate Python tool's, read from the result as
// written, to 0.006 K.
TEST_F(GtOptionTest, AnLShapedPlateauIsTurnedFromWhereTheComputationApartTurnsIt) {
  // 5 dB at elevation 24 for azimuths 10 to 20 and at azimuth 10 for elevations 14 to 24, on a
  // weaker pattern.
  testing::WriteTable(dir_ / "l.ff", {.gainDbi = [](double elevation, double azimuth) {
                        const bool plateau = (elevation == 24 && azimuth >= 10 && azimuth <= 20) ||
                                             (azimuth == 10 && elevation >= 14 && elevation <= 24);
                        return plateau ? 5.0 : Beam(elevation, azimuth) - 6;
                      }});
  const Conversion run = Convert({"-m", "dot", "--gt", "--sky", "200", "--earth", "290",
                                  "--elevations", "-4,0,4", dir_ / "l.ff", dir_ / "l.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Computed apart, with numpy, from the result as written.
  const std::string command =
      "/usr/bin/python3 " ORVANE_SOURCE "/tools/antenna_temperature.py --result " +
      (dir_ / "l.txt").string() + " 200 290 -4,0,4 > " + (dir_ / "reference").string();
  // The tool must exit 0. Its output has one line per elevation, the elevation then the
  // temperature, and those are the columns compared below.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> reference = SplitLines(testing::ReadFile(dir_ / "reference"));
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(reference.size(), 3u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    EXPECT_EQ(Fields(lines[k])[1], Fields(reference[k])[0]);
    EXPECT_NEAR(std::stod(Fields(lines[k])[2]), std::stod(Fields(reference[k])[1]), 0.006);
  }
}

TEST_F(GtOptionTest, PatternsWithDeepNullsAreAnsweredAsTheComputationApartAnswers) {
  // nec2c prints -999.99 for every gain below -200 dBi: beside these nulls the gains are less
  // than 30 dB down.
  for (const std::string model : {"wire_end_fed_2wl", "dipoles_antiphased_1wl"}) {
    SCOPED_TRACE(model);
    const std::string output = Nec(model);
    // Without a -999.99 in the output, the case would not test nulls at all, so this is asserted
    // first.
    ASSERT_NE(output.find("-999.99"), std::string::npos);
    const fs::path path = dir_ / (model + ".out");
    const Conversion run = Convert({"-m", "dot", "--gt", "--sky", "200", "--earth", "290",
                                    "--elevations", "0,10,30,60", path, dir_ / "r.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Here the tool reads the nec2c output itself, without --result, where the plateau test had it
    // read the written result.
    const std::string command = "/usr/bin/python3 " ORVANE_SOURCE "/tools/antenna_temperature.py " +
                                path.string() + " 200 290 0,10,30,60 > " +
                                (dir_ / "reference").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> reference = SplitLines(testing::ReadFile(dir_ / "reference"));
    const std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    ASSERT_EQ(reference.size(), 4u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE(lines[k]);
      EXPECT_NEAR(std::stod(Fields(lines[k])[2]), std::stod(Fields(reference[k])[1]), 0.006);
    }
  }
}

// One stray gain among the -999.99 values below the horizon still leaves a pattern over ground:
// status 7, no lines, and the refusal on standard error.
TEST_F(GtOptionTest, AStrayValueBelowTheHorizonLeavesAPatternOverGround) {
  // A horizontal dipole over perfect ground, exported as a table whose lower half is -999.99
  // but for -40.00 at azimuth 45, elevation -45.
  std::vector<std::string> table = testing::EznecTablesOf(Nec("dipole_over_perfect_ground")).at(0);
  // DataFileLine gives a line number counted from 1, hence the -1 for the vector index. at()
  // throws rather than reading past the table.
  std::string& stray = table.at(static_cast<std::size_t>(testing::DataFileLine(135, 45) - 1));
  ASSERT_EQ(testing::TotField(stray), "   -999.99");
  // Columns 26 to 35, the EZNEC Tot dB field, are replaced with a value of the same width.
  stray.replace(25, 10, "    -40.00");
  testing::WriteFile(dir_ / "stray.ff", testing::JoinLines(table, testing::LineEnd::kCrLf));
  const Conversion run = Convert({"-m", "dot", "--gt", "--sky", "200", "--earth", "290",
                                  dir_ / "stray.ff", dir_ / "r.txt"});
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orvane-convert: " + (dir_ / "stray.ff").string() +
                         ": no antenna temperature for the result " + (dir_ / "r.txt").string() +
                         ": it is not a full sphere: most directions below the horizon are "
                         "-999.99 (a pattern over ground)\n");
}

// The budget's two lines that give the efficiency, in watts, for each budget of an output.
std::vector<std::pair<double, double>> Budgets(const std::string& output) {
  // Each pair is (input, radiated), read after the 15-character labels that follow one POWER
  // BUDGET heading; strtod skips the spaces before each number. The search for the next heading
  // starts one past this one, so each budget is read once.
  std::vector<std::pair<double, double>> budgets;
  for (std::size_t at = output.find("POWER BUDGET"); at != std::string::npos;
       at = output.find("POWER BUDGET", at + 1)) {
    const std::size_t input = output.find("INPUT POWER   =", at);
    const std::size_t radiated = output.find("RADIATED POWER=", at);
    budgets.emplace_back(std::strtod(output.c_str() + input + 15, nullptr),
                         std::strtod(output.c_str() + radiated + 15, nullptr));
  }
  return budgets;
}

// Built from the free-space Yagi. Each EX card becomes two, and the RP card becomes two with an LD
// 5 card between them. nec2c thus computes a lossless pattern first and then one with conductor
// loss.
TEST_F(GtOptionTest, TheLossesOfAModelComeFromTheEnginesPowerBudgetBeforeItsPattern) {
  // Two sources on the driven element; a pattern lossless, then aluminium elements (LD 5, the
  // conductivity in S/m) loaded between the two RP cards, which prints a second budget.
  std::string model;
  for (const std::string& line :
       SplitLines(testing::ReadFile(testing::NecModel("yagi_free_space")))) {
    if (line.starts_with("EX")) {
      model += "EX 0 2 10 0 1 0\nEX 0 2 12 0 1 0\n";
    } else if (line.starts_with("RP")) {
      model += "RP 0 181 361 1000 0 0 1 1\nLD 5 0 0 0 3.72E7\nRP 0 181 361 1000 0 0 1 1\n";
    } else {
      model += line + "\n";
    }
  }
  testing::WriteFile(dir_ / "loaded.nec", model);
  const std::string output = testing::RunNec2c(dir_ / "loaded.nec", dir_ / "loaded.out");
  const std::vector<std::pair<double, double>> budgets = Budgets(output);
  ASSERT_EQ(budgets.size(), 2u) << "nec2c prints a budget for each loading";
  // Lossless, nec2c radiates exactly what it is fed, so the two figures read are equal. Loaded,
  // less is radiated.
  EXPECT_EQ(budgets[0].first, budgets[0].second);
  EXPECT_LT(budgets[1].second, budgets[1].first);

  // -o names the test folder itself. One elevation and two patterns give two lines, with no
  // summary.
  const Conversion run = Convert({"-m", "dot", "--gt", "--sky", "200", "--earth", "290",
                                  "--elevations", "10", "-o", dir_.path(), dir_ / "loaded.out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(Fields(lines[0])[5], "0.00");
  // The loss temperature expected from the second budget: the share of input power not radiated,
  // times 290 K.
  const double loss = (1 - budgets[1].second / budgets[1].first) * 290;
  EXPECT_GT(loss, 1);
  EXPECT_NEAR(std::stod(Fields(lines[1])[5]), loss, 0.01);
  // The losses cost G/T beyond the gain they take.
  EXPECT_LT(std::stod(Fields(lines[1])[4]) - std::stod(Fields(lines[1])[3]),
            std::stod(Fields(lines[0])[4]) - std::stod(Fields(lines[0])[3]));
}

}  // namespace
}  // namespace orvane

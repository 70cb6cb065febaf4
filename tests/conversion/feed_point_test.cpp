/*
 * Tests the reading of the antenna input parameters block that a NEC-2 engine prints for a
 * frequency, and the standing wave ratio worked out from its impedance. A FeedPointBlock is built
 * with the output line number of the block's title. It is fed the following lines through AddLine
 * until AddLine returns false, then emptied with Take into a FeedPoint. That FeedPoint holds
 * either the excitations, each with its parsed numbers and printed texts, or the reason they are
 * missing. NecOutputReader is fed a whole output, then Finish, then TakeSection until it gives
 * nothing, and each section carries the feed point of its own frequency.
 */
#include "conversion/feed_point.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/nec_pattern.h"

namespace orvane {
namespace {

// The block's title as nec2c prints it; only the whole-output test uses it, since FeedPointBlock
// is handed the lines after the title.
constexpr const char* kTitle = "                        --------- ANTENNA INPUT PARAMETERS ---------";
constexpr const char* kHeader1 =
    "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        "
    "ADMITTANCE (MHOS)     POWER";
constexpr const char* kHeader2 =
    "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY    REAL "
    "      IMAGINARY   (WATTS)";
// Tag 1, segment 11, impedance 78.146 + j40.255 in the seventh and eighth columns.
constexpr const char* kDipole =
    "    1    11  1.0000E+00  0.0000E+00  1.0113E-02 -5.2095E-03  7.8146E+01  4.0255E+01  "
    "1.0113E-02 -5.2095E-03  5.0565E-03";
constexpr const char* kSecond =
    "    2     6  1.0000E+00  0.0000E+00  9.3319E-03 -1.7445E-02  2.3842E+01 -4.4570E+01  "
    "9.3319E-03 -1.7445E-02  4.6659E-03";

TEST(FeedPointBlock, ReadsEachExcitationAsTheEnginePrintedIt) {
  FeedPointBlock block(10);
  // AddLine returns true for each line that belongs to the block; the empty line after the
  // excitations ends it with false.
  for (const char* line : {kHeader1, kHeader2, kDipole, kSecond}) EXPECT_TRUE(block.AddLine(line));
  EXPECT_FALSE(block.AddLine(""));
  const FeedPoint feed = block.Take();
  // An empty `missing` means the block was read whole; on failure the reason is printed with the
  // failure.
  ASSERT_FALSE(feed.missing) << *feed.missing;
  ASSERT_EQ(feed.excitations.size(), 2u);
  EXPECT_EQ(feed.excitations[0].tag, 1);
  EXPECT_EQ(feed.excitations[0].segment, 11);
  EXPECT_DOUBLE_EQ(feed.excitations[0].resistance, 78.146);
  EXPECT_DOUBLE_EQ(feed.excitations[0].reactance, 40.255);
  // The printed text of each impedance part is kept beside its parsed double.
  EXPECT_EQ(feed.excitations[0].resistanceText, "7.8146E+01");
  EXPECT_EQ(feed.excitations[1].tag, 2);
  EXPECT_DOUBLE_EQ(feed.excitations[1].reactance, -44.57);
  EXPECT_EQ(feed.excitations[1].reactanceText, "-4.4570E+01");
}

TEST(FeedPointBlock, ADamagedOrShortBlockGivesNoNumberButItsReason) {
  // "-nan" is padded to the same ten characters, so every other column stays in place and only
  // this value is wrong.
  std::string nan = kDipole;
  nan.replace(nan.find("7.8146E+01"), 10, "      -nan");
  std::string cut = kDipole;
  // The line ends just before the reactance, leaving too few fields.
  cut.resize(cut.find("4.0255E+01"));
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool ended;
    const char* reason;
  };
  const Case cases[] = {
      {"a resistance not a number", {kHeader1, kHeader2, nan, ""}, true, "line 13 is not an excitation"},
      {"a line cut short", {kHeader1, kHeader2, kDipole, cut, ""}, true, "line 14 is not an excitation"},
      {"no column header", {kHeader2, kDipole, ""}, true, "line 11 is not the block's column header"},
      {"no excitation", {kHeader1, kHeader2, ""}, true, "line 13: the block lists no excitation"},
      {"the output ends inside", {kHeader1, kHeader2, kDipole}, false, "cut short by the output's end"},
  };
  for (const Case& c : cases) {
    FeedPointBlock block(10);
    for (const std::string& line : c.lines) {
      // Stops at the first line AddLine refuses, as a reader of the output would.
      if (!block.AddLine(line)) break;
    }
    const FeedPoint feed = block.Take();
    EXPECT_TRUE(feed.excitations.empty()) << c.what;
    ASSERT_TRUE(feed.missing) << c.what;
    EXPECT_NE(feed.missing->find(c.reason), std::string::npos) << c.what << ": " << *feed.missing;
    // Each reason also names the line of the block's title.
    EXPECT_NE(feed.missing->find("of line 10"), std::string::npos) << c.what;
  }
}

// The reader attaches the block of a frequency to its sections, and never the block of an
// earlier frequency to a later one that printed none.
TEST(FeedPointBlock, EachSectionTakesTheBlockOfItsOwnFrequency) {
  NecOutputReader reader;
  const std::vector<std::string> output = {
      "                          NUMERICAL ELECTROMAGNETICS CODE (nec2c)",
      "                                    FREQUENCY : 1.4100E+01 MHz",
      kTitle, kHeader1, kHeader2, kDipole, "",
      "                            ---------- RADIATION PATTERNS -----------",
      "  ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   ",
      "  THETA     PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE",
      "  DEGREES  DEGREES        DB       DB       DB       RATIO   DEGREES",
      "    0.00     0.00    -3.00  -999.99    -3.00     0.0000     0.00  LINEAR   "
      "1.0000E+00    0.00   0.0000E+00    0.00",
      "",
      "                                    FREQUENCY : 1.4200E+01 MHz",
      "                            ---------- RADIATION PATTERNS -----------",
      "  ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   ",
      "  THETA     PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE",
      "  DEGREES  DEGREES        DB       DB       DB       RATIO   DEGREES",
      "    0.00     0.00    -3.00  -999.99    -3.00     0.0000     0.00  LINEAR   "
      "1.0000E+00    0.00   0.0000E+00    0.00",
      "",
  };
  for (const std::string& line : output) reader.AddLine(line);
  // Finish closes the last section once the output's lines run out.
  reader.Finish();
  std::vector<NecSection> sections;
  while (auto section = reader.TakeSection()) sections.push_back(std::move(*section));
  ASSERT_EQ(sections.size(), 2u);
  // The frequency is named by the shortest decimal of 1.4100E+01.
  EXPECT_EQ(sections[0].frequencyMhz, "14.1");
  ASSERT_EQ(sections[0].feedPoint.excitations.size(), 1u);
  EXPECT_DOUBLE_EQ(sections[0].feedPoint.excitations[0].resistance, 78.146);
  EXPECT_EQ(sections[1].frequencyMhz, "14.2");
  EXPECT_TRUE(sections[1].feedPoint.excitations.empty());
  // The second frequency printed no block, so it carries the reason NoFeedPointPrinted gives, not
  // the first frequency's excitation.
  EXPECT_EQ(sections[1].feedPoint.missing, NoFeedPointPrinted().missing);
}

// With reflection |(z - z0) / (z + z0)|, 50 + j50 against 50 gives 50 / 111.8 = 0.447, and (1 +
// 0.447) / (1 - 0.447) = 2.618. A resistance of zero or less gives no ratio.
TEST(StandingWaveRatio, AgainstTheLine) {
  struct Case {
    double r, x, z0;
    std::optional<double> swr;
  };
  const Case cases[] = {
      {50, 0, 50, 1},       {100, 0, 50, 2},          {25, 0, 50, 2},
      {50, 50, 50, 2.6180339887}, {73, 0, 73, 1}, {0, 10, 50, std::nullopt},
      {-5, 0, 50, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> swr = StandingWaveRatio(c.r, c.x, c.z0);
    ASSERT_EQ(swr.has_value(), c.swr.has_value()) << c.r << " " << c.x;
    if (swr) {
      EXPECT_NEAR(*swr, *c.swr, 1e-9) << c.r << " " << c.x;
    }
  }
}

}  // namespace
}  // namespace orvane

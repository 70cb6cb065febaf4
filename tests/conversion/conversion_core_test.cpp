// The conversion rules shared by the window program and the batch converter.

#include "conversion/conversion_core.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Characters 26 to 35 are indexes 25 to 34. A line that ends early gives only the characters it
// has, and a line of 25 characters or fewer gives an empty field.
TEST(TotDbField, TakesCharacters26To35AsTheyStand) {
  const struct {
    Text line;
    Text field;
  } cases[] = {
      {"  4      -31.72     -8.60     -8.58 -12.4  18.0", "     -8.58"},  // EZNEC
      {"  7   -26.49     -8.27     -8.21", "  -8.21"},                     // 4nec2, ends at 32
      {std::string(25, 'x'), ""},
      {std::string(25, 'x') + "12345", "12345"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TotDbField(c.line), c.field) << c.line;
}

// A step counts only from azimuth N to N+1. The last data line must begin with "360" in its first
// three columns, so a leading blank or a bare "36" fails.
TEST(TableChecks, AzimuthStepAndLastLine) {
  EXPECT_TRUE(IsOneDegreeStep(AzimuthValue(AzimuthText("  0   -1.00")),
                              AzimuthValue(AzimuthText("  1   -1.00"))));
  EXPECT_FALSE(IsOneDegreeStep(AzimuthValue(AzimuthText("  0")), AzimuthValue(AzimuthText("  2"))));
  // Azimuths in four columns leave blanks in the first three: both read 0.
  EXPECT_FALSE(IsOneDegreeStep(AzimuthValue(AzimuthText("   0")), AzimuthValue(AzimuthText("   1"))));
  EXPECT_TRUE(IsLastDataLine("360      -31.72"));
  EXPECT_FALSE(IsLastDataLine(" 360     -31.72"));
  EXPECT_FALSE(IsLastDataLine("36"));
}

// markAt8 and markAt5 flag a mark found at that character of the field. When both are set,
// character 5's mark is the detected one.
TEST(DetectMark, Slot1AloneDecidesAndCharacter5Wins) {
  const struct {
    Text slot1;
    std::int16_t markAt8;
    std::int16_t markAt5;
    Text detected;
  } cases[] = {
      {"     -8.58", 1, 0, "."},  // EZNEC field, mark as character 8
      {"  -8,21", 0, 1, ","},     // 4nec2 field, mark as character 5
      {"  -8,21.5", 1, 1, ","},   // both: character 5's
      {"    -8.215", 0, 0, ""},   // 3 decimals: no mark at 5 or 8
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    // A fresh detection per case, because findings persist across calls.
    MarkDetection detection;
    DetectMark(c.slot1, detection);
    EXPECT_EQ(detection.markAt8, c.markAt8) << c.slot1;
    EXPECT_EQ(detection.markAt5, c.markAt5) << c.slot1;
    EXPECT_EQ(detection.detectedMark, c.detected) << c.slot1;
  }
}

// A second field with no mark at 5 or 8 clears neither the earlier flag nor the detected mark.
TEST(DetectMark, AnotherPassKeepsEarlierFindings) {
  MarkDetection detection;
  DetectMark("     -8.58", detection);
  DetectMark("    -8.215", detection);
  EXPECT_EQ(detection.markAt8, 1);
  EXPECT_EQ(detection.detectedMark, ".");
}

// Every '.' or ',' becomes the wanted mark in place, with no character moved. In "1.2,3" with '.'
// wanted, only the comma changes.
TEST(ReplaceMarks, ReplacesWhereTheMarkStandsAndMovesNothing) {
  const struct {
    Text before;
    char wanted;
    Text after;
  } cases[] = {
      {"     -8.58", ',', "     -8,58"},
      {"-3.25", ',', "-3,25"},
      {"  -8.21   ", ',', "  -8,21   "},
      {"  -8,215", '.', "  -8.215"},
      {"-999.99", ',', "-999,99"},
      {"    -12", ',', "    -12"},
      {"1.2,3", '.', "1.2.3"},
      {"", ',', ""},
  };
  for (const auto& c : cases) {
    ShortText slot(c.before);
    ReplaceMarks(slot, c.wanted);
    EXPECT_EQ(slot.View(), c.after) << c.before;
  }
}

}  // namespace
}  // namespace orvane

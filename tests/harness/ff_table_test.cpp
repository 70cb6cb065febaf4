// The generated far-field tables must look like the users' EZNEC and 4nec2 exports, and the
// expected-result builder must place and re-mark their values as the program should: every
// end-to-end scenario and benchmark trusts both.
#include "tests/harness/ff_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/expected_result.h"
#include "tests/harness/temp_dir.h"

namespace orvane::testing {
namespace {

// One result line per direction: 361 azimuths times 181 thetas gives 65,341, whatever the table
// holds.
constexpr std::size_t kResultLines = 65'341;

// The first three characters of a data line, right-aligned: 4 gives "  4", 360 gives "360", and
// the 720 of a 2-degree table still fits.
std::string Azimuth3(int degrees) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", degrees);
  return text;
}

// Blanks, an optional minus, digits, the mark and exactly `decimals` digits.
bool IsRightAlignedNumber(std::string_view column, char mark, int decimals) {
  // An all-blank column is no number. For example, "     -8.58" with '.' and 2 skips five blanks
  // and the minus, reads the digit 8, finds the mark at index 7 and then two digits that end the
  // column.
  std::size_t i = column.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (column[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < column.size() && column[i] >= '0' && column[i] <= '9') ++i;
  // At least one digit must come before the mark, so ".58" and "-.58" fail, as does a column that
  // ends before any mark.
  if (i == digits || i >= column.size() || column[i] != mark) return false;
  const std::size_t fraction = ++i;
  while (i < column.size() && column[i] >= '0' && column[i] <= '9') ++i;
  // Trailing blanks fail too, since the fraction digits must run to the column's end.
  return i == column.size() && i - fraction == static_cast<std::size_t>(decimals);
}

// The default tables, made once: the generator is deterministic.
const std::vector<std::string>& DefaultTable(TableLayout layout, char mark) {
  // Entries are keyed by layout and mark; try_emplace inserts an empty vector, and only a new
  // entry is filled. Returned references stay valid because std::map nodes do not move when later
  // entries are added.
  static std::map<std::pair<TableLayout, char>, std::vector<std::string>> cache;
  auto [entry, made] = cache.try_emplace({layout, mark});
  if (made) entry->second = TableLines({.layout = layout, .mark = mark});
  return entry->second;
}

// The expected geometry of one option set. The H and Tot columns are checked 10 characters wide in
// every layout.
struct LayoutCase {
  const char* name;
  TableOptions options;
  std::size_t lineLength;
  // EZNEC's V column spans characters 4 to 15 (12 wide) and 4nec2's spans 4 to 12 (9 wide); H
  // starts at 16 or 13, and Tot at 26 or 23.
  std::size_t vStart, vWidth, hStart, totStart;  // columns counted from 1
  // EZNEC's field is its whole Tot column, so with 2 decimals the mark is character 8 of 10 ("
  // -999.99"). 4nec2's field is the last 7 characters of its Tot column ("  -8.21"), with the mark
  // at 5. One more decimal moves the mark one place to the left.
  std::size_t markInField;                       // position of the mark within characters 26 to 35
};

// Covers both layouts with both marks, a 3-decimal table of each layout and a 2-degree EZNEC
// table.
const LayoutCase kLayouts[] = {
    {"eznec dot", {.layout = TableLayout::kEznec, .mark = '.'}, 35, 4, 12, 16, 26, 8},
    {"eznec comma", {.layout = TableLayout::kEznec, .mark = ','}, 35, 4, 12, 16, 26, 8},
    {"4nec2 dot", {.layout = TableLayout::kFournec2, .mark = '.'}, 32, 4, 9, 13, 23, 5},
    {"4nec2 comma", {.layout = TableLayout::kFournec2, .mark = ','}, 32, 4, 9, 13, 23, 5},
    {"eznec 3 decimals",
     {.layout = TableLayout::kEznec, .mark = ',', .decimals = 3},
     35,
     4,
     12,
     16,
     26,
     7},
    {"4nec2 3 decimals",
     {.layout = TableLayout::kFournec2, .mark = '.', .decimals = 3},
     32,
     4,
     9,
     13,
     23,
     4},
    {"eznec 2-degree",
     {.layout = TableLayout::kEznec, .mark = '.', .stepDeg = 2},
     35,
     4,
     12,
     16,
     26,
     8},
};

TEST(FarFieldTable, HasTheBlocksAndColumnsOfTheExport) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    const TableOptions& o = c.options;
    const std::vector<std::string> lines = TableLines(o);
    ASSERT_EQ(lines.size(), 65'893u);
    EXPECT_EQ(lines[7], std::string("Frequency = 14") + o.mark + "1 MHz");

    // At and below the horizon the Tot column must hold the no-gain value in 10 characters: "
    // -999.99" with 2 decimals, "  -999.990" with 3.
    const std::string null = std::string(o.decimals == 2 ? "   -999" : "  -999") + o.mark +
                             (o.decimals == 2 ? "99" : "990");
    // The cap only ends the data-line loop; the header lines of later blocks are still checked.
    int bad = 0;  // reports the first few faulty lines only
    for (int block = 1; block <= kBlockCount; ++block) {
      const std::size_t header = static_cast<std::size_t>(364 * block - 355);  // index of 1st
      // Block 1 is elevation -90 and block 181 is elevation +90.
      const int elevation = block - 91;
      EXPECT_EQ(lines[header], "");
      EXPECT_EQ(lines[header + 1],
                "Azimuth Pattern Elevation Angle = " + std::to_string(elevation) + " deg.");
      EXPECT_TRUE(lines[header + 2].starts_with(" Deg      V dB") ||
                  lines[header + 2].starts_with(" Deg    V dB"));
      // n is the azimuth index; a 2-degree table prints n × 2 in the first three characters.
      for (int n = 0; n <= 360 && bad < 5; ++n) {
        const std::string& line = lines[header + 3 + static_cast<std::size_t>(n)];
        const std::string_view view = line;
        const std::string field = TotField(line);
        // The field holds lineLength - 25 characters: 10 for EZNEC and 7 for 4nec2, whose lines
        // end at character 32.
        const bool ok =
            line.size() == c.lineLength && view.substr(0, 3) == Azimuth3(n * o.stepDeg) &&
            IsRightAlignedNumber(view.substr(c.vStart - 1, c.vWidth), o.mark, o.decimals) &&
            IsRightAlignedNumber(view.substr(c.hStart - 1, 10), o.mark, o.decimals) &&
            IsRightAlignedNumber(view.substr(c.totStart - 1, 10), o.mark, o.decimals) &&
            field.size() == c.lineLength - 25 && field[c.markInField - 1] == o.mark &&
            (elevation > 0 || view.substr(c.totStart - 1, 10) == null);
        if (!ok) {
          ++bad;
          // header + 3 + n is the index, so adding 1 gives the file line.
          ADD_FAILURE() << "file line " << header + 4 + static_cast<std::size_t>(n) << ": \""
                        << line << '"';
        }
      }
    }
  }
}

TEST(FarFieldTable, SamplesFromTheExportsFitTheSameColumns) {
  // Lines as the users' exports print them, checked by the same column rules.
  const std::string eznec = "  4      -31.72     -8.60     -8.58 ";
  const std::string fournec2 = "  7   -26.49     -8.27     -8.21";
  // The EZNEC sample is 36 characters long with a trailing blank; TotField ignores that blank and
  // takes characters 26 to 35.
  EXPECT_TRUE(IsRightAlignedNumber(std::string_view(eznec).substr(25, 10), '.', 2));
  EXPECT_EQ(TotField(eznec), "     -8.58");
  // The 4nec2 sample ends at character 32, so its field is only characters 26 to 32.
  EXPECT_TRUE(IsRightAlignedNumber(std::string_view(fournec2).substr(22, 10), '.', 2));
  EXPECT_EQ(TotField(fournec2), "  -8.21");
  // Character 5 of a 4nec2 field is its mark, matching markInField.
  EXPECT_EQ(TotField(fournec2)[4], '.');
}

TEST(FarFieldTable, DataFileLineFindsTheLineOfEachDirection) {
  // Theta 180 is block 1: 9 preamble lines + 3 header lines + 1 gives 13, and azimuth 360 adds
  // 360. Theta 0 is block 181: 9 + 180 × 364 + 3 + 1 gives 65,533, and its last line, 65,893, is
  // the table's last.
  EXPECT_EQ(DataFileLine(180, 0), 13);
  EXPECT_EQ(DataFileLine(180, 360), 373);
  EXPECT_EQ(DataFileLine(0, 0), 65'533);
  EXPECT_EQ(DataFileLine(0, 360), 65'893);
  const std::vector<std::string>& lines = DefaultTable(TableLayout::kEznec, '.');
  for (int theta = 0; theta <= 180; ++theta) {
    SCOPED_TRACE(theta);
    const std::size_t first = static_cast<std::size_t>(DataFileLine(theta, 0) - 1);
    // first - 2 is the block's heading line, two lines above azimuth 0; its elevation is 90 -
    // theta.
    EXPECT_EQ(lines[first - 2],
              "Azimuth Pattern Elevation Angle = " + std::to_string(90 - theta) + " deg.");
    EXPECT_TRUE(lines[first].starts_with("  0"));
    EXPECT_TRUE(lines[static_cast<std::size_t>(DataFileLine(theta, 360) - 1)].starts_with("360"));
  }
}

// A misplaced value goes unnoticed when the two directions share their gain: the pattern must
// not be mirror-symmetric in azimuth.
TEST(FarFieldTable, GainsTellMirroredDirectionsApart) {
  const std::vector<std::string>& lines = DefaultTable(TableLayout::kEznec, '.');
  const auto tot = [&](int theta, int azimuth) {
    return TotField(lines[static_cast<std::size_t>(DataFileLine(theta, azimuth) - 1)]);
  };
  int compared = 0;
  int same = 0;
  std::set<std::string> distinct;
  // Only elevations 1 to 89 are compared, because the horizon and everything below it hold the
  // no-gain value. Azimuth 90 is skipped because 180 - 90 would compare it with itself.
  for (int theta = 1; theta < 90; ++theta) {
    for (int azimuth = 1; azimuth < 180; ++azimuth) {
      if (azimuth == 90) continue;
      compared += 3;
      // Compares the mirror across the 0-180 axis, the mirror across the 90-270 axis, and the
      // opposite direction.
      same += (tot(theta, azimuth) == tot(theta, 360 - azimuth)) +
              (tot(theta, azimuth) == tot(theta, 180 - azimuth)) +
              (tot(theta, azimuth) == tot(theta, 180 + azimuth));
      distinct.insert(tot(theta, azimuth));
    }
  }
  // Fewer than 5% of the pairs may match, out of 89 × 178 × 3 = 47,526 comparisons.
  EXPECT_LT(same * 20, compared) << same << " of " << compared << " mirrored pairs are equal";
  // More than 2,000 distinct values among the 15,842 compared fields, so the pattern is not a few
  // flat levels.
  EXPECT_GT(distinct.size(), 2000u);
  // Azimuth 0 and 360 are the same direction and must agree.
  EXPECT_EQ(tot(45, 0), tot(45, 360));
}

TEST(FarFieldTable, LineEndsFollowEveryLine) {
  const TableOptions base{.layout = TableLayout::kFournec2, .mark = ','};
  const std::vector<std::string> lines = TableLines(base);
  const struct {
    LineEnd lineEnd;
    std::string_view end;
  } cases[] = {{LineEnd::kCrLf, "\r\n"}, {LineEnd::kLf, "\n"}, {LineEnd::kCr, "\r"}};
  for (const auto& c : cases) {
    TableOptions options = base;
    options.lineEnd = c.lineEnd;
    const std::string bytes = TableBytes(options);
    std::vector<std::string> split;
    // Splits only on the expected end. A missing end after the last line fails the find, and any
    // other \r or \n left inside a line means a different end was written.
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = bytes.find(c.end, start);
      ASSERT_NE(end, std::string::npos) << "the last line has no line end";
      const std::string line = bytes.substr(start, end - start);
      ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a stray line-end byte";
      split.push_back(line);
      start = end + c.end.size();
    }
    // Equal lines with no leftover bytes show that exactly one end follows each line.
    EXPECT_EQ(split, lines);
  }

  TempDir dir;
  WriteTable(dir / "table.txt", base);
  // Read in binary, so the stream translates no line end.
  std::ifstream in(dir / "table.txt", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(written, TableBytes(base));
}

// Every mutation changes what it says and nothing else.
TEST(FarFieldTable, MutationsChangeOnlyWhatTheyName) {
  const std::vector<std::string>& full = DefaultTable(TableLayout::kEznec, '.');
  const std::size_t last = 65'892;  // index of file line 65,893
  const struct {
    const char* name;
    TableOptions options;
    std::vector<std::size_t> changed;  // indexes of the lines expected to differ
    std::size_t lineCount;
  } cases[] = {
      {"empty", {.lineCount = 0}, {}, 0},
      {"11 lines", {.lineCount = 11}, {}, 11},
      {"13 lines", {.lineCount = 13}, {}, 13},
      {"one line short", {.lineCount = 65'892}, {}, 65'892},
      {"shifted last line", {.lastLine = LastLine::kShifted}, {last}, 65'893},
      {"two-character last line", {.lastLine = LastLine::kTwoCharacters}, {last}, 65'893},
      {"cuts", {.cuts = {{13, 25}, {14, 30}, {65'893, 2}}}, {12, 13, last}, 65'893},
      {"extra lines", {.lineCount = 65'900}, {}, 65'900},
      {"fields", {.fields = {{13, "  1.2,3.45"}, {10, "x"}}}, {9, 12}, 65'893},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = TableLines(c.options);
    ASSERT_EQ(lines.size(), c.lineCount);
    std::vector<std::size_t> changed;
    // Only indexes both tables have are compared, so a truncated or extended table reports only
    // changes within the shared prefix.
    for (std::size_t i = 0; i < std::min(lines.size(), full.size()); ++i) {
      if (lines[i] != full[i]) changed.push_back(i);
    }
    EXPECT_EQ(changed, c.changed);
  }

  const std::vector<std::string> shifted = TableLines({.lastLine = LastLine::kShifted});
  EXPECT_EQ(shifted[last], " " + full[last]);
  EXPECT_TRUE(shifted[last].starts_with(" 36"));
  EXPECT_EQ(TableLines({.lastLine = LastLine::kTwoCharacters})[last], "36");

  const std::vector<std::string> cut = TableLines({.cuts = {{13, 25}, {14, 30}}});
  // A line cut to 25 characters has no character 26, so its field is empty; a line cut to 30 keeps
  // characters 26 to 30 as its field.
  EXPECT_EQ(cut[12], full[12].substr(0, 25));
  EXPECT_EQ(TotField(cut[12]), "");
  EXPECT_EQ(cut[13].size(), 30u);
  EXPECT_EQ(TotField(cut[13]), full[13].substr(25, 5));

  // Lines after the table start the table over, from the first block's header on.
  const std::vector<std::string> extra = TableLines({.lineCount = 65'900});
  EXPECT_EQ(std::vector<std::string>(extra.begin() + 65'893, extra.end()),
            std::vector<std::string>(full.begin() + 9, full.begin() + 16));

  const std::vector<std::string> fields = TableLines({.fields = {{13, "  1.2,3.45"}, {10, "x"}}});
  EXPECT_EQ(fields[12], full[12].substr(0, 25) + "  1.2,3.45");
  EXPECT_EQ(fields[9], std::string(25, ' ') + "x");  // a short line is filled up with blanks

  EXPECT_THROW(TableLines({.cuts = {{65'894, 3}}}), std::out_of_range);
  EXPECT_THROW(TableLines({.fields = {{0, "x"}}}), std::out_of_range);
}

TEST(FarFieldTable, TrailingBlanksFollowTheTotColumn) {
  for (const TableLayout layout : {TableLayout::kEznec, TableLayout::kFournec2}) {
    const std::vector<std::string>& plain = DefaultTable(layout, '.');
    const std::vector<std::string> padded = TableLines({.layout = layout, .trailingBlanks = 3});
    // The first data line, a data line in block 55 (elevation -36) and the table's last line.
    for (const int fileLine : {13, 20'000, 65'893}) {
      const std::string& line = padded[static_cast<std::size_t>(fileLine - 1)];
      // Exactly three blanks are appended and nothing else changes, giving 38-character EZNEC
      // lines and 35-character 4nec2 lines.
      EXPECT_EQ(line, plain[static_cast<std::size_t>(fileLine - 1)] + "   ");
      // EZNEC's field stays as it was; 4nec2's is filled up to 10 characters by the blanks.
      EXPECT_EQ(TotField(line).size(), 10u);
    }
  }
}

TEST(FarFieldTable, TwoDegreeTableStepsItsAzimuthNumbersByTwo) {
  const std::vector<std::string> lines = TableLines({.stepDeg = 2});
  EXPECT_TRUE(lines[12].starts_with("  0"));
  EXPECT_TRUE(lines[13].starts_with("  2"));
  EXPECT_TRUE(lines[372].starts_with("720"));
  EXPECT_TRUE(lines[65'892].starts_with("720"));
}

// The builder's own arithmetic against the generator's line numbers, for every direction.
TEST(ExpectedResult, PutsEveryDirectionOnItsAzimuthMajorLine) {
  for (const TableLayout layout : {TableLayout::kEznec, TableLayout::kFournec2}) {
    const std::vector<std::string>& table = DefaultTable(layout, '.');
    // The table's mark equals the wanted one, so values are compared exactly as the table prints
    // them.
    const std::vector<std::string> result = ExpectedResultLines(table, '.');
    ASSERT_EQ(result.size(), kResultLines);
    int bad = 0;
    for (int azimuth = 0; azimuth <= 360 && bad < 5; ++azimuth) {
      for (int theta = 0; theta <= 180 && bad < 5; ++theta) {
        // Azimuth-major order: each azimuth owns 181 consecutive lines, starting with theta 0
        // (elevation +90), so azimuth 1 at theta 0 is index 181.
        const std::size_t k = static_cast<std::size_t>(azimuth * 181 + theta);  // line k + 1
        const std::string& line = table[static_cast<std::size_t>(DataFileLine(theta, azimuth) - 1)];
        if (result[k] != TotField(line)) {
          ++bad;
          ADD_FAILURE() << "azimuth " << azimuth << " theta " << theta << ": \"" << result[k]
                        << "\" instead of \"" << TotField(line) << '"';
        }
      }
    }
  }
}

TEST(ExpectedResult, PlacesTheCornerLinesOfTheTable) {
  std::vector<std::string> table = DefaultTable(TableLayout::kEznec, '.');
  table[12].replace(25, 10, "AAAAAAAAAA");      // file line 13: azimuth 0, theta 180
  table[372].replace(25, 10, "BBBBBBBBBB");     // file line 373: azimuth 360, theta 180
  // Slot one keeps a real '.' as character 8, so the builder leaves the marks alone and the
  // letters pass through unchanged.
  table[65'532].replace(25, 10, "    -1.00C");  // file line 65,533: azimuth 0, theta 0
  table[65'892].replace(25, 10, "DDDDDDDDDD");  // file line 65,893: azimuth 360, theta 0
  const std::vector<std::string> result = ExpectedResultLines(table, '.');
  // The indexes work out as 180 = 0 × 181 + 180, 65,340 = 360 × 181 + 180, 0 for azimuth 0 at
  // theta 0, and 65,160 = 360 × 181.
  EXPECT_EQ(result[180], "AAAAAAAAAA");
  EXPECT_EQ(result[65'340], "BBBBBBBBBB");
  EXPECT_EQ(result[0], "    -1.00C");
  EXPECT_EQ(result[65'160], "DDDDDDDDDD");
}

TEST(ExpectedResult, ShortLinesGiveShortOrEmptyValues) {
  const std::vector<std::string> table =
      TableLines({.layout = TableLayout::kEznec, .cuts = {{13, 25}, {14, 30}, {15, 0}}});
  const std::vector<std::string> result = ExpectedResultLines(table, '.');
  EXPECT_EQ(result[180], "");
  EXPECT_EQ(result[181 + 180], table[13].substr(25, 5));
  EXPECT_EQ(result[2 * 181 + 180], "");

  // Values past the end of a short table stay empty; there are always 65,341 lines.
  const std::vector<std::string> shortResult =
      ExpectedResultLines(TableLines({.lineCount = 13}), '.');
  ASSERT_EQ(shortResult.size(), kResultLines);
  EXPECT_EQ(shortResult[180], TotField(DefaultTable(TableLayout::kEznec, '.')[12]));
  EXPECT_EQ(std::count(shortResult.begin(), shortResult.end(), ""), 65'340);
}

TEST(ExpectedResult, ReplacesMarksOnlyWhenSlotOneHoldsAnother) {
  // Slot 1 is file line 65,533; file line 13 (result line 181) shows whether marks were replaced.
  const struct {
    const char* slotOne;
    char wanted;
    bool replaced;
  } cases[] = {
      {"    -11.35", '.', false},  // mark as character 8
      {"    -11.35", ',', true},
      {"  -8,21", ',', false},  // mark as character 5 (4nec2)
      {"  -8,21", '.', true},
      {"1234,67.90", ',', false},  // both: character 5's mark counts
      {"1234,67.90", '.', true},
      {"   -11.350", '.', true},  // neither position holds a mark
      {"", ',', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.slotOne) + " wanted " + c.wanted);
    const std::vector<std::string> table =
        TableLines({.fields = {{65'533, c.slotOne}, {13, "  1.2,3.45"}}});
    const std::vector<std::string> result = ExpectedResultLines(table, c.wanted);
    const std::string marked(1, c.wanted);
    EXPECT_EQ(result[180],
              c.replaced ? "  1" + marked + "2" + marked + "3" + marked + "45" : "  1.2,3.45");
  }
}

TEST(ExpectedResult, RewritesEveryValueOfATableWithTheOtherMark) {
  for (const TableLayout layout : {TableLayout::kEznec, TableLayout::kFournec2}) {
    const std::vector<std::string>& dots = DefaultTable(layout, '.');
    const std::vector<std::string>& commas = DefaultTable(layout, ',');
    // The dot and comma tables differ only in their marks, so re-marking either one must give the
    // other's result.
    EXPECT_EQ(ExpectedResultLines(dots, ','), ExpectedResultLines(commas, ','));
    EXPECT_EQ(ExpectedResultLines(commas, '.'), ExpectedResultLines(dots, '.'));
  }
}

TEST(ExpectedResult, EndsEveryLineWithCrLf) {
  const std::vector<std::string>& table = DefaultTable(TableLayout::kFournec2, '.');
  const std::vector<std::string> lines = ExpectedResultLines(table, ',');
  // The bytes are the result lines with CrLf after each of them, the last one included.
  EXPECT_EQ(ExpectedResultBytes(table, ','), JoinLines(lines, LineEnd::kCrLf));
  const std::string bytes = ExpectedResultBytes(TableLines({.lineCount = 12}), '.');
  // Twelve lines hold no data line, so every result line is empty and the bytes are only 65,341
  // CrLf pairs.
  EXPECT_EQ(bytes.size(), 2 * kResultLines);  // 65,341 empty lines
}

}  // namespace
}  // namespace orvane::testing

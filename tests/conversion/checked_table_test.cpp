// The line-checked reader of tables: every data line and every block title checked against
// damaged tables, and each field stored in the slot of its direction.

#include "conversion/checked_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/harness/ff_table.h"

namespace orvane {
namespace {

using testing::DataFileLine;
using testing::TableLines;

// Hands a prepared vector of lines to ReadCheckedTable one at a time through the TableLineSource
// interface, so each damaged table is checked without a file.
class LinesInMemory final : public TableLineSource {
 public:
  explicit LinesInMemory(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Copies the next stored line into `line` and advances. Once every line has been handed out it
  // returns kEnd and leaves `line` as it was, so an empty vector ends at the first call.
  Next NextLine(Text& line) override {
    if (read_ == lines_.size()) return Next::kEnd;
    line = lines_[read_++];
    return Next::kLine;
  }

 private:
  std::vector<std::string> lines_;
  // Number of lines handed out so far, which is also the index of the next one to hand out.
  std::size_t read_ = 0;
};

using Kind = TableVerdict::Kind;

// One case: a named edit applied to a fresh full table, the verdict kind it must give, and the
// exact message it must give.
struct Damage {
  const char* what;
  std::function<void(std::vector<std::string>&)> apply;
  Kind kind;
  std::string problem;  // empty for an accepted table
};

std::size_t Index(int fileLine) {
  return static_cast<std::size_t>(fileLine - 1);
}

// Every case starts from a fresh undamaged table, so edits never accumulate from one case to the
// next.
TEST(ReadCheckedTable, RefusesEveryDamagedTableWithTheLineAtFault) {
  const int middle = DataFileLine(98, 152);  // line 30,013: azimuth 152 of theta 98
  const int lastOfBlock = DataFileLine(98, 360);      // line 30,221
  const int secondTitle = DataFileLine(179, 0) - 2;  // line 375, the data from line 377
  // Builds an edit that removes one file line. Every later line moves up by one, so the reader
  // finds the following line at the removed line's number.
  const auto erase = [](int fileLine) {
    return [fileLine](std::vector<std::string>& lines) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(Index(fileLine)));
    };
  };
  // Replaces the first occurrence of `from` in every line that holds it; the elevation-slice case
  // uses it to rename every block title at once.
  const auto replaceTitles = [](const std::string& from, const std::string& to) {
    return [from, to](std::vector<std::string>& lines) {
      for (std::string& line : lines) {
        if (const auto at = line.find(from); at != std::string::npos)
          line.replace(at, from.size(), to);
      }
    };
  };
  const Damage cases[] = {
      {"whole", [](auto&) {}, Kind::kAccepted, ""},
      {"lines after the last data line",
       [](auto& l) {
         // These trailing lines still give kAccepted, so nothing after the last data line is
         // checked.
         l.push_back("garbage");
         l.push_back("");
       },
       Kind::kAccepted, ""},
      {"titles give +90 and decimals",
       [&](auto& l) {
         // The first block's title sits two lines above its first data line, as secondTitle does.
         // A "+" sign and a comma mark with decimals must still match the elevations expected.
         l[Index(DataFileLine(0, 0) - 2)] = "Azimuth Pattern Elevation Angle = +90 deg.";
         l[Index(secondTitle)] = "Azimuth Pattern Elevation Angle = -89,00 deg.";
       },
       Kind::kAccepted, ""},
      {"a data line deleted", erase(middle), Kind::kWrongFormat,
       "line 30,013: expected the data line of azimuth 152"},
      {"the last data line of a block deleted", erase(lastOfBlock), Kind::kWrongFormat,
       "line 30,221: expected the data line of azimuth 360"},
      {"a preamble line deleted", erase(5), Kind::kWrongFormat,
       "line 13: expected the data line of azimuth 0"},
      {"a header line deleted", erase(secondTitle - 1), Kind::kWrongFormat,
       "line 377: expected the data line of azimuth 0"},
      {"a data line added", [&](auto& l) { l.insert(l.begin() + middle, l[Index(middle)]); },
       Kind::kWrongFormat, "line 30,014: expected the data line of azimuth 153"},
      {"a blank line added before a block",
       [&](auto& l) { l.insert(l.begin() + secondTitle - 2, ""); }, Kind::kWrongFormat,
       "line 377: expected the data line of azimuth 0"},
      {"one deleted and one added at the end",
       [&](auto& l) {
         // Deleting one line and appending a copy of the last keeps the line count full, so the
         // fault is still reported at the deletion and not at the table's end.
         l.erase(l.begin() + static_cast<std::ptrdiff_t>(Index(middle)));
         l.push_back(l.back());
       },
       Kind::kWrongFormat, "line 30,013: expected the data line of azimuth 152"},
      {"an azimuth typo", [&](auto& l) { l[Index(middle)].replace(0, 3, "125"); },
       Kind::kWrongFormat, "line 30,013: expected the data line of azimuth 152"},
      {"azimuth left-aligned", [&](auto& l) { l[Index(middle)].replace(0, 3, "152"); },
       Kind::kAccepted, ""},
      {"azimuth in four characters", [](auto& l) { l[12].insert(0, " "); }, Kind::kWrongFormat,
       "line 13: expected the data line of azimuth 0"},
      {"elevation slices",
       replaceTitles("Azimuth Pattern Elevation Angle", "Elevation Pattern Azimuth Angle"),
       Kind::kElevationSlices,
       "line 11: the table is in elevation slices (\"Elevation Pattern\"); export it in azimuth "
       "slices"},
      {"a title of another elevation",
       [&](auto& l) { l[Index(secondTitle)] = "Azimuth Pattern Elevation Angle = -88 deg."; },
       Kind::kWrongFormat,
       "line 375: expected the title of the block of elevation -89"},
      {"the last line shorter", [](auto& l) { l[Index(testing::kTableLineCount)] = "36"; },
       Kind::kWrongFormat, "line 65,893: expected the data line of azimuth 360"},
      {"the last line shifted",
       [](auto& l) {
         // This case rebuilds the whole table with the harness's shifted last line instead of
         // editing one line.
         testing::TableOptions shifted;
         shifted.lastLine = testing::LastLine::kShifted;
         l = TableLines(shifted);
       },
       Kind::kWrongFormat, "line 65,893: expected the data line of azimuth 360"},
      {"2-degree steps", [](auto& l) { l[13].replace(0, 3, "  2"); }, Kind::kNotOneDegree,
       "the FF Table must be of 1 deg. resolution but is not (lines 13 and 14 give azimuths 0 and "
       "2)"},
      {"empty", [](auto& l) { l.clear(); }, Kind::kWrongFormat,
       "the table is empty; a full table has 65,893 lines"},
      {"cut after a data line", [&](auto& l) { l.resize(Index(middle)); }, Kind::kWrongFormat,
       "the table ends at line 30,012; a full table has 65,893 lines"},
      {"cut in the first block", [](auto& l) { l.resize(1000); }, Kind::kWrongFormat,
       "the table ends at line 1,000; a full table has 65,893 lines"},
      {"cut before the first data line", [](auto& l) { l.resize(12); }, Kind::kWrongFormat,
       "the table ends at line 12; a full table has 65,893 lines"},
  };
  for (const Damage& c : cases) {
    // Default options give the undamaged table.
    std::vector<std::string> lines = TableLines({});
    c.apply(lines);
    LinesInMemory source(lines);
    ValueTable values;
    // ReadCheckedTable fills `values` as it reads; this test compares only the verdict.
    const TableVerdict verdict = ReadCheckedTable(source, values);
    // All cases share one test, so `c.what` names the failing case.
    EXPECT_EQ(verdict.kind, c.kind) << c.what;
    EXPECT_EQ(verdict.problem, c.problem) << c.what;
  }
}

TEST(ReadCheckedTable, StoresEachFieldInTheSlotOfItsDirection) {
  const std::vector<std::string> lines = TableLines({});
  LinesInMemory source(lines);
  ValueTable values;
  ASSERT_EQ(ReadCheckedTable(source, values).kind, Kind::kAccepted);
  // Theta and azimuth at both ends of their ranges and next to them, where a slip in the slot
  // layout would show.
  for (int theta : {0, 1, 90, 179, 180}) {
    for (int azimuth : {0, 1, 180, 359, 360}) {
      // The expected field is cut from the same file line by the harness, which finds that line
      // through DataFileLine independently of the reader.
      EXPECT_EQ(values.Slot(ValueTable::SlotOf(azimuth, theta))->View(),
                testing::TotField(lines[Index(DataFileLine(theta, azimuth))]))
          << "theta " << theta << ", azimuth " << azimuth;
    }
  }
}

}  // namespace
}  // namespace orvane

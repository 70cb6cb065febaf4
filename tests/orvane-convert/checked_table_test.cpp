// orvane-convert's reader: its table stream's line rules, and its checks of every data line and every block title against damaged tables.

#include "conversion/checked_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "orvane-convert/table_stream.h"
#include "support/file_service.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/line_cases.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::DataFileLine;
using testing::TableLines;
using namespace std::string_literals;

// Reads every line TableStream delivers from fd, with an optional bound on line length. It stops
// at the first result that is not kLine, whether kEnd or kFailed, so a failed read returns only
// the lines before the failure.
std::vector<std::string> StreamLines(int fd, std::size_t longestLine = kLongestLineBytes) {
  std::vector<std::string> lines;
  TableStream source(fd, longestLine);
  for (Text line; source.NextLine(line) == TableLineSource::Next::kLine;) lines.push_back(line);
  return lines;
}

// The same line rules as the window program's file service (tests/support/file_service_test.cpp
// runs the same table).
TEST(TableStream, SplitsLinesByTheLineRules) {
  testing::TempDir dir;
  // Each case's bytes go to the same file name, and a fresh descriptor is opened for each case.
  // This way no reader state carries from one case to the next.
  for (const testing::LineCase& c : testing::LineCases()) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "table.txt";
    testing::WriteFile(file, c.bytes);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(StreamLines(fd), c.lines);
    ::close(fd);
  }
}

// Writes "first\r" and keeps the pipe open. It checks that the reader hands over the line without
// waiting to learn whether an LF follows.
TEST(TableStream, DeliversALineWithoutWaitingForTheByteAfterItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  TableStream source(ends[0], kLongestLineBytes);
  // NextLine runs on its own thread, so a reader that blocks shows up as a timeout and does not
  // hang the test. The lambda captures source by reference, so each future must be finished before
  // the next one is started.
  const auto nextLine = [&] {
    return std::async(std::launch::async, [&] {
      Text line;
      source.NextLine(line);
      return line;
    });
  };
  // A writer that keeps the pipe open after a line's CR: the LF may still come, or not.
  ASSERT_EQ(::write(ends[1], "first\r", 6), 6);
  auto first = nextLine();
  const bool delivered = first.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Closing the write end makes the blocked read see end of file. Without it, the future's
  // destructor would wait forever.
  if (!delivered) ::close(ends[1]);  // unblocks the reader so the test can end
  ASSERT_TRUE(delivered) << "the reader waited for the byte after the line end";
  EXPECT_EQ(first.get(), "first");
  // The LF that comes later completes the same line end.
  ASSERT_EQ(::write(ends[1], "\nsecond\r\n", 9), 9);
  ::close(ends[1]);
  // The pipe now holds "\nsecond\r\n". Getting "second" rather than an empty line shows that the
  // late LF was joined to the CR already taken.
  EXPECT_EQ(nextLine().get(), "second");
  Text line;
  // The write end is closed and every byte has been read, so the next call reports kEnd.
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kEnd);
  ::close(ends[0]);
}

// The bound is 10. The first line has exactly 10 bytes and is delivered; the second has 11 and is
// refused.
TEST(TableStream, RefusesALineLongerThanTheBound) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The 25 bytes are 10 + 2 for the first line and CRLF, then 11 + 2 for the second.
  ASSERT_EQ(::write(ends[1], "0123456789\r\n01234567890\r\n", 25), 25);
  ::close(ends[1]);
  TableStream source(ends[0], 10);
  Text line;
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kLine);
  EXPECT_EQ(line, "0123456789");
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kFailed);
  EXPECT_EQ(source.fault(), TableStream::Fault::kLineTooLong);
  // The count includes only delivered lines, so it stays at 1 after the refusal.
  EXPECT_EQ(source.linesRead(), 1);
  ::close(ends[0]);
}

// Serves a fixed list of lines in order, then reports kEnd on every later call; it never returns
// kFailed. Tests of ReadCheckedTable use it so they need no file.
class LinesInMemory final : public TableLineSource {
 public:
  explicit LinesInMemory(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  Next NextLine(Text& line) override {
    if (read_ == lines_.size()) return Next::kEnd;
    line = lines_[read_++];
    return Next::kLine;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t read_ = 0;
};

using Kind = TableVerdict::Kind;

// One way to damage the full table, with the verdict kind and the exact problem text the reader
// must give.
struct Damage {
  const char* what;
  std::function<void(std::vector<std::string>&)> apply;
  Kind kind;
  std::string problem;  // empty for an accepted table
};

std::size_t Index(int fileLine) {
  return static_cast<std::size_t>(fileLine - 1);
}

TEST(ReadCheckedTable, RefusesEveryDamagedTableWithTheLineAtFault) {
  const int middle = DataFileLine(98, 152);  // line 30,013: azimuth 152 of theta 98
  const int lastOfBlock = DataFileLine(98, 360);      // line 30,221
  const int secondTitle = DataFileLine(179, 0) - 2;  // line 375, the data from line 377
  const auto erase = [](int fileLine) {
    return [fileLine](std::vector<std::string>& lines) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(Index(fileLine)));
    };
  };
  // Replaces the first match of `from` in every line that has it, not only in block titles.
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
         l.push_back("garbage");
         l.push_back("");
       },
       Kind::kAccepted, ""},
      {"titles give +90 and decimals",
       [&](auto& l) {
         // A block title sits two lines above its block's first data line, the same offset used
         // for secondTitle.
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
         // Rebuilds the whole table with a shifted last line instead of editing the existing one.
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
  // Each case starts from a fresh full table, so one case's damage never carries into the next.
  for (const Damage& c : cases) {
    std::vector<std::string> lines = TableLines({});
    c.apply(lines);
    // The constructor takes its lines by value, so the reader works on a copy of this case's
    // lines.
    LinesInMemory source(lines);
    ValueTable values;
    // Both the kind and the exact problem text must match. An empty problem goes with kAccepted.
    const TableVerdict verdict = ReadCheckedTable(source, values);
    EXPECT_EQ(verdict.kind, c.kind) << c.what;
    EXPECT_EQ(verdict.problem, c.problem) << c.what;
  }
}

TEST(ReadCheckedTable, StoresEachFieldInTheSlotOfItsDirection) {
  const std::vector<std::string> lines = TableLines({});
  LinesInMemory source(lines);
  ValueTable values;
  ASSERT_EQ(ReadCheckedTable(source, values).kind, Kind::kAccepted);
  // Samples the first, second, middle and last rows and columns. These include azimuths 0 and 360
  // and thetas 0 and 180, where slot indexing is easiest to get wrong.
  for (int theta : {0, 1, 90, 179, 180}) {
    for (int azimuth : {0, 1, 180, 359, 360}) {
      // Each slot must hold the same field that the table's line for that theta and azimuth
      // carries.
      EXPECT_EQ(values.Slot(ValueTable::SlotOf(azimuth, theta))->View(),
                testing::TotField(lines[Index(DataFileLine(theta, azimuth))]))
          << "theta " << theta << ", azimuth " << azimuth;
    }
  }
}

}  // namespace
}  // namespace orvane

// orvane-convert's table stream: its line rules, a line delivered without waiting for more, and
// the bound on a line's length.

#include "orvane-convert/table_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "support/file_service.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/line_cases.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using namespace std::string_literals;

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

TEST(TableStream, DeliversALineWithoutWaitingForTheByteAfterItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  TableStream source(ends[0], kLongestLineBytes);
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
  if (!delivered) ::close(ends[1]);  // unblocks the reader so the test can end
  ASSERT_TRUE(delivered) << "the reader waited for the byte after the line end";
  EXPECT_EQ(first.get(), "first");
  // The LF that comes later completes the same line end.
  ASSERT_EQ(::write(ends[1], "\nsecond\r\n", 9), 9);
  ::close(ends[1]);
  EXPECT_EQ(nextLine().get(), "second");
  Text line;
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kEnd);
  ::close(ends[0]);
}

TEST(TableStream, RefusesALineLongerThanTheBound) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "0123456789\r\n01234567890\r\n", 25), 25);
  ::close(ends[1]);
  TableStream source(ends[0], 10);
  Text line;
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kLine);
  EXPECT_EQ(line, "0123456789");
  EXPECT_EQ(source.NextLine(line), TableLineSource::Next::kFailed);
  EXPECT_EQ(source.fault(), TableStream::Fault::kLineTooLong);
  EXPECT_EQ(source.linesRead(), 1);
  ::close(ends[0]);
}

}  // namespace
}  // namespace orvane

#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace orvane {

// Exit statuses of orvane-convert. With several failing tables the status is that of their
// failure when all failed alike, otherwise kMixedFailures.
enum BatchStatus : int {
  kAllConverted = 0,
  kMixedFailures = 1,
  kUsageError = 2,
  kTableNotRead = 3,  // not found or not readable
  kTableNotOneDegree = 4,
  kTableWrongFormat = 5,
  kResultNotWritten = 6,
};

// The whole of orvane-convert, the window program's conversion without the window: args are the
// command-line arguments after the program name. Help and version go to out; every failure goes
// to err, a table's prefixed by its name. Returns the exit status. Uses the file service's file
// number 1 and the error state, so it must not run beside the window program's driver.
int RunBatchConvert(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace orvane

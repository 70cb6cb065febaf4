#pragma once

#include <string>

namespace orvane {

// Exit statuses of orvane-convert. With several failing tables the status is that of their
// failure when all failed alike, otherwise kMixedFailures.
enum BatchStatus : int {
  kAllConverted = 0,
  kMixedFailures = 1,
  kUsageError = 2,
  kTableNotRead = 3,  // not found, a folder, not readable
  kTableNotOneDegree = 4,
  kTableWrongFormat = 5,
  kResultNotWritten = 6,
  // A result written, but --gt cannot give its antenna temperature (not a full sphere).
  kNoAntennaTemperature = 7,
};

// Why a table gave no result, or one of its results was not written.
struct BatchFailure {
  BatchStatus status;
  std::string message;  // follows "orvane-convert: TABLE: "
};

}  // namespace orvane

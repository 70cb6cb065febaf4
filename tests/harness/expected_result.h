#pragma once

#include <string>
#include <vector>

namespace orvane::testing {

// What the program should write for a far-field table, worked out here without the program's
// reader or writer. Line k of the result is slot k = azimuth * 181 + theta + 1, taken from the
// n-th data line (azimuth n) of file block b (theta 181 - b): its characters 26 to 35, fewer or
// none when the line is shorter. When the mark found in slot 1 (its character 5 if that is "."
// or ",", else its character 8) differs from `wantedMark`, every "." and "," in every value is
// replaced by `wantedMark` where it stands.
std::vector<std::string> ExpectedResultLines(const std::vector<std::string>& tableLines,
                                             char wantedMark);

// The result file's bytes: every line followed by CR LF.
std::string ExpectedResultBytes(const std::vector<std::string>& tableLines, char wantedMark);

}  // namespace orvane::testing

/*
 * Works out the expected result of a far-field table from its lines alone. It maps each data line
 * of each block to a result slot and copies that line's field. It then rewrites decimal marks when
 * slot 1's mark differs from the wanted one. ExpectedResultBytes joins the lines with CR LF.
 */
#include "tests/harness/expected_result.h"

#include <algorithm>

namespace orvane::testing {

std::vector<std::string> ExpectedResultLines(const std::vector<std::string>& tableLines,
                                             char wantedMark) {
  constexpr std::size_t kThetas = 181;
  constexpr std::size_t kAzimuths = 361;
  constexpr std::size_t kFirstBlockLine = 10;
  constexpr std::size_t kLinesPerBlock = 3 + kAzimuths;
  // 9 + 181 * 364 = 65,893, the last line of the last block; table lines beyond it are ignored.
  constexpr std::size_t kLastTableLine = 9 + kThetas * kLinesPerBlock;

  std::vector<std::string> result(kThetas * kAzimuths);
  const std::size_t last = std::min(tableLines.size(), kLastTableLine);
  for (std::size_t fileLine = kFirstBlockLine; fileLine <= last; ++fileLine) {
    const std::size_t block = (fileLine - kFirstBlockLine) / kLinesPerBlock + 1;
    const std::size_t row = (fileLine - kFirstBlockLine) % kLinesPerBlock;
    if (row < 3) continue;  // block header
    const std::size_t azimuth = row - 3;
    const std::size_t theta = kThetas - block;
    const std::string& line = tableLines[fileLine - 1];
    // A line shorter than 26 characters leaves its slot empty; a line of 30 characters gives a
    // field of 5.
    if (line.size() >= 26) result[azimuth * kThetas + theta] = line.substr(25, 10);
  }

  const auto isMark = [](char c) { return c == '.' || c == ','; };
  const std::string& first = result[0];
  // When neither position holds a mark, found stays 0, which differs from any mark, so every value
  // is rewritten.
  char found = 0;
  if (first.size() >= 5 && isMark(first[4])) {
    found = first[4];
  } else if (first.size() >= 8 && isMark(first[7])) {
    found = first[7];
  }
  if (found != wantedMark) {
    for (std::string& value : result)
      std::replace_if(value.begin(), value.end(), isMark, wantedMark);
  }
  return result;
}

std::string ExpectedResultBytes(const std::vector<std::string>& tableLines, char wantedMark) {
  std::string bytes;
  for (const std::string& line : ExpectedResultLines(tableLines, wantedMark)) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace orvane::testing

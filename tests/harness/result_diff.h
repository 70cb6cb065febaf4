#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orvane::testing {

// Where a result text first differs from the expected one: empty when both are equal, else the
// line number and both lines. Compare results with this rather than EXPECT_EQ on the texts, whose
// line diff of two 65,341-line texts takes more memory than a test machine has.
inline std::string FirstDifference(std::string_view actual, std::string_view expected) {
  if (actual == expected) return {};
  const auto [a, e] = std::ranges::mismatch(actual, expected);
  const auto at = static_cast<std::size_t>(a - actual.begin());
  const std::size_t lineStart = actual.substr(0, at).rfind('\n') + 1;  // 0 when none
  const auto lineAt = [lineStart](std::string_view text) {
    return std::string(text.substr(lineStart, text.find('\n', lineStart) - lineStart));
  };
  const auto lineNumber = std::ranges::count(actual.substr(0, lineStart), '\n') + 1;
  return "line " + std::to_string(lineNumber) + ": \"" + lineAt(actual) + "\" instead of \"" +
         lineAt(expected) + "\" (" + std::to_string(actual.size()) + " bytes instead of " +
         std::to_string(expected.size()) + ")";
}

}  // namespace orvane::testing

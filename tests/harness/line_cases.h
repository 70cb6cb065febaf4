#pragma once

// How bytes split into lines, written out by hand: every line end (CR LF, CR, LF, LF CR, and
// the doubled ones that make an empty line), no line end at the end, the end-of-file byte 26, and
// bytes that stay in a line. Both readers of a table, the window program's file service and
// orvane-convert's table stream, are run against this one table.

#include <string>
#include <vector>

namespace orvane::testing {

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

inline const std::vector<LineCase>& LineCases() {
  using namespace std::string_literals;
  static const std::vector<LineCase> cases = {
      {"CrLf", "a\r\nb\r\n", {"a", "b"}},
      {"LoneCr", "a\rb", {"a", "b"}},
      {"LfCr", "a\n\rb", {"a", "b"}},
      {"LoneLf", "a\nb", {"a", "b"}},
      {"CrCrIsTwoLines", "a\r\rb", {"a", "", "b"}},
      {"LfLfIsTwoLines", "a\n\nb", {"a", "", "b"}},
      {"CrLfCrLf", "a\r\n\r\nb", {"a", "", "b"}},
      {"LfCrLfCr", "a\n\r\n\rb", {"a", "", "b"}},
      {"CrLfLf", "a\r\n\nb", {"a", "", "b"}},
      {"NoLineEndAtEnd", "abc", {"abc"}},
      {"LoneCrAtEnd", "a\r", {"a"}},
      {"EmptyFile", "", {}},
      {"OnlyCrLf", "\r\n", {""}},
      {"OnlyCr", "\r", {""}},
      {"OnlyLf", "\n", {""}},
      {"TwoEmptyLines", "\r\n\r\n", {"", ""}},
      {"MarkerEndsFile", "12\x1a" "34\r\n", {"12"}},
      {"MarkerEndsLastLine", "12\x1a" "34", {"12"}},
      {"MarkerFirst", "\x1a" "abc\r\n", {}},
      {"MarkerAlone", "\x1a", {}},
      {"MarkerAfterCr", "a\r\x1a" "b", {"a"}},
      {"MarkerAfterLineEnd", "a\r\n\x1a\r\nb", {"a"}},
      {"MarkerLast", "a\r\n\x1a", {"a"}},
      {"BlanksKept", "  1.5  \r\n", {"  1.5  "}},
      {"ZeroTabHighBytesKept", "a\0b\t\x80\xff\r\nz"s, {"a\0b\t\x80\xff"s, "z"}},
      // Lines that stop in either half of a sixteen-byte block, and just past it.
      {"StopsPastEightBytes", "0123456\r01234567\n012345678\r\n0123456789abcdef\x1a",
       {"0123456", "01234567", "012345678", "0123456789abcdef"}},
      // Bytes one bit or one step from a stop, and high bytes, before a stop in a later word.
      {"NearStopBytesKept", "\x0b\x0c\x0e\x09\x1b\x19\x8d\x8a\x9a\xff\x0f\r\nz"s,
       {"\x0b\x0c\x0e\x09\x1b\x19\x8d\x8a\x9a\xff\x0f"s, "z"}},
  };
  return cases;
}

}  // namespace orvane::testing

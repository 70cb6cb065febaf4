// The line-stop search looks at sixteen bytes at a time: a stop in either half of a block, on a
// block's edge, after several blocks or not at all must be found where a byte-by-byte search
// finds it.

#include "support/line_stop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orvane {
namespace {

TEST(FindLineStop, FindsTheFirstStopWhereverItLies) {
  for (const char stop : {kCarriageReturn, kLineFeed, kEndMarker}) {
    for (std::size_t length = 0; length <= 50; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        // A line of `length` bytes with its stop at `at` (none when at == length), a second stop
        // later on, and bytes next to the stops' values around it.
        std::string text;
        for (std::size_t k = 0; k < length; ++k) text += "\x0b\x0c\x19\x1b a9"[k % 7];
        if (at < length) text[at] = stop;
        if (at + 3 < length) text[at + 3] = kLineFeed;
        SCOPED_TRACE("stop " + std::to_string(stop) + " at " + std::to_string(at) + " of " +
                     std::to_string(length));
        // Exactly the text's bytes, so that a read past its end is seen by the address sanitizer.
        const std::unique_ptr<char[]> bytes(new char[length]);
        text.copy(bytes.get(), length);
        const char* const end = bytes.get() + length;
        const char* const begin = bytes.get();
        ASSERT_EQ(FindLineStop(begin, end), std::find_if(begin, end, IsLineStop));
      }
    }
  }
}

}  // namespace
}  // namespace orvane

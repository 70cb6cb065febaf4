#pragma once

// Where a table's line stops: the first CR, LF or end-of-file byte 26. Both readers of a table
// search every byte of it for these, so the search looks at sixteen bytes at a time.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace orvane {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr char kEndMarker = 26;

constexpr bool IsLineStop(char byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kEndMarker;
}

namespace line_stop_detail {

// Sixteen bytes compared at once, in the compiler's portable vectors: one instruction a
// comparison where the machine has them.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The index of the first byte of `at` that is a line stop, or 16 when none is.
inline int FirstLineStop(const char* at) {
  Bytes16 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  const auto stops = (bytes == static_cast<unsigned char>(kCarriageReturn)) |
                     (bytes == static_cast<unsigned char>(kLineFeed)) |
                     (bytes == static_cast<unsigned char>(kEndMarker));
  std::uint64_t halves[2];
  std::memcpy(halves, &stops, sizeof halves);
  const auto firstIn = [](std::uint64_t half) {
    return std::endian::native == std::endian::little ? std::countr_zero(half) / 8
                                                      : std::countl_zero(half) / 8;
  };
  if (halves[0] != 0) return firstIn(halves[0]);
  if (halves[1] != 0) return 8 + firstIn(halves[1]);
  return 16;
}

}  // namespace line_stop_detail

// The first line stop in [at, end), or end when there is none.
inline const char* FindLineStop(const char* at, const char* end) {
  for (; end - at >= 16; at += 16) {
    if (const int first = line_stop_detail::FirstLineStop(at); first != 16) return at + first;
  }
  return std::find_if(at, end, IsLineStop);
}

}  // namespace orvane

#pragma once

// Where a table's line stops: the first CR, LF or end-of-file byte 26. Both readers of a table
// search every byte of it for these, so the search looks at eight bytes at a time.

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

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of `word` that equals `byte`. Exact up to the first such byte (a
// borrow can only mark bytes after it), which is all the search uses.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char byte) {
  const std::uint64_t zeroWhereEqual = word ^ (kOnes * static_cast<unsigned char>(byte));
  return (zeroWhereEqual - kOnes) & ~zeroWhereEqual & kHighs;
}

}  // namespace line_stop_detail

// The first line stop in [at, end), or end when there is none.
inline const char* FindLineStop(const char* at, const char* end) {
  using namespace line_stop_detail;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    // The first byte in memory becomes the lowest, whatever the machine's byte order.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t stops = BytesEqual(word, kCarriageReturn) | BytesEqual(word, kLineFeed) |
                                BytesEqual(word, kEndMarker);
    if (stops != 0) return at + std::countr_zero(stops) / 8;
  }
  return std::find_if(at, end, IsLineStop);
}

}  // namespace orvane

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "support/text.h"

namespace orvane {

// A text of at most 10 characters stored in place: the ValueTable keeps 65,341 of them without a
// heap allocation each.
class ShortText {
 public:
  static constexpr std::size_t kCapacity = 10;

  ShortText() = default;
  // Keeps the first kCapacity characters; the reader never hands over more.
  explicit ShortText(std::string_view text);

  std::string_view View() const { return {bytes_.data(), length_}; }
  std::size_t Length() const { return length_; }
  char& operator[](std::size_t index) { return bytes_[index]; }

 private:
  std::array<char, kCapacity> bytes_{};
  std::uint8_t length_ = 0;
};

// The extracted Tot_dB fields: slot azimuth * 181 + theta + 1 holds the field of that direction;
// slot 0 is never used. Every access is checked against the slot range (ErrorNumber 9).
class ValueTable {
 public:
  static constexpr std::int32_t kSlots = 65342;
  static constexpr std::int32_t kFirstValue = 1;
  static constexpr std::int32_t kLastValue = 65341;

  static constexpr std::int32_t SlotOf(std::int32_t azimuth, std::int32_t theta) {
    return azimuth * 181 + theta + 1;
  }

  // Both do nothing but raise 9 when index is outside 0..65,341.
  void Store(std::int32_t index, std::string_view field);
  ShortText* Slot(std::int32_t index);
  const ShortText* Slot(std::int32_t index) const;

 private:
  std::array<ShortText, kSlots> slots_{};
};

}  // namespace orvane

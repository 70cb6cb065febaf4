/*
 * Lays out a converted table as one fixed-width line per ValueTable slot, then packs the lines and
 * sets their decimal mark. Store copies each value into its own kLineBytes-wide line followed by
 * kResultLineEnd, and records lengths only once some value is shorter than kWidth. Finish, called
 * after the last Store, closes the gaps left by short lines and rewrites every mark unless the
 * first line already shows the wanted one; ResultTextOf runs both over a whole table.
 */
#include "conversion/result_text.h"

#include <algorithm>
#include <cstring>

#include "conversion/conversion_core.h"

namespace orvane {
namespace {

constexpr std::size_t kWidth = ShortText::kCapacity;
constexpr std::size_t kLines = ValueTable::kLastValue;

constexpr bool IsMark(char c) { return c == '.' || c == ','; }

// Every "." and "," of the bytes becomes `wanted`, sixteen bytes at a time in the compiler's
// portable vectors: this pass goes over the whole result.
void ReplaceEveryMark(char* bytes, std::size_t size, char wanted) {
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  std::size_t at = 0;
  for (; size - at >= 16; at += 16) {
    Bytes16 sixteen;
    std::memcpy(&sixteen, bytes + at, sizeof sixteen);
    // Each lane is all ones where the byte is '.' or ',' and zero elsewhere, so the blend takes
    // `wanted` in mark lanes and keeps every other byte.
    const auto marks = reinterpret_cast<Bytes16>((sixteen == '.') | (sixteen == ','));
    sixteen = (sixteen & ~marks) | (marks & static_cast<unsigned char>(wanted));
    std::memcpy(bytes + at, &sixteen, sizeof sixteen);
  }
  // The tail of fewer than sixteen bytes is done one byte at a time.
  std::replace_if(bytes + at, bytes + size, IsMark, wanted);
}

}  // namespace

ResultText::ResultText()
    : bytes_(kLines * kLineBytes), size_(kLines * kLineBytes) {}

void ResultText::Store(std::int32_t slot, std::string_view value) {
  // Slots outside the table's value range are ignored.
  if (slot < ValueTable::kFirstValue || slot > ValueTable::kLastValue) return;
  // Longer values are cut to kWidth.
  value = value.substr(0, kWidth);
  char* line = bytes_.data() + static_cast<std::size_t>(slot - 1) * kLineBytes;
  std::memcpy(line, value.data(), value.size());
  std::memcpy(line + value.size(), kResultLineEnd.data(), kResultLineEnd.size());
  // Allocated at the first short value, indexed by slot from 1, with every entry at kWidth so that
  // earlier slots, all full width, keep their length.
  if (value.size() != kWidth && lengths_.empty()) lengths_.assign(kLines + 1, kWidth);
  if (!lengths_.empty()) lengths_[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(value.size());
}

void ResultText::Finish(char wantedMark) {
  if (!lengths_.empty()) {
    // Lines only move towards the start: one pass in order closes every gap.
    char* to = bytes_.data();
    for (std::size_t slot = 1; slot <= kLines; ++slot) {
      const std::size_t length = lengths_[slot] + kResultLineEnd.size();
      std::memmove(to, bytes_.data() + (slot - 1) * kLineBytes, length);
      to += length;
    }
    size_ = static_cast<std::size_t>(to - bytes_.data());
    lengths_.clear();
  }
  // The mark is detected from the text before the first carriage return only, so the first line
  // decides for the whole result.
  const std::size_t firstLength = std::string_view(bytes_.data(), size_).find('\r');
  MarkDetection detection;
  DetectMark(std::string_view(bytes_.data(), firstLength), detection);
  // When that line already uses the wanted mark, the pass over every byte is skipped.
  if (detection.detectedMark == Text(1, wantedMark)) return;
  ReplaceEveryMark(bytes_.data(), size_, wantedMark);
}

ResultText ResultTextOf(const ValueTable& values, char wantedMark) {
  ResultText text;
  for (std::int32_t slot = ValueTable::kFirstValue; slot <= ValueTable::kLastValue; ++slot) {
    text.Store(slot, values.Slot(slot)->View());
  }
  text.Finish(wantedMark);
  return text;
}

}  // namespace orvane

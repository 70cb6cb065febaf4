#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/value_table.h"
#include "support/resident_block.h"

namespace orvane {

// A result file's bytes, built in place: line k holds the value of slot k (1 to 65,341) and CR LF.
// Nothing is written to the buffer before the values: every value is stored straight into its
// line, where a value of 10 characters (every value of a whole table) already sits in its final
// place. The buffer's pages are present from the start (see ResidentBlock).
class ResultText {
 public:
  static constexpr std::size_t kLineBytes = ShortText::kCapacity + 2;

  ResultText();

  // The value of slot `slot` (at most 10 characters; more are cut). Each slot is stored once.
  void Store(std::int32_t slot, std::string_view value);
  // Once every slot is stored: closes the gaps that shorter values left, then gives every value
  // the wanted mark as the window program does (nothing changes when slot 1 already carries it;
  // otherwise every "." and "," becomes the wanted mark).
  void Finish(char wantedMark);

  std::string_view view() const { return {bytes_.data(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: a result is read as its bytes

 private:
  ResidentBlock bytes_;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> lengths_;  // per slot, only once a value shorter than 10 is stored
};

// The result of a value table whose every slot is filled, with the wanted mark.
ResultText ResultTextOf(const ValueTable& values, char wantedMark);

}  // namespace orvane

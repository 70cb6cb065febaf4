#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// A sequence of 8-bit characters with an explicit length; any byte, zero included, may appear.
// Positions in the program's own rules count from 1.
using Text = std::string;

// The one-character text at a position counted from 1; empty beyond the end.
inline Text CharacterAt(std::string_view text, std::size_t position) {
  return position >= 1 && position <= text.size() ? Text(1, text[position - 1]) : Text();
}

}  // namespace orvane

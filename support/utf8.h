#pragma once

#include <cstddef>
#include <string_view>

#include "support/text.h"

namespace orvane {

// File names on this platform are UTF-8; a typed character travels as its UTF-8 sequence.

// Appends the UTF-8 sequence of a code point (U+0000 to U+10FFFF, no surrogate).
void AppendUtf8(Text& text, char32_t character);

// The code point whose sequence starts at `position`, and the position after it. A byte that
// does not start a whole, shortest sequence stands for itself (so any text can be walked).
char32_t NextUtf8(std::string_view text, std::size_t& position);

// Where the last character of a non-empty text starts: what Backspace removes.
std::size_t LastUtf8Start(std::string_view text);

// How many characters NextUtf8 finds in the text.
std::size_t Utf8Length(std::string_view text);

// The longest start of the text that is at most `bytes` long and ends between two of the
// characters NextUtf8 finds: a name cut to fit never ends in part of a character.
std::string_view Utf8Prefix(std::string_view text, std::size_t bytes);

}  // namespace orvane

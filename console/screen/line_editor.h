#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/text.h"

namespace orvane {

// Prints "? " and lets the user edit one line, checked after every keystroke against the
// target's type: a refused character is shown and removed again. The line holds the characters
// typed in UTF-8 (so a name reaches the system as typed), at most 255 of them; the screen shows
// each with its code page 437 glyph, or a small square for one the code page lacks. Enter stores the line and ends
// it. Returns at once, without a line end, when the run is being stopped; the target then keeps
// the value of the last accepted keystroke. Does nothing while an ErrorNumber is pending.
void PromptInput(Text& target);
// The integer form takes decimal -32768 to 32767, "&H" hexadecimal and "&O" octal (stored as
// their 16-bit pattern); an empty line gives 0.
void PromptInput(std::int16_t& target);

// The check PromptInput runs on the edit line after every keystroke: the value the line gives
// the target, or nothing when the line fails (and its last character is refused).
std::optional<Text> CheckTextField(std::string_view editText);
std::optional<std::int16_t> CheckIntegerField(std::string_view editText);

}  // namespace orvane

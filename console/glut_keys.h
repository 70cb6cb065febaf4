#pragma once

#include <optional>

#include "console/keyboard.h"

namespace orvane {

// The KeyCode of a character event of the window. With Ctrl down the window reports control
// characters instead of letters; they are turned back (10 to Enter, 1 to 26 to the letter in the
// case Shift gives it). 127 is the Delete key.
KeyCode KeyCodeFromGlutCharacter(unsigned char c, bool ctrlDown, bool shiftDown);

// The KeyCode of a special-key event of the window, or nothing for a key the console ignores.
std::optional<KeyCode> KeyCodeFromGlutSpecial(int glutKey);

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>

#include "console/input/keyboard.h"

namespace orvane {

// The modifier state a key is translated in; Alt wins over Ctrl, Ctrl over Shift.
enum class KeyState : std::uint8_t { kNormal = 0, kShift = 1, kCtrl = 2, kAlt = 3 };

// What the PC keyboard service reports for one key press.
struct KeyPair {
  char32_t character = 0;  // a code point; beyond 127 only from characters outside the table
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

// One row of the US-layout translation table. key is the KeyCode the window reports (a character
// code, or scan code x 256 for an extended key). Each code is a character code below 256
// (reported with the row's scan code), y x 256 for the extended pair (0, y), or 0 for no key.
struct KeyRow {
  KeyCode key;
  std::uint8_t scan;
  std::uint16_t codes[4];  // indexed by KeyState
};

// The row for a KeyCode, or nullptr when the table has none.
const KeyRow* FindKeyRow(KeyCode key);

// The pair a key press queues in the given state, or nothing when the combination gives no key
// or the code is not a key at all (Shift, Ctrl or Alt alone, character 0). A pair never has both
// codes 0. A character the table has no row for (é, €) gives itself in every state.
std::optional<KeyPair> TranslateKey(KeyCode code, KeyState state);

}  // namespace orvane

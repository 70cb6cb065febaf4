#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "support/text.h"

namespace orvane {

// KeyCodes as the window reports them.
using KeyCode = std::int32_t;
constexpr KeyCode kKeyRightShift = 100303;
constexpr KeyCode kKeyLeftShift = 100304;
constexpr KeyCode kKeyRightCtrl = 100305;
constexpr KeyCode kKeyLeftCtrl = 100306;
constexpr KeyCode kKeyRightAlt = 100307;
constexpr KeyCode kKeyLeftAlt = 100308;
constexpr KeyCode kKeyPause = 100019;
constexpr KeyCode kKeyBreak = 100318;
constexpr KeyCode ExtendedKey(int scanCode) { return scanCode * 256; }
// A character beyond Latin-1 is its code point plus this base (as X numbers its keysyms), clear
// of the extended keys and the modifier codes; Latin-1 characters are their own code.
constexpr KeyCode kUnicodeKeyBase = 0x01000000;
constexpr KeyCode CharacterKey(char32_t character) {
  return static_cast<KeyCode>(character < 256 ? character : kUnicodeKeyBase + character);
}

// Window thread: a key was pressed (automatic repeats arrive as further presses) or released.
// KeyDown is false when the key needs a place in the queue and 15 keys already wait: the key is
// not taken, and the caller offers it again once the room listener is called.
bool KeyDown(KeyCode code);
void KeyUp(KeyCode code);

// Called on the driver thread when PollKey takes a key from the queue after a KeyDown found it
// full; the window installs a wake-up of its thread. Never waits.
void SetKeyRoomListener(void (*listener)());

// The modifiers the window system reports down when a key event arrives.
struct ModifiersDown {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Window thread, before the event's KeyDown or KeyUp: makes the held modifiers agree with the
// window system. A held modifier reported up was released where the window did not see it and is
// dropped; one reported down but not held (pressed elsewhere) is added as the left-hand key.
void MatchHeldModifiers(ModifiersDown down);

// Window thread: the window lost the keyboard focus, so the releases of the keys held now go to
// another window; they are forgotten.
void ReleaseHeldKeys();

// Driver thread: the next key as a text: empty, one character in UTF-8 (one byte for ASCII), or
// the two bytes 0 and the scan code of an extended key. Returns at once, except right
// after an empty poll, when it waits up to 50 ms for a key (a loop that polls back to back).
Text PollKey();

// How many PollKey calls since the process started found the queue empty (tests use it to see
// that the driver is waiting for a key).
std::uint64_t EmptyPollCount();

// Called on Alt+Enter from the window thread; the window installs its display-mode stepper.
void SetDisplayModeStepper(std::function<void()> stepper);

// Empties the queue, the held keys and the pause state (start of a run, tests).
void ResetKeyboard();

}  // namespace orvane

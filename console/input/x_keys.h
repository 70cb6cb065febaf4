#pragma once

#include <array>
#include <memory>
#include <optional>

#include "console/input/keyboard.h"

struct xkb_compose_state;

namespace orvane {

// One key event of the console window as X delivers it.
struct XKeyInput {
  bool press = true;
  // The X keycode: pairs a release with its press.
  unsigned keycode = 0;
  // What XLookupString gives for the event: Shift, Caps Lock and Num Lock are applied (Shift+a is
  // A, Shift+Tab is ISO_Left_Tab), Ctrl and Alt are not (Ctrl+2 stays 2).
  unsigned long keysym = 0;
  // The event's modifier mask (ShiftMask, ControlMask, Mod1Mask for Alt): the state just before
  // the event, so a modifier's own press does not carry its bit yet.
  unsigned state = 0;
};

// The KeyCode a keysym stands for, or nothing for a key the console ignores. Characters are
// CharacterKey of the keysym's code point, keypad characters included; Control in the state
// turns Pause into Break.
std::optional<KeyCode> KeyCodeFromKeysym(unsigned long keysym, unsigned state);

// Turns the console window's X key events into KeyDown and KeyUp. Window thread only.
// Dead keys and the compose key combine with the keys after them as the locale's compose table
// says (dead_acute then e gives é); a key that ends no sequence is taken as itself, and only the
// dead key is lost.
class XKeyboard {
 public:
  XKeyboard();
  ~XKeyboard();

  // The held modifiers are matched with the event's state first: a modifier released or pressed
  // while another window had the focus counts as the X server says. False when the key queue is
  // full: the event was not taken and is to be delivered again later (KeyDown).
  bool Deliver(const XKeyInput& key);

  // The window lost the keyboard focus.
  void FocusLost();

 private:
  struct ComposeDeleter {
    void operator()(xkb_compose_state* state) const;
  };

  // The keysym a press gives after the compose table: its own, the composed one, or nothing
  // while a sequence is under way.
  std::optional<unsigned long> Compose(unsigned long keysym);

  bool composeLoaded_ = false;
  std::unique_ptr<xkb_compose_state, ComposeDeleter> compose_;
  // The KeyCode of a press the full queue refused: offered again as it was, not composed again.
  std::optional<KeyCode> refused_;
  // The KeyCode each X keycode gave when pressed (0: none), so that its release ends that key
  // even when the modifiers changed in between (xdotool releases Ctrl before the key).
  std::array<KeyCode, 256> pressed_{};
};

}  // namespace orvane

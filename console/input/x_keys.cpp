#include "console/input/x_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <utility>

#include "support/utf8.h"

namespace orvane {

std::optional<KeyCode> KeyCodeFromKeysym(unsigned long keysym, unsigned state) {
  // Latin-1 characters are their own keysyms (and their own KeyCodes).
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<KeyCode>(keysym);
  }
  // Keypad characters (Num Lock on, or the operator keys): the low 7 bits are their ASCII code.
  if ((keysym >= XK_KP_Multiply && keysym <= XK_KP_9) || keysym == XK_KP_Equal ||
      keysym == XK_KP_Space) {
    return static_cast<KeyCode>(keysym & 0x7F);
  }
  if (keysym >= XK_F1 && keysym <= XK_F10) {
    return ExtendedKey(0x3B + static_cast<int>(keysym - XK_F1));
  }
  switch (keysym) {
    case XK_BackSpace: return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return 9;
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_Escape: return 27;
    case XK_F11: return ExtendedKey(0x85);
    case XK_F12: return ExtendedKey(0x86);
    case XK_Home:
    case XK_KP_Home: return ExtendedKey(0x47);
    case XK_Up:
    case XK_KP_Up: return ExtendedKey(0x48);
    case XK_Prior:
    case XK_KP_Prior: return ExtendedKey(0x49);
    case XK_Left:
    case XK_KP_Left: return ExtendedKey(0x4B);
    case XK_Right:
    case XK_KP_Right: return ExtendedKey(0x4D);
    case XK_End:
    case XK_KP_End: return ExtendedKey(0x4F);
    case XK_Down:
    case XK_KP_Down: return ExtendedKey(0x50);
    case XK_Next:
    case XK_KP_Next: return ExtendedKey(0x51);
    case XK_Insert:
    case XK_KP_Insert: return ExtendedKey(0x52);
    case XK_Delete:
    case XK_KP_Delete: return ExtendedKey(0x53);
    case XK_Shift_L: return kKeyLeftShift;
    case XK_Shift_R: return kKeyRightShift;
    case XK_Control_L: return kKeyLeftCtrl;
    case XK_Control_R: return kKeyRightCtrl;
    // Shift+Alt gives Meta.
    case XK_Alt_L:
    case XK_Meta_L: return kKeyLeftAlt;
    case XK_Alt_R:
    case XK_Meta_R: return kKeyRightAlt;
    // Keymaps without a Break level report Ctrl+Pause as Pause with Control.
    case XK_Pause: return (state & ControlMask) != 0 ? kKeyBreak : kKeyPause;
    case XK_Break: return kKeyBreak;
    default: {
      // Any other character (the euro sign, Greek, Cyrillic, a keysym of the Unicode range):
      // its code point. Control characters have keys of their own above.
      const char32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
      if (character < 0xA0) return std::nullopt;
      return CharacterKey(character);
    }
  }
}

namespace {

// The compose table of the user's locale, as the environment names it (the program sets no
// locale of its own); none when the locale has no table.
xkb_compose_state* NewComposeState() {
  const char* locale = "C";
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) return nullptr;
  xkb_compose_table* table =
      xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
  xkb_context_unref(context);
  if (table == nullptr) return nullptr;
  xkb_compose_state* state = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  xkb_compose_table_unref(table);
  return state;
}

}  // namespace

XKeyboard::XKeyboard() = default;
XKeyboard::~XKeyboard() = default;

void XKeyboard::ComposeDeleter::operator()(xkb_compose_state* state) const {
  xkb_compose_state_unref(state);
}

std::optional<unsigned long> XKeyboard::Compose(unsigned long keysym) {
  // Read on the first key, not when the window starts.
  if (!composeLoaded_) {
    composeLoaded_ = true;
    compose_.reset(NewComposeState());
  }
  xkb_compose_state* state = compose_.get();
  if (state == nullptr ||
      xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(keysym)) == XKB_COMPOSE_FEED_IGNORED) {
    return keysym;
  }
  switch (xkb_compose_state_get_status(state)) {
    case XKB_COMPOSE_COMPOSING:
      return std::nullopt;
    case XKB_COMPOSE_COMPOSED: {
      xkb_keysym_t composed = xkb_compose_state_get_one_sym(state);
      if (composed == XKB_KEY_NoSymbol) {
        // A result of several characters: its first one.
        char text[64];
        if (xkb_compose_state_get_utf8(state, text, sizeof text) > 0) {
          std::size_t position = 0;
          composed = xkb_utf32_to_keysym(NextUtf8(text, position));
        }
      }
      xkb_compose_state_reset(state);
      return composed;
    }
    case XKB_COMPOSE_CANCELLED:
      // The key that ends no sequence counts as itself; only the dead key is lost.
      xkb_compose_state_reset(state);
      return keysym;
    default:
      return keysym;
  }
}

bool XKeyboard::Deliver(const XKeyInput& key) {
  MatchHeldModifiers({.shift = (key.state & ShiftMask) != 0,
                      .ctrl = (key.state & ControlMask) != 0,
                      .alt = (key.state & Mod1Mask) != 0});
  KeyCode& pressed = pressed_[key.keycode & 0xFF];
  if (key.press) {
    std::optional<KeyCode> code = std::exchange(refused_, std::nullopt);
    if (!code) {
      const std::optional<unsigned long> keysym = Compose(key.keysym);
      if (keysym) code = KeyCodeFromKeysym(*keysym, key.state);
    }
    pressed = code.value_or(0);
    if (!code || KeyDown(*code)) return true;
    refused_ = code;
    return false;
  }
  KeyCode code = std::exchange(pressed, 0);
  // Pressed before the window had the focus: the release's own keysym is the best guess.
  if (code == 0) code = KeyCodeFromKeysym(key.keysym, key.state).value_or(0);
  if (code != 0) KeyUp(code);
  return true;
}

void XKeyboard::FocusLost() {
  if (compose_) xkb_compose_state_reset(compose_.get());
  pressed_.fill(0);
  ReleaseHeldKeys();
}

}  // namespace orvane

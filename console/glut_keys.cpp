/*
 * Turns freeglut keyboard events into the console's KeyCode values. Character events pass through,
 * except 127 and the control characters produced with Ctrl down. Special keys map to extended
 * codes or to modifier constants, and any other key gives nothing.
 */
#include "console/glut_keys.h"

#include <GL/freeglut.h>

namespace orvane {

KeyCode KeyCodeFromGlutCharacter(unsigned char c, bool ctrlDown, bool shiftDown) {
  if (c == 127) return ExtendedKey(0x53);
  if (ctrlDown) {
    // Tested before the 1 to 26 range, which contains 10, so that Ctrl+Enter stays Enter.
    if (c == 10) return 13;
    // Ctrl+A arrives as 1 and gives 97 ('a'); with Shift it gives 65 ('A').
    if (c >= 1 && c <= 26) return c + (shiftDown ? 64 : 96);
  }
  return c;
}

std::optional<KeyCode> KeyCodeFromGlutSpecial(int glutKey) {
  if (glutKey >= GLUT_KEY_F1 && glutKey <= GLUT_KEY_F10) {
    // This relies on GLUT_KEY_F1 to GLUT_KEY_F10 being consecutive values: F3 gives
    // ExtendedKey(0x3B + 2).
    return ExtendedKey(0x3B + glutKey - GLUT_KEY_F1);
  }
  switch (glutKey) {
    case GLUT_KEY_F11: return ExtendedKey(0x85);
    case GLUT_KEY_F12: return ExtendedKey(0x86);
    case GLUT_KEY_LEFT: return ExtendedKey(0x4B);
    case GLUT_KEY_UP: return ExtendedKey(0x48);
    case GLUT_KEY_RIGHT: return ExtendedKey(0x4D);
    case GLUT_KEY_DOWN: return ExtendedKey(0x50);
    case GLUT_KEY_PAGE_UP: return ExtendedKey(0x49);
    case GLUT_KEY_PAGE_DOWN: return ExtendedKey(0x51);
    case GLUT_KEY_HOME: return ExtendedKey(0x47);
    case GLUT_KEY_END: return ExtendedKey(0x4F);
    case GLUT_KEY_INSERT: return ExtendedKey(0x52);
    case GLUT_KEY_SHIFT_L: return kKeyLeftShift;
    case GLUT_KEY_SHIFT_R: return kKeyRightShift;
    case GLUT_KEY_CTRL_L: return kKeyLeftCtrl;
    case GLUT_KEY_CTRL_R: return kKeyRightCtrl;
    case GLUT_KEY_ALT_L: return kKeyLeftAlt;
    case GLUT_KEY_ALT_R: return kKeyRightAlt;
    default: return std::nullopt;
  }
}

}  // namespace orvane

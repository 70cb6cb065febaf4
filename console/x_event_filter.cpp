/*
 * Intercepts the console window's Pause and Break keys, the window manager's close request and the
 * console's Expose events as Xlib converts them from the wire. InstallXEventFilter runs with the
 * console's GL context current: it builds a keycode table from the keyboard mapping and puts
 * FilterEvent in place of Xlib's converters for four event types. FilterEvent runs the saved
 * converter first, then KeepEvent acts on the event and decides whether it reaches Xlib's queue.
 */
#include "console/x_event_filter.h"

#include <array>
#include <cstdint>

#include "console/dialog_window.h"
#include "console/keyboard.h"
#include "support/run_flags.h"

// Xlib's extension interface (XESetWireToEvent) comes last: it defines min and max as macros.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// What a keycode gives: the key whose first keysym is Pause gives Break with Ctrl held.
enum PauseKey : std::uint8_t { kNotPause = 0, kPauseOrBreak, kBreakOnly };

// Window thread only: the filter runs there, inside Xlib's reading of events.
struct FilterState {
  Window consoleWindow = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  // Indexed by keycode; keycodes whose first keysym is neither Pause nor Break keep the zero value
  // kNotPause.
  std::array<PauseKey, 256> pauseKeys{};
  std::array<WireToEvent, LASTEvent> originalConverters{};
  void (*onConsoleExposed)() = nullptr;
};

FilterState filter;

bool KeepEvent(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      if (event.xkey.window != filter.consoleWindow) return true;
      // Masking keeps the index inside the table's 256 entries.
      const PauseKey key = filter.pauseKeys[event.xkey.keycode & 0xFF];
      if (key == kNotPause) return true;
      // Example: a kPauseOrBreak key with ControlMask set gives kKeyBreak and without it
      // kKeyPause, while a kBreakOnly key always gives kKeyBreak.
      const orvane::KeyCode code =
          key == kBreakOnly || (event.xkey.state & ControlMask) != 0 ? kKeyBreak : kKeyPause;
      if (event.type == KeyPress) {
        KeyDown(code);
      } else {
        KeyUp(code);
      }
      // The key has been handed to the keyboard here, so it is kept out of Xlib's queue.
      return false;
    }
    case ClientMessage:
      if (event.xclient.message_type != filter.wmProtocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != filter.wmDeleteWindow) {
        return true;
      }
      if (event.xclient.window == filter.consoleWindow) {
        TheRunFlags().closeRequest.store(true, std::memory_order_release);
      } else {
        DismissDialogWindow(event.xclient.window);
      }
      return false;
    case Expose:
      if (event.xexpose.window == filter.consoleWindow) filter.onConsoleExposed();
      return true;
    default:
      return true;
  }
}

// Returning False keeps the event out of Xlib's queue.
Bool FilterEvent(Display* display, XEvent* event, xEvent* wire) {
  // The high bit marks an event sent with XSendEvent; masking it off leaves the core type that
  // indexes the saved converters.
  const int type = wire->u.u.type & 0x7F;
  // A failed conversion drops the event, as Xlib's own converter would.
  if (!filter.originalConverters[type](display, event, wire)) return False;
  return KeepEvent(*event) ? True : False;
}

}  // namespace

void InstallXEventFilter(void (*onConsoleExposed)()) {
  Display* display = glXGetCurrentDisplay();
  filter.consoleWindow = glXGetCurrentDrawable();
  filter.onConsoleExposed = onConsoleExposed;
  filter.wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
  filter.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(display, &minCode, &maxCode);
  int symsPerCode = 0;
  KeySym* syms = XGetKeyboardMapping(display, static_cast<::KeyCode>(minCode),
                                     maxCode - minCode + 1, &symsPerCode);
  if (syms != nullptr) {
    // Only the first keysym of each keycode is read, and keycodes of 256 or more are skipped to
    // fit the table.
    for (int code = minCode; code <= maxCode && code < 256; ++code) {
      const KeySym sym = syms[(code - minCode) * symsPerCode];
      if (sym == XK_Pause) filter.pauseKeys[code] = kPauseOrBreak;
      if (sym == XK_Break) filter.pauseKeys[code] = kBreakOnly;
    }
    XFree(syms);
  }

  for (int type : {KeyPress, KeyRelease, ClientMessage, Expose}) {
    // XESetWireToEvent returns the converter it replaces, which FilterEvent calls before its own
    // checks.
    filter.originalConverters[type] = XESetWireToEvent(display, type, FilterEvent);
  }
}

}  // namespace orvane

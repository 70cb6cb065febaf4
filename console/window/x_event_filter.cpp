#include "console/window/x_event_filter.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "console/window/dialog_window.h"
#include "console/input/keyboard.h"
#include "console/input/x_keys.h"
#include "console/window/window_wake.h"
#include "support/run_flags.h"

// Xlib's extension interface (XESetWireToEvent) comes last: it defines min and max as macros.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>

namespace orvane {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Window thread only: the filter runs there, inside Xlib's reading of events.
struct FilterState {
  Window consoleWindow = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  std::array<WireToEvent, LASTEvent> originalConverters{};
  void (*onConsoleExposed)() = nullptr;
  // Key and focus-out events of the console window in the order read, until the window loop
  // hands them to the keyboard: translating needs XLookupString, which may ask the server for the
  // keymap and so must not run while Xlib reads.
  std::vector<XEvent> keyEvents;
  // Translated events the keyboard could not take yet (its queue was full), oldest first; an
  // empty entry is a loss of the focus.
  std::deque<std::optional<XKeyInput>> waiting;
  XKeyboard keyboard;
};

FilterState filter;

bool KeepEvent(const XEvent& event) {
  switch (event.type) {
    // The windowing library has no key callbacks for the console window; the events stay in its
    // queue so that a loop waiting for events still sees them arrive.
    case KeyPress:
    case KeyRelease:
      if (event.xkey.window == filter.consoleWindow) filter.keyEvents.push_back(event);
      return true;
    case FocusOut:
      if (event.xfocus.window == filter.consoleWindow) filter.keyEvents.push_back(event);
      return true;
    case FocusIn:
      // Focus moves that a keyboard grab makes (a manager's key binding) are not activations.
      if (event.xfocus.window == filter.consoleWindow && event.xfocus.mode == NotifyNormal) {
        ConsoleFocused();
      }
      return true;
    case ClientMessage:
      if (event.xclient.message_type != filter.wmProtocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != filter.wmDeleteWindow) {
        return true;
      }
      if (event.xclient.window == filter.consoleWindow) {
        TheRunFlags().closeRequest.store(true, std::memory_order_release);
        // The loop answers an open box (ServeDialogs); this event may have been read by its
        // wait, which an event kept out of the queue does not end.
        WakeWindowThread();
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
  const int type = wire->u.u.type & 0x7F;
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

  // Focus changes tell when key releases start going to another window.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, filter.consoleWindow, &attributes) != 0) {
    XSelectInput(display, filter.consoleWindow, attributes.your_event_mask | FocusChangeMask);
  }

  // Keys wait while the queue is full; the driver's taking one wakes the loop to deliver them.
  SetKeyRoomListener(WakeWindowThread);

  for (int type : {KeyPress, KeyRelease, FocusIn, FocusOut, ClientMessage, Expose}) {
    filter.originalConverters[type] = XESetWireToEvent(display, type, FilterEvent);
  }
}

void DeliverConsoleKeys() {
  // Taken out first: XLookupString may read further events, which wait for the next call.
  std::vector<XEvent> events;
  events.swap(filter.keyEvents);
  // Translated as they arrive, with the keymap they were typed with.
  for (XEvent& event : events) {
    if (event.type == FocusOut) {
      filter.waiting.emplace_back();
      continue;
    }
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
    filter.waiting.emplace_back(XKeyInput{.press = event.type == KeyPress,
                                          .keycode = event.xkey.keycode,
                                          .keysym = keysym,
                                          .state = event.xkey.state});
  }
  while (!filter.waiting.empty()) {
    const std::optional<XKeyInput>& next = filter.waiting.front();
    if (!next) {
      filter.keyboard.FocusLost();
    } else if (!filter.keyboard.Deliver(*next)) {
      break;
    }
    filter.waiting.pop_front();
  }
  // Ctrl+Break ends the run at any time, also behind keys that wait for the driver.
  for (const std::optional<XKeyInput>& key : filter.waiting) {
    if (key && key->press && KeyCodeFromKeysym(key->keysym, key->state) == kKeyBreak) {
      KeyDown(kKeyBreak);
    }
  }
}

}  // namespace orvane

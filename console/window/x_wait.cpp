#include "console/window/x_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "console/window/window_wake.h"

namespace orvane {

void WaitForXEventOrWake() {
  // The connection of the last current context: a message box shown without a console leaves
  // none current once it is closed.
  static Display* lastDisplay = nullptr;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) display = lastDisplay;
  if (display == nullptr) return;
  lastDisplay = display;
  // Events read from the socket by an earlier call (a buffer swap, a round trip) would not wake
  // the poll. QueuedAfterFlush also sends the requests still buffered, so their replies and the
  // events they cause can arrive.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
  WaitForConnectionOrWake(ConnectionNumber(display), -1);
}

}  // namespace orvane

#include "console/window/x_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "console/window/window_wake.h"

namespace orvane {

void WaitForXEventOrWake() {
  Display* display = glXGetCurrentDisplay();
  // Events read from the socket by an earlier call (a buffer swap, a round trip) would not wake
  // the poll. QueuedAfterFlush also sends the requests still buffered, so their replies and the
  // events they cause can arrive.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
  WaitForConnectionOrWake(ConnectionNumber(display), -1);
}

}  // namespace orvane

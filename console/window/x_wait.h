#pragma once

namespace orvane {

// Window thread, with the console window's GL context current: sends what Xlib has buffered to
// the server and, unless events are already waiting in Xlib's queue, sleeps until the X
// connection has something to read or WakeWindowThread is called.
void WaitForXEventOrWake();

}  // namespace orvane

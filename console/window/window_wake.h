#pragma once

namespace orvane {

// The window thread sleeps until the X connection has something to read or another thread has
// left it work; this is how other threads say so.

// Any thread, and the X event filter: ends the window thread's current or next wait. It only
// writes to an eventfd, so it is safe where Xlib and the windowing library may not be called.
void WakeWindowThread();

enum class WakeReason { kConnection, kWoken, kTimedOut };

// Window thread: returns when connectionFd has data to read, when WakeWindowThread was called
// since the last return (a wake-up that came first is not lost), or after timeoutMs (-1: no
// limit). An interrupted wait returns as woken.
WakeReason WaitForConnectionOrWake(int connectionFd, int timeoutMs);

}  // namespace orvane

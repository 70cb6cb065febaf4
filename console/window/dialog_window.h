#pragma once

#include <functional>

namespace orvane {

// The program's message box on screen (window thread). Each request gets a top-level window of
// its own, titled with the caption, answered with the mouse or the keyboard (console/dialog_box.h).

// Installs the message box handler. A thread that asks waits until the window thread has the
// answer. The window thread may ask too, outside the windowing library's callbacks: it then
// turns its loop with pumpOnce until the answer is there.
void InstallDialogBox(std::function<void()> pumpOnce);

// Window loop: closes a dialog whose window the window manager asked to close, and opens the
// next requested dialog when none is open.
void ServeDialogs();

// Called from the X event filter while Xlib reads events: only notes the request, since neither
// Xlib nor the windowing library may be called there.
void DismissDialogWindow(unsigned long xWindow);

// Called from the X event filter when the console got the keyboard focus (a click, the manager's
// activation): an open dialog is raised and given the focus back. Only notes it, as above.
void ConsoleFocused();

}  // namespace orvane

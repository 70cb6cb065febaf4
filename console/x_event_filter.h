#pragma once

namespace orvane {

// Installed on the window thread right after the console window is created (its GL context
// current). As Xlib reads events, before the windowing library sees them:
// - the Pause key of the console window goes to KeyDown/KeyUp as Pause, or as Break with Ctrl
//   held (the windowing library would drop it);
// - the window manager's request to close the console window only sets closeRequest (the
//   windowing library would destroy the window); for another window it is handed to the dialog
//   box as DismissDialogWindow;
// - an Expose of the console window calls onConsoleExposed and is passed on.
// The callbacks run inside Xlib's reading: they must not call Xlib or the windowing library.
void InstallXEventFilter(void (*onConsoleExposed)());

}  // namespace orvane

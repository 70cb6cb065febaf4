#pragma once

namespace orvane {

// Installed on the window thread right after the console window is created (its GL context
// current). As Xlib reads events, before the windowing library sees them:
// - the key events of the console window and its loss of the keyboard focus are kept, in order,
//   for DeliverConsoleKeys (the windowing library reports Ctrl combinations as control
//   characters, drops Shift+Tab, Pause and keypad Delete, and never tells of a focus change);
// - the window manager's request to close the console window only sets closeRequest (the
//   windowing library would destroy the window); for another window it is handed to the dialog
//   box as DismissDialogWindow;
// - the console window's gaining the focus is told to the dialog box (ConsoleFocused);
// - an Expose of the console window calls onConsoleExposed and is passed on.
// The callbacks run inside Xlib's reading: they must not call Xlib or the windowing library.
void InstallXEventFilter(void (*onConsoleExposed)());

// Window loop, outside the windowing library's callbacks: hands the console window's key events
// read so far to KeyDown and KeyUp, translated from the keysym and the modifier state X reports
// (console/x_keys.h). Keys the full key queue cannot take wait, in order, until the driver has
// taken one (the keyboard's room listener wakes the loop); a Ctrl+Break among them acts at once.
void DeliverConsoleKeys();

}  // namespace orvane

#pragma once

namespace orvane {

// What the program's two top-level windows tell the window manager (ICCCM and EWMH), set
// through Xlib where the windowing library has no call for it. Window thread only.
//
// Managers read most of these only when they take a window on, so they are set before the
// window's first map: the call right before glutCreateWindow names what the next window is, and
// the hints go onto it as the windowing library maps it.

// The next window is the console: class "orvane"/"Orvane", the process id, its size fixed at
// width x height, and no position of its own (the manager places it).
void ExpectConsoleWindow(int width, int height);

// The next window is a dialog of the console: transient for it, a modal dialog kept above,
// fixed at width x height and centred over the console.
void ExpectDialogWindow(int width, int height);

// The console's size hints: fixed at the given size for the window mode (a manager offers no
// maximize and a tiling manager floats it), none for the full-screen modes.
void FixConsoleSize(int width, int height);
void FreeConsoleSize();

// Asks the manager to raise a dialog of the console and give it the focus (a click on the console
// must not leave the box it waits for behind it).
void ActivateDialog(unsigned long dialog);

// Asks the manager to drop a maximized state it put on the console despite the fixed size.
// Costs a round trip to the X server; meant for when the console has the wrong size.
void DropConsoleMaximize();

}  // namespace orvane

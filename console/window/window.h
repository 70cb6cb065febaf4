#pragma once

#include <string>

namespace orvane {

class Renderer;

// On the process's first thread, before the other threads start: installs the dialog box, so a
// message box asked for before the window exists waits and is shown once the event loop runs.
void InstallWindowDialogBox();

// The window thread (the process's first thread): initialises the windowing library with the
// command line, opens the 640 x 400 window titled with WindowTitle() or "Untitled", installs the
// title applier and the display-mode stepper, and runs the event loop for the rest of the
// process. Ends the process with status 1 when the display mode is not possible.
[[noreturn]] void RunWindow(int argc, char** argv, Renderer& renderer);

// On the process's first thread, instead of RunWindow, when the run cannot start: shows a message
// box with no console behind it, waits for its answer and ends the process with the status
// given. Without a display the process ends with that status at once.
[[noreturn]] void EndWithBox(int argc, char** argv, const std::string& caption,
                             const std::string& text, int status);

}  // namespace orvane

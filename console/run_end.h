#pragma once

#include <string>

#include "support/text.h"

namespace orvane {

// The window title: a zero byte in the text ends it. Before the window exists the title is kept
// and used when the window is created; the window installs an applier for later changes.
void SetWindowTitle(const Text& text);
std::string WindowTitle();  // "" until the first SetWindowTitle
void SetWindowTitleApplier(void (*applier)(const char* title));

// Waits the given seconds in 9 ms slices with a per-step check between slices.
void Delay(double seconds);

// Closes every file, shows "Press any key to continue" on row 25, waits for a new key, ends.
[[noreturn]] void EndProgram();

// Ends the run at once, without a prompt.
[[noreturn]] void ExitProgram();

}  // namespace orvane

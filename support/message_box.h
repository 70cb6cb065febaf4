#pragma once

#include <functional>
#include <string>

namespace orvane {

enum class BoxButtons { kOk, kYesNo };
enum class BoxAnswer { kOk, kYes, kNo, kNone };

// Shows a modal box and returns the answer. The caller's thread waits for it.
using MessageBoxHandler =
    std::function<BoxAnswer(const std::string& caption, const std::string& text, BoxButtons)>;

// The window installs its dialog here once it exists; tests install scripted answers.
// Passing an empty handler goes back to the stderr-only box.
void SetMessageBoxHandler(MessageBoxHandler handler);

// Writes caption and text to stderr (so a log keeps them), then asks the installed handler.
// Without a handler the answer is kOk for an OK box and kNo for a Yes/No box.
BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons buttons);

}  // namespace orvane

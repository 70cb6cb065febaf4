// A scripted screen for trying the console window by hand and from the end-to-end tests.
//
// The title is set before the window exists. The screen, once printed, scrolls exactly once, so
// it shows: row 1 yellow (14), row 2 light grey (7), row 3 light blue (9), row 4 light red (12),
// rows 5 and 6 a 100-character line wrapped after column 80, rows 7 to 23 "Filler line 1" to
// "Filler line 17", rows 24 and 25 blank. Then it takes keys forever and shows nothing for them,
// so only Ctrl+Break or closing the window ends it (status 0).
//
// ORVANE_DEMO=dialog then asks a Yes/No question in the dialog box and prints the answer on a
// further line (the screen then scrolls once more). ORVANE_DEMO=retitle then waits a second, so
// the window surely exists, and sets the title "Orvane console demo, retitled".
// ORVANE_DEMO=raise15 then raises ErrorNumber 15 with no error trap armed, so the step check
// after it (statement number 345) shows the unhandled-error dialog; after Yes it prints
// " Went on after the error" on a further line, after No the run ends with status 0.
// ORVANE_DEMO=raise15key does the same each time the e key is pressed, so the dialog can be
// asked for at a chosen moment (with the window in a full-screen mode, for one).
#include <cstdlib>
#include <string>

#include "console/console_app.h"
#include "console/input/keyboard.h"
#include "console/run_end.h"
#include "console/screen/text_screen.h"
#include "support/clock.h"
#include "support/error_state.h"
#include "support/message_box.h"
#include "support/step_check.h"

namespace {

using namespace orvane;

constexpr int kKeyPollMs = 10;
constexpr int kRaiseStatement = 345;

void PrintLine(int colour, const std::string& text) {
  TextScreen& screen = TheTextScreen();
  screen.SetColor(colour);
  screen.PrintText(text, true);
}

std::string LongLine() {
  std::string line = " This line is longer than 80 characters, so it wraps onto the next row:";
  for (char digit = '0'; line.size() < 100; digit = digit == '9' ? '0' : digit + 1) {
    line += digit;
  }
  return line;
}

void ScriptedScreen() {
  PrintLine(7, " This line scrolls away");
  PrintLine(14, " Orvane console demo");
  PrintLine(7, " Light grey: the normal text");
  PrintLine(9, " Light blue: the closing line of a notice");
  PrintLine(12, " Light red: an error message");
  PrintLine(7, LongLine());
  for (int filler = 1; filler <= 17; ++filler) {
    PrintLine(7, " Filler line " + std::to_string(filler));
  }

  const char* setting = std::getenv("ORVANE_DEMO");
  const std::string option = setting != nullptr ? setting : "";
  if (option == "dialog") {
    const BoxAnswer answer = ShowMessageBox(
        "Demo question", "Line: 0 (in main module)\nIllegal function call\nContinue?",
        BoxButtons::kYesNo);
    PrintLine(7, answer == BoxAnswer::kYes ? " Answer: Yes" : " Answer: No");
  } else if (option == "retitle") {
    Delay(1.0);
    SetWindowTitle("Orvane console demo, retitled");
  } else if (option == "raise15") {
    RaiseError(15);
    StepCheck(kRaiseStatement);
    PrintLine(7, " Went on after the error");
  }

  for (;;) {
    if (PollKey() == "e" && option == "raise15key") {
      RaiseError(15);
      StepCheck(kRaiseStatement);
      PrintLine(7, " Went on after the error");
    }
    TheClock().SleepMs(kKeyPollMs);
    StepCheck(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetWindowTitle("Orvane console demo");
  RunConsole(argc, argv, ScriptedScreen);
}

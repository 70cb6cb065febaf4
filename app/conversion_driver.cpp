/*
 * Shows the program's banner in the text window and ends the program, with each step preceded by
 * its numbered StepCheck and a two-second pause after the title is set.
 */
#include "app/conversion_driver.h"

#include "console/run_end.h"
#include "console/text_screen.h"
#include "support/step_check.h"

namespace orvane {

void RunConversionDriver() {
  TextScreen& screen = TheTextScreen();
  SetWindowTitle("Orvane from FFtab Tot_dB to file text");
  StepCheck(62);
  Delay(2.0);
  StepCheck(63);
  screen.ClearScreen();
  StepCheck(64);
  screen.SetColor(14);
  StepCheck(66);
  screen.PrintText(" Tavrin_V1-02", true);
  StepCheck(67);
  screen.SetColor(7);
  StepCheck(68);
  screen.PrintText(" Orvane FF Tot_dB, by Brevant with Olmark, vers. 1.02", true);
  StepCheck(69);
  ExitProgram();
}

}  // namespace orvane

#pragma once

namespace orvane {

// The program's own logic, run on the driver thread. It ends by EndProgram or ExitProgram, or
// is parked by a stop request; returning ends the run as ExitProgram does.
using DriverEntry = void (*)();

// The entry of the process: ignores the signals of failed writes (support/write_signals.h),
// opens the audio output, builds the screen, starts the driver, the
// service loop and the timer thread, opens the window and runs its event loop. Never returns;
// the process ends through the shutdown with status 0 (1 when the display mode is not possible,
// 111 or 222 when the audio output cannot be opened).
[[noreturn]] void RunConsole(int argc, char** argv, DriverEntry driver);

}  // namespace orvane

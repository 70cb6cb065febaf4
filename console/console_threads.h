#pragma once

#include <functional>

#include "console/console_app.h"

namespace orvane {

// The bodies of the console's own threads. The window thread is the process's first thread
// (console/window.h); these three run beside it.

// Runs the program's logic. Parking ends the thread; a plain return ends the run as ExitProgram
// does. Either way driverParked is set last. Memory that cannot be obtained ends the process
// through the "Out of memory" box.
void RunDriverThread(DriverEntry entry);

// Has nothing to serve: waits for the shutdown's stop request, then sets timerEnded.
void RunTimerThread();

// What the service loop drives besides the run flags, so a test can watch the order.
struct ServiceWork {
  std::function<void()> feedAudio;
  std::function<void()> renderScreen;
  std::function<void()> closeFiles;
  std::function<void()> closeAudio;
  std::function<void(int status)> endProcess;
};

// The ServiceLoop: cycles of 15 + 1 ms that leave on closeRequest (top of the cycle) or
// exitRequest (after the sleeps), feed the audio every cycle and render every second cycle;
// then the shutdown: stopRequest, wait for the driver and the timer thread, close the files and
// the audio, end the process with status 0. Returns only if endProcess does (tests).
void RunServiceLoop(const ServiceWork& work);

}  // namespace orvane

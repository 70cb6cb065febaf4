#include "console/run_end.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "console/input/keyboard.h"
#include "console/screen/text_screen.h"
#include "support/clock.h"
#include "support/error_state.h"
#include "support/file_service.h"
#include "support/out_of_memory.h"
#include "support/run_flags.h"
#include "support/step_check.h"

namespace orvane {
namespace {

constexpr double kLongestDelaySeconds = 2147483.647;
constexpr std::int64_t kDelaySliceMs = 9;
constexpr std::int64_t kEndWaitStepMs = 100;

// The driver sets the title and the window thread reads it. The applier is kept under the same
// lock so that a title set while the window installs its applier is either seen by the window
// when it reads the title or handed to the applier.
std::mutex titleMutex;
std::string windowTitle;
void (*titleApplier)(const char*) = nullptr;

void RequestExit() { TheRunFlags().exitRequest.store(true, std::memory_order_release); }

}  // namespace

void SetWindowTitle(const Text& text) {
  if (ErrorPending()) return;
  Allocating(MemoryStore::kWindowTitle, [&text] {
    const std::string title(text.c_str());  // a zero byte ends the title
    void (*applier)(const char*);
    {
      std::lock_guard lock(titleMutex);
      windowTitle = title;
      applier = titleApplier;
    }
    if (applier) applier(title.c_str());
  });
}

std::string WindowTitle() {
  std::lock_guard lock(titleMutex);
  return windowTitle;
}

void SetWindowTitleApplier(void (*applier)(const char* title)) {
  std::lock_guard lock(titleMutex);
  titleApplier = applier;
}

void Delay(double seconds) {
  if (ErrorPending()) return;
  if (!(seconds >= 0 && seconds <= kLongestDelaySeconds)) {
    RaiseError(5);
    return;
  }
  Clock& clock = TheClock();
  const double targetMs = seconds * 1000;
  std::int64_t start = clock.NowMs();
  std::int64_t last = start;
  for (;;) {
    const std::int64_t now = clock.NowMs();
    // A clock that went backwards must not lengthen the wait: the elapsed time goes on from
    // where it was.
    if (now < last) start -= last - now;
    last = now;
    const double elapsedMs = static_cast<double>(now - start);
    if (elapsedMs >= targetMs) return;
    const std::int64_t remainingMs =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(targetMs - elapsedMs));
    if (remainingMs < 10) {
      clock.SleepMs(remainingMs);
      return;
    }
    clock.SleepMs(kDelaySliceMs);
    StepCheck(0);
  }
}

void EndProgram() {
  CloseAllFiles();
  TextScreen& screen = TheTextScreen();
  screen.SetPrintArea(25, 25);
  screen.NewLine();
  screen.PutText("Press any key to continue", false);
  // Keys typed before the prompt must not end the wait.
  while (!PollKey().empty()) TheClock().SleepMs(0);
  do {
    TheClock().SleepMs(kEndWaitStepMs);
    if (StopRequested()) ParkDriver();
  } while (PollKey().empty());
  RequestExit();
  ParkDriver();
}

void ExitProgram() {
  RequestExit();
  ParkDriver();
}

}  // namespace orvane

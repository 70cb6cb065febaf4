#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/input/keyboard.h"
#include "support/message_box.h"
#include "tests/harness/fake_clock.h"

namespace orvane::testing {

// The console without a window, for in-process tests. The test thread plays the window thread
// (it feeds keys and presses the close button); the code under test runs on a driver thread.
//
//   HeadlessConsole console;
//   console.Start([] { RunConversionDriver(); });
//   ASSERT_TRUE(console.WaitUntilBlocked());
//   console.Type("table.txt\r");
//   ...
//
// Only one HeadlessConsole may exist at a time: it owns the process-wide state while it lives.
class HeadlessConsole {
 public:
  // How the driver thread ended.
  enum class Outcome {
    kRunning,   // not started, or still running
    kExited,    // parked with exitRequest set: EndProgram, ExitProgram or Ctrl+Break
    kStopped,   // parked by a stop without exitRequest: the close button
    kReturned,  // the driver function returned
    kThrew,     // another exception left the driver (the test has failed)
  };

  struct ShownBox {
    std::string caption;
    std::string text;
    BoxButtons buttons;
  };

  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

  // Resets the process-wide state (screen, keyboard, error state, run flags and every
  // registered step), installs the fake clock and the scripted message-box handler.
  HeadlessConsole();
  // Stops the driver as the close button would and joins it; restores the real clock and box.
  ~HeadlessConsole();
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  // Adds a reset step run by every later HeadlessConsole after the built-in ones, for state
  // owned elsewhere (open files, the value table...). Registering from a namespace-scope
  // ResetStep object in a test file runs it for every test of that program.
  static void AddResetStep(std::function<void()> step);

  FakeClock& Clock() { return clock_; }

  // Answers given to the next message boxes, in order; once used up, an OK box gets kOk and a
  // Yes/No box kNo.
  void QueueBoxAnswer(BoxAnswer answer);
  std::vector<ShownBox> Boxes() const;

  // Runs `driver` on the driver thread. DriverParked ends it quietly (as at the top of the real
  // driver thread, driverParked is then set); any other exception fails the test.
  void Start(std::function<void()> driver);

  // Window-thread key events: a press and release of `code`, with `modifiers` held around it.
  // Ctrl+Break (kKeyBreak) is followed by the stop the service loop would make.
  void Press(KeyCode code, std::initializer_list<KeyCode> modifiers = {});
  // Presses each character. Longer texts are fed in bursts of at most 15 keys (what the key
  // queue holds), waiting between bursts until the driver has taken them.
  void Type(std::string_view text);

  // Waits until the driver polls an empty key queue again and again since the last key fed (it
  // waits for a key), or has ended. False on timeout (real time).
  bool WaitUntilBlocked(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Waits until the driver thread has ended and joins it. False on timeout (real time).
  bool WaitUntilEnded(std::chrono::milliseconds timeout = kDefaultTimeout);
  Outcome DriverOutcome() const { return outcome_.load(std::memory_order_acquire); }

  // The window's close button as the service loop handles it: closeRequest, then stopRequest
  // and a request for the driver's check.
  void Close();

  // Screen readers; rows and columns count from 1.
  std::string Row(int row) const;
  int Attribute(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;

 private:
  void Feed(KeyCode code, std::initializer_list<KeyCode> modifiers);
  void StopAsServiceLoop();

  FakeClock clock_;
  mutable std::mutex boxMutex_;
  std::deque<BoxAnswer> answers_;
  std::vector<ShownBox> boxes_;
  std::thread driver_;
  std::atomic<bool> ended_{false};
  std::atomic<Outcome> outcome_{Outcome::kRunning};
  std::uint64_t pollsAtLastKey_ = 0;  // EmptyPollCount() when the last key was fed
};

// Registers a reset step at program start-up:
//   const orvane::testing::ResetStep kCloseFiles{[] { CloseAllFiles(); }};
struct ResetStep {
  explicit ResetStep(std::function<void()> step) {
    HeadlessConsole::AddResetStep(std::move(step));
  }
};

}  // namespace orvane::testing

/*
 * Runs the code under test on a driver thread while the test thread stands in for the window
 * thread. The constructor resets the process-wide screen, keyboard, error state, run flags and
 * every registered step. It also installs the fake clock and a message-box handler that records
 * each box and answers from a queue. Start classifies how the driver ended and then publishes
 * driverParked, the outcome and ended_. Each fed key stores EmptyPollCount, so WaitUntilBlocked
 * can tell when the driver polls an empty queue again. Type paces keys in bursts the key queue can
 * hold, and the destructor stops and joins the driver before it uninstalls the clock and handler.
 */
#include "tests/harness/headless_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>

#include "console/screen/text_screen.h"
#include "support/clock.h"
#include "support/error_state.h"
#include "support/run_flags.h"
#include "tests/harness/screen_text.h"

namespace orvane::testing {
namespace {

// Empty polls after the last key that show the driver is waiting again. The first one may have
// begun before the key arrived; the ones after it saw the queue with the key already taken.
constexpr std::uint64_t kBlockedPolls = 3;
// Type waits for the driver after every 15 keys, so the queue never has to hold more than this.
constexpr std::size_t kQueueCapacity = 15;

// Function-local statics are built on first use, so ResetStep objects constructed during other
// files' static initialization can register before any HeadlessConsole exists.
std::mutex& ResetStepsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::function<void()>>& ResetSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

// Real-time polling for the waits of the test thread.
template <typename Done>
bool WaitFor(std::chrono::milliseconds timeout, Done done) {
  // Uses the real steady clock, not the fake one the code under test reads.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // done is checked before the deadline, so a condition already met returns true even with a
    // zero timeout.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace

void HeadlessConsole::AddResetStep(std::function<void()> step) {
  std::lock_guard lock(ResetStepsMutex());
  ResetSteps().push_back(std::move(step));
}

HeadlessConsole::HeadlessConsole() {
  // The built-in resets run before the registered steps, so a step can rely on a fresh screen,
  // keyboard, error state and run flags.
  TheTextScreen().Reset();
  ResetKeyboard();
  TheErrorState().Reset();
  TheRunFlags().Reset();
  {
    std::lock_guard lock(ResetStepsMutex());
    for (const auto& step : ResetSteps()) step();
  }
  // From here on, the code under test reads its time from clock_, which the test advances.
  SetClock(&clock_);
  SetMessageBoxHandler([this](const std::string& caption, const std::string& text,
                              BoxButtons buttons) {
    // The handler runs on the driver thread, while Boxes and QueueBoxAnswer run on the test
    // thread; the lock serves both.
    std::lock_guard lock(boxMutex_);
    boxes_.push_back({caption, text, buttons});
    if (answers_.empty()) return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kNo;
    const BoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

HeadlessConsole::~HeadlessConsole() {
  // A driver already joined by WaitUntilEnded is skipped; otherwise it is stopped without
  // closeRequest and joined before the handler and clock are removed.
  if (driver_.joinable()) {
    StopAsServiceLoop();
    driver_.join();
  }
  SetMessageBoxHandler({});
  SetClock(nullptr);
}

void HeadlessConsole::QueueBoxAnswer(BoxAnswer answer) {
  std::lock_guard lock(boxMutex_);
  answers_.push_back(answer);
}

std::vector<HeadlessConsole::ShownBox> HeadlessConsole::Boxes() const {
  std::lock_guard lock(boxMutex_);
  return boxes_;
}

void HeadlessConsole::Start(std::function<void()> driver) {
  // On failure, ASSERT_FALSE returns from Start and leaves the running driver untouched.
  ASSERT_FALSE(driver_.joinable()) << "the driver was already started";
  // Counting from here lets a WaitUntilBlocked right after Start wait for the driver's first empty
  // polls.
  pollsAtLastKey_ = EmptyPollCount();
  driver_ = std::thread([this, driver = std::move(driver)] {
    Outcome outcome = Outcome::kReturned;
    try {
      driver();
    } catch (const DriverParked&) {
      outcome = TheRunFlags().exitRequest.load(std::memory_order_acquire) ? Outcome::kExited
                                                                          : Outcome::kStopped;
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the driver threw: " << error.what();
      outcome = Outcome::kThrew;
    } catch (...) {
      ADD_FAILURE() << "the driver threw something that is not a std::exception";
      outcome = Outcome::kThrew;
    }
    // Stored with release in this order, so a test that sees ended_ with acquire also sees the
    // outcome and driverParked.
    TheRunFlags().driverParked.store(true, std::memory_order_release);
    outcome_.store(outcome, std::memory_order_release);
    ended_.store(true, std::memory_order_release);
  });
}

void HeadlessConsole::Feed(KeyCode code, std::initializer_list<KeyCode> modifiers) {
  // The modifiers go down in order and come up in reverse order around the key.
  for (KeyCode modifier : modifiers) KeyDown(modifier);
  KeyDown(code);
  KeyUp(code);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) KeyUp(*it);
  pollsAtLastKey_ = EmptyPollCount();
}

void HeadlessConsole::Press(KeyCode code, std::initializer_list<KeyCode> modifiers) {
  Feed(code, modifiers);
  // The stop the service loop would make follows only when exitRequest is set once the keys are
  // fed.
  if (TheRunFlags().exitRequest.load(std::memory_order_acquire)) StopAsServiceLoop();
}

void HeadlessConsole::Type(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The driver must take each burst first: 40 characters wait twice, before positions 15 and 30.
    // A timeout ends typing, and the rest is not fed.
    if (i > 0 && i % kQueueCapacity == 0 && !WaitUntilBlocked()) {
      ADD_FAILURE() << "the driver did not take the keys typed before position " << i;
      return;
    }
    // The cast keeps bytes above 127 from becoming negative key codes.
    Feed(static_cast<unsigned char>(text[i]), {});
  }
}

bool HeadlessConsole::WaitUntilBlocked(std::chrono::milliseconds timeout) {
  return WaitFor(timeout, [this] {
    return ended_.load(std::memory_order_acquire) ||
           EmptyPollCount() >= pollsAtLastKey_ + kBlockedPolls;
  });
}

bool HeadlessConsole::WaitUntilEnded(std::chrono::milliseconds timeout) {
  // A driver that was never started or is already joined gets its ended_ state reported at once,
  // without waiting.
  if (!driver_.joinable()) return ended_.load(std::memory_order_acquire);
  // On timeout the thread stays unjoined, and the destructor later stops and joins it.
  if (!WaitFor(timeout, [this] { return ended_.load(std::memory_order_acquire); })) return false;
  driver_.join();
  return true;
}

void HeadlessConsole::Close() {
  // closeRequest is stored first, so a driver that sees stopRequest with acquire also sees it.
  TheRunFlags().closeRequest.store(true, std::memory_order_release);
  StopAsServiceLoop();
}

void HeadlessConsole::StopAsServiceLoop() {
  TheRunFlags().stopRequest.store(true, std::memory_order_release);
  RequestCheck();
}

std::string HeadlessConsole::Row(int row) const { return RowText(TheTextScreen(), row); }

int HeadlessConsole::Attribute(int row, int column) const {
  return CellAttribute(TheTextScreen().Cell(row, column));
}

int HeadlessConsole::CursorRow() const { return TheTextScreen().CursorRow(); }
int HeadlessConsole::CursorColumn() const { return TheTextScreen().CursorColumn(); }

}  // namespace orvane::testing

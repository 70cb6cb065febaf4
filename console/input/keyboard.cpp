#include "console/input/keyboard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "console/input/key_table.h"
#include "support/error_state.h"
#include "support/run_flags.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// Ring of 16 slots filled by the window thread and emptied by the driver thread without a lock:
// each index has one writer, and a slot is written before the index that hands it over is
// published with release.
class KeyQueue {
 public:
  // Window thread. False when 15 keys already wait.
  bool Push(KeyPair pair) {
    const std::uint8_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint8_t next = Next(tail);
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = pair;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Driver thread.
  std::optional<KeyPair> Pop() {
    const std::uint8_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
    const KeyPair pair = slots_[head];
    head_.store(Next(head), std::memory_order_release);
    return pair;
  }

  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

  // Only while no other thread uses the queue.
  void Clear() {
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
  }

 private:
  static constexpr std::uint8_t kSlots = 16;
  static std::uint8_t Next(std::uint8_t index) { return (index + 1) % kSlots; }

  std::array<KeyPair, kSlots> slots_{};
  std::atomic<std::uint8_t> head_{0};
  std::atomic<std::uint8_t> tail_{0};
};

KeyQueue keyQueue;
// Release/acquire: a test that sees the driver waiting for a key also sees what it did before.
std::atomic<std::uint64_t> emptyPolls{0};

// Lets an idle PollKey sleep until a key arrives instead of spinning; the queue itself takes
// no lock. Only a poll that follows an empty one back to back waits (PauseForKey's loop): the line
// editor, which sleeps 10 ms between its polls, keeps exactly that rhythm. KeyDown notifies, so a
// key is taken at once; the bound keeps the caller's own checks (stop, pause) turning, and is long
// enough that a waiting pause wakes 20 times a second, not 100.
std::mutex keyWaitMutex;
std::condition_variable keyArrived;
constexpr std::chrono::milliseconds kPollWait{50};
constexpr std::chrono::milliseconds kBackToBack{2};
// Per polling thread: when its last poll found the queue empty.
thread_local std::optional<std::chrono::steady_clock::time_point> lastEmptyPoll;

// Window thread only. Each code at most once: automatic repeats arrive as further presses.
std::vector<KeyCode> heldKeys;

// Set by a KeyDown that found the queue full, cleared by the PollKey that makes room again. The
// window's second try and the setting, and the driver's look after it took a key, are each made
// under the mutex, so either that try sees the room or the driver sees the flag: a refused key
// never waits for a wake-up that does not come. Taken only when the queue was full, and by the
// driver once per key.
std::mutex roomMutex;
bool roomWanted = false;
std::atomic<void (*)()> roomListener{nullptr};

std::mutex stepperMutex;
std::function<void()> displayModeStepper;

bool Held(KeyCode a, KeyCode b) {
  return std::ranges::find_if(heldKeys, [&](KeyCode k) { return k == a || k == b; }) !=
         heldKeys.end();
}

KeyState CurrentKeyState() {
  if (Held(kKeyRightAlt, kKeyLeftAlt)) return KeyState::kAlt;
  if (Held(kKeyRightCtrl, kKeyLeftCtrl)) return KeyState::kCtrl;
  if (Held(kKeyRightShift, kKeyLeftShift)) return KeyState::kShift;
  return KeyState::kNormal;
}

void StepDisplayMode() {
  std::function<void()> stepper;
  {
    std::lock_guard lock(stepperMutex);
    stepper = displayModeStepper;
  }
  if (stepper) stepper();
}

}  // namespace

bool KeyDown(KeyCode code) {
  if (std::ranges::find(heldKeys, code) == heldKeys.end()) heldKeys.push_back(code);
  RunFlags& flags = TheRunFlags();
  if (code == kKeyBreak) {
    flags.exitRequest.store(true, std::memory_order_release);
    return true;
  }
  if (code == kKeyPause) {
    flags.paused.store(true, std::memory_order_release);
    RequestCheck();
    return true;
  }
  if (flags.paused.load(std::memory_order_acquire)) {
    flags.paused.store(false, std::memory_order_release);
    return true;
  }
  const KeyState state = CurrentKeyState();
  if (state == KeyState::kAlt && code == 13) {
    StepDisplayMode();
    return true;
  }
  const std::optional<KeyPair> pair = TranslateKey(code, state);
  if (!pair) return true;
  if (!keyQueue.Push(*pair)) {
    std::lock_guard lock(roomMutex);
    if (!keyQueue.Push(*pair)) {
      roomWanted = true;
      return false;
    }
  }
  // Taking the mutex orders the push before a waiting PollKey's emptiness test, so the
  // notification cannot fall between its test and its wait.
  { std::lock_guard lock(keyWaitMutex); }
  keyArrived.notify_one();
  return true;
}

void KeyUp(KeyCode code) { std::erase(heldKeys, code); }

void MatchHeldModifiers(ModifiersDown down) {
  const auto match = [](bool isDown, KeyCode right, KeyCode left) {
    if (!isDown) {
      std::erase(heldKeys, right);
      std::erase(heldKeys, left);
    } else if (!Held(right, left)) {
      heldKeys.push_back(left);
    }
  };
  match(down.shift, kKeyRightShift, kKeyLeftShift);
  match(down.ctrl, kKeyRightCtrl, kKeyLeftCtrl);
  match(down.alt, kKeyRightAlt, kKeyLeftAlt);
}

void ReleaseHeldKeys() { heldKeys.clear(); }

Text PollKey() {
  if (ErrorPending()) return {};
  std::optional<KeyPair> pair = keyQueue.Pop();
  if (!pair && lastEmptyPoll &&
      std::chrono::steady_clock::now() - *lastEmptyPoll < kBackToBack) {
    {
      std::unique_lock lock(keyWaitMutex);
      keyArrived.wait_for(lock, kPollWait, [] { return !keyQueue.Empty(); });
    }
    pair = keyQueue.Pop();
  }
  if (!pair) {
    lastEmptyPoll = std::chrono::steady_clock::now();
    emptyPolls.fetch_add(1, std::memory_order_release);
    return {};
  }
  lastEmptyPoll.reset();
  {
    std::lock_guard lock(roomMutex);
    if (std::exchange(roomWanted, false)) {
      if (void (*listener)() = roomListener.load(std::memory_order_acquire)) listener();
    }
  }
  if (pair->character != 0) {
    Text key;
    AppendUtf8(key, pair->character);
    return key;
  }
  return Text{'\0', static_cast<char>(pair->scan)};
}

std::uint64_t EmptyPollCount() { return emptyPolls.load(std::memory_order_acquire); }

void SetKeyRoomListener(void (*listener)()) {
  roomListener.store(listener, std::memory_order_release);
}

void SetDisplayModeStepper(std::function<void()> stepper) {
  std::lock_guard lock(stepperMutex);
  displayModeStepper = std::move(stepper);
}

void ResetKeyboard() {
  keyQueue.Clear();
  heldKeys.clear();
  {
    std::lock_guard lock(roomMutex);
    roomWanted = false;
  }
  TheRunFlags().paused.store(false, std::memory_order_relaxed);
}

}  // namespace orvane

#include "console/window/window_wake.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace orvane {
namespace {

// Long enough never to end a wait that should end otherwise, short enough that a lost wake-up
// fails the test instead of hanging it.
constexpr int kLongMs = 10000;
constexpr int kShortMs = 30;

// The end of a pipe that never has data: the X connection with no event coming.
class QuietConnection {
 public:
  QuietConnection() { EXPECT_EQ(pipe(fds_), 0); }
  ~QuietConnection() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST(WindowWakeTest, WakeFromAnotherThreadEndsTheWait) {
  QuietConnection connection;
  std::thread renderer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WakeWindowThread();
  });
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kLongMs), WakeReason::kWoken);
  renderer.join();
}

TEST(WindowWakeTest, WakeBeforeTheWaitIsKeptAndSeveralCountOnce) {
  QuietConnection connection;
  WakeWindowThread();
  WakeWindowThread();
  WakeWindowThread();
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kLongMs), WakeReason::kWoken);
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kShortMs), WakeReason::kTimedOut);
}

TEST(WindowWakeTest, DataOnTheConnectionEndsTheWaitAndAWakeWithItIsConsumed) {
  QuietConnection connection;
  ASSERT_EQ(write(connection.WriteEnd(), "e", 1), 1);
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kLongMs), WakeReason::kConnection);

  char event = 0;
  ASSERT_EQ(read(connection.ReadEnd(), &event, 1), 1);
  ASSERT_EQ(write(connection.WriteEnd(), "e", 1), 1);
  WakeWindowThread();
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kLongMs), WakeReason::kConnection);
  ASSERT_EQ(read(connection.ReadEnd(), &event, 1), 1);
  // The window thread turns once for both; the wake-up does not make it turn again.
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kShortMs), WakeReason::kTimedOut);
}

TEST(WindowWakeTest, NothingToDoWaitsForTheTimeout) {
  QuietConnection connection;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForConnectionOrWake(connection.ReadEnd(), kShortMs), WakeReason::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortMs));
}

}  // namespace
}  // namespace orvane

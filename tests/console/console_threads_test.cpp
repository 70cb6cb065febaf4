// The console's own threads: the service loop's rhythm, where it notices the exit and close
// requests, and the shutdown's order; the driver thread's two ways of ending.
#include "console/console_threads.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/clock.h"
#include "support/error_state.h"
#include "support/file_service.h"
#include "support/run_flags.h"
#include "tests/harness/fake_clock.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

class ConsoleThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheRunFlags().Reset();
    TheErrorState().Reset();
    SetClock(&clock_);
    startMs_ = clock_.NowMs();
  }
  void TearDown() override {
    SetClock(nullptr);
    TheRunFlags().Reset();
    TheErrorState().Reset();
  }

  // A service loop whose work is recorded with the fake time it happened at; onFeed runs after
  // each recorded feed with the number of feeds so far.
  ServiceWork RecordingWork(std::vector<std::string>& events,
                            std::function<void(int)> onFeed = nullptr) {
    auto record = [this, &events](const std::string& what) {
      events.push_back(what + "@" + std::to_string(clock_.NowMs() - startMs_));
    };
    auto feeds = std::make_shared<int>(0);
    return ServiceWork{
        .feedAudio =
            [record, feeds, onFeed] {
              record("feed");
              if (onFeed) onFeed(++*feeds);
            },
        .renderScreen = [record] { record("render"); },
        .closeFiles = [record] { record("closeFiles"); },
        .closeAudio = [record] { record("closeAudio"); },
        .endProcess = [record](int status) { record("end" + std::to_string(status)); },
    };
  }

  testing::FakeClock clock_;
  std::int64_t startMs_ = 0;
};

TEST_F(ConsoleThreadsTest, CyclesLastSixteenMsFeedEveryCycleAndRenderEverySecond) {
  TheRunFlags().driverParked = true;
  TheRunFlags().timerEnded = true;
  std::vector<std::string> events;
  RunServiceLoop(RecordingWork(events, [](int feeds) {
    if (feeds == 5) TheRunFlags().exitRequest = true;
  }));
  const std::vector<std::string> expected = {
      "feed@16",       "feed@32",       "render@32",  "feed@48", "feed@64", "render@64",
      "feed@80",       "closeFiles@96", "closeAudio@96", "end0@96"};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(TheRunFlags().stopRequest.load());
  EXPECT_TRUE(TheErrorState().checkNeeded.load());
}

// The close request is looked at before the cycle's sleeps, the exit request after them; either
// way the cycle's feeding and rendering are skipped.
TEST_F(ConsoleThreadsTest, CloseLeavesAtTheTopOfTheCycleExitAfterTheSleeps) {
  struct Case {
    std::atomic<bool> RunFlags::*request;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {&RunFlags::closeRequest,
       {"feed@16", "feed@32", "render@32", "closeFiles@32", "closeAudio@32", "end0@32"}},
      {&RunFlags::exitRequest,
       {"feed@16", "feed@32", "render@32", "closeFiles@48", "closeAudio@48", "end0@48"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    TheRunFlags().driverParked = true;
    TheRunFlags().timerEnded = true;
    std::vector<std::string> events;
    auto request = c.request;
    RunServiceLoop(RecordingWork(events, [request](int feeds) {
      if (feeds == 2) (TheRunFlags().*request) = true;
    }));
    EXPECT_EQ(events, c.expected);
  }
}

TEST_F(ConsoleThreadsTest, RequestSetBeforeTheFirstCycleEndsWithoutAnyWork) {
  TheRunFlags().driverParked = true;
  TheRunFlags().timerEnded = true;
  TheRunFlags().closeRequest = true;
  std::vector<std::string> events;
  RunServiceLoop(RecordingWork(events));
  EXPECT_EQ(events, (std::vector<std::string>{"closeFiles@0", "closeAudio@0", "end0@0"}));
}

// A stop can park the driver between a failing operation and its check: the ErrorNumber it
// leaves pending must not keep the shutdown from closing the files.
TEST_F(ConsoleThreadsTest, ShutdownClosesFilesEvenWithAnErrorLeftPending) {
  testing::TempDir dir;
  OpenFile((dir / "open.txt").string(), FileMode::kWrite, 2);
  ASSERT_TRUE(DescribeFile(2).has_value());
  RaiseError(62);
  TheRunFlags().driverParked = true;
  TheRunFlags().timerEnded = true;
  TheRunFlags().closeRequest = true;
  RunServiceLoop(ServiceWork{
      .feedAudio = [] {},
      .renderScreen = [] {},
      .closeFiles = CloseAllFiles,
      .closeAudio = [] {},
      .endProcess = [](int) {},
  });
  EXPECT_FALSE(DescribeFile(2).has_value());
}

// The real driver and timer threads: files and audio are closed only once both have stopped.
TEST_F(ConsoleThreadsTest, ShutdownWaitsForTheParkedDriverAndTheEndedTimer) {
  std::thread timer(RunTimerThread);
  std::thread driver(RunDriverThread, [] {
    while (!StopRequested()) TheClock().SleepMs(5);
    // Still busy for a while after the stop request, as a driver between two checks is.
    for (int i = 0; i < 20; ++i) TheClock().SleepMs(5);
    ParkDriver();
  });
  TheRunFlags().exitRequest = true;

  bool parkedAtClose = false;
  bool timerEndedAtClose = false;
  std::vector<int> statuses;
  RunServiceLoop(ServiceWork{
      .feedAudio = [] {},
      .renderScreen = [] {},
      .closeFiles =
          [&] {
            parkedAtClose = TheRunFlags().driverParked;
            timerEndedAtClose = TheRunFlags().timerEnded;
          },
      .closeAudio = [] {},
      .endProcess = [&](int status) { statuses.push_back(status); },
  });
  driver.join();
  timer.join();
  EXPECT_TRUE(parkedAtClose);
  EXPECT_TRUE(timerEndedAtClose);
  EXPECT_EQ(statuses, std::vector<int>{0});
}

TEST_F(ConsoleThreadsTest, DriverThatReturnsEndsTheRunAsExitProgramDoes) {
  struct Case {
    const char* name;
    DriverEntry entry;
    bool exitRequested;
  };
  const Case cases[] = {
      {"returns", [] {}, true},
      {"parks", [] { ParkDriver(); }, false},
      {"exits", [] {
         TheRunFlags().exitRequest = true;
         ParkDriver();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheRunFlags().Reset();
    std::thread(RunDriverThread, c.entry).join();
    EXPECT_TRUE(TheRunFlags().driverParked.load());
    EXPECT_EQ(TheRunFlags().exitRequest.load(), c.exitRequested);
  }
}

}  // namespace
}  // namespace orvane

// Full conversions stopped as a user does with the window's close button or Ctrl+Break: during
// the start-up wait, inside prompts and pauses, in the middle of the extraction and of the
// saving. Every stop must end the driver, leave no file open once the shutdown has closed the
// files, and leave the result as it was before the run (an older result, or no file) unless the
// result was put in place whole first, and no temporary file.
//
// The runs step through every moment, both stops and both ways of reaching a prompt in order;
// only the offsets (how far the run goes on before the stop) are drawn, from a seed printed at
// the start: ORVANE_INTERRUPTION_SEED=<seed> runs the same draws again. How long a stop takes is
// measured by tools/bench/stop_latency_bench, not judged here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "orvane/conversion_driver.h"
#include "console/input/keyboard.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "support/posix_file.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/forwarding_file_calls.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/open_descriptors.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ReadFile;
using testing::HeadlessConsole;
using testing::OpenDescriptors;
using Clock = std::chrono::steady_clock;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};

// Long enough for a loaded machine under ThreadSanitizer; a driver that ignores the stop never
// ends at all.
constexpr auto kHang = std::chrono::seconds(30);
constexpr std::int64_t kValueLines = 65341;

// The system's own calls, counted, so that a run can be stopped after a drawn number of reads of
// the table or writes of the result.
class CountingFileCalls final : public testing::ForwardingFileCalls {
 public:
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    reads.fetch_add(1, std::memory_order_relaxed);
    return ForwardingFileCalls::Read(fd, buffer, size);
  }
  ssize_t WriteV(int fd, const iovec* pieces, int count) override {
    writes.fetch_add(1, std::memory_order_relaxed);
    return ForwardingFileCalls::WriteV(fd, pieces, count);
  }

  std::atomic<std::int64_t> reads{0};
  std::atomic<std::int64_t> writes{0};
};

enum class Moment {
  kStartUpWait,
  kInputPrompt,
  kTableNotFoundNotice,
  kExtraction,
  kPausedExtraction,
  kOutputPrompt,
  kMenuPrompt,
  kBadChoiceNotice,
  kSaving,
  kEndProgramWait,
};
constexpr int kMomentCount = 10;

const char* MomentName(Moment moment) {
  static constexpr std::array<const char*, kMomentCount> kNames = {
      "start-up wait", "input prompt", "table-not-found notice", "extraction", "paused extraction",
      "output prompt", "menu prompt",  "bad-choice notice",      "saving",     "EndProgram's wait"};
  return kNames[static_cast<std::size_t>(moment)];
}

enum class StopKind { kCloseButton, kCtrlBreak };

// The extraction and the saving, where a stop meets the files, get more runs.
constexpr std::array<int, kMomentCount> kRunsPerMoment = {1, 1, 1, 3, 1, 1, 1, 1, 4, 1};

std::uint64_t ChooseSeed() {
  if (const char* given = std::getenv("ORVANE_INTERRUPTION_SEED")) {
    return std::strtoull(given, nullptr, 10);
  }
  return (static_cast<std::uint64_t>(std::random_device{}()) << 32) | std::random_device{}();
}

// Real-time polling with a deadline, for the test thread.
template <typename Done>
bool WaitFor(std::chrono::milliseconds timeout, Done done) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

// Lets the driver run on for a drawn real time; busy, since a sleep is far coarser than the
// steps it should land between.
void RunOnFor(std::chrono::microseconds time) {
  const auto until = Clock::now() + time;
  while (Clock::now() < until) std::this_thread::yield();
}

struct StopRecord {
  int run = 0;
  Moment moment = Moment::kStartUpWait;
  StopKind kind = StopKind::kCloseButton;
  // A prompt or pause is stopped while the driver waits for a key, or a drawn moment after the
  // answer that led there.
  bool whileWaiting = false;
  char choice = '1';
};

class InterruptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TableOptions options;
    options.layout = testing::TableLayout::kFournec2;
    testing::WriteTable(folder_ / "table.txt", options);
    tableBytes_ = static_cast<std::int64_t>(std::filesystem::file_size(folder_ / "table.txt"));
    const std::vector<std::string> lines = testing::TableLines(options);
    expectedDot_ = testing::ExpectedResultBytes(lines, '.');
    expectedComma_ = testing::ExpectedResultBytes(lines, ',');
    testing::TableOptions twoDegrees;
    twoDegrees.stepDeg = 2;
    testing::WriteTable(folder_ / "twodeg.txt", twoDegrees);

    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    SetFileCalls(&calls_);
  }
  void TearDown() override {
    ResetFileService();
    SetFileCalls(nullptr);
    std::filesystem::current_path(previousFolder_);
  }

  // One run, stopped at the record's moment after a drawn offset.
  void StopOneRun(std::mt19937_64& random, const StopRecord& record);

  testing::TempDir folder_;
  std::int64_t tableBytes_ = 0;
  std::string expectedDot_;
  std::string expectedComma_;
  CountingFileCalls calls_;
  std::filesystem::path previousFolder_;
};

void InterruptionTest::StopOneRun(std::mt19937_64& random, const StopRecord& record) {
  const auto draw = [&random](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const auto drawTime = [&](std::int64_t highMicros) {
    return std::chrono::microseconds(draw(0, highMicros));
  };
  const bool whileWaiting = record.whileWaiting;
  const char choice = record.choice;
  const std::string& expected = choice == '1' ? expectedDot_ : expectedComma_;
  SCOPED_TRACE(std::string("stopped in the ") + MomentName(record.moment) + " by the " +
               (record.kind == StopKind::kCloseButton ? "close button" : "Ctrl+Break") +
               (whileWaiting ? ", while it waited" : ""));

  const std::filesystem::path result = folder_ / "result.txt";
  // Half of the runs replace an older result, the others write a new one.
  const std::string old = draw(0, 1) == 0 ? "an older result\r\n" : "";
  std::filesystem::remove(result);
  if (!old.empty()) testing::WriteFile(result, old);
  HeadlessConsole console;
  const int descriptorsBefore = OpenDescriptors();

  const auto answer = [&console](const std::string& line) {
    console.Type(line + "\r");
    return console.WaitUntilBlocked();
  };
  // Types the answer that starts the next stage, then waits for its prompt or pause, or lets the
  // driver run on for a drawn time.
  const auto lead = [&](const std::string& line) {
    console.Type(line);
    if (whileWaiting) {
      ASSERT_TRUE(console.WaitUntilBlocked());
    } else {
      RunOnFor(drawTime(3000));
    }
  };
  const auto partly = [&](const std::string& text) {
    return text.substr(0,
                       static_cast<std::size_t>(draw(0, static_cast<std::int64_t>(text.size()))));
  };
  // Waits until the file calls reach `count`, then lets the driver run on a little.
  const auto afterCalls = [&](const std::atomic<std::int64_t>& calls, std::int64_t count) {
    ASSERT_TRUE(WaitFor(kHang,
                        [&] { return calls.load(std::memory_order_relaxed) >= count; }));
    RunOnFor(drawTime(400));
  };

  console.Start([] { RunConversionDriver(); });
  switch (record.moment) {
    case Moment::kStartUpWait:
      RunOnFor(drawTime(15000));
      break;
    case Moment::kInputPrompt:
      ASSERT_TRUE(console.WaitUntilBlocked());
      lead(partly("table.txt"));
      break;
    case Moment::kTableNotFoundNotice:
      ASSERT_TRUE(console.WaitUntilBlocked());
      lead("missing.txt\r");
      break;
    case Moment::kExtraction:
    case Moment::kPausedExtraction: {
      ASSERT_TRUE(console.WaitUntilBlocked());
      const std::int64_t readsBefore = calls_.reads.load(std::memory_order_relaxed);
      console.Type("table.txt\r");
      afterCalls(calls_.reads,
                 readsBefore + draw(1, tableBytes_ / static_cast<std::int64_t>(kReadAheadBytes)));
      if (record.moment == Moment::kPausedExtraction) {
        console.Press(kKeyPause);
        RunOnFor(drawTime(2000));
      }
      break;
    }
    case Moment::kOutputPrompt:
      ASSERT_TRUE(console.WaitUntilBlocked());
      ASSERT_TRUE(answer("table.txt"));
      lead(partly("result"));
      break;
    case Moment::kMenuPrompt:
      ASSERT_TRUE(console.WaitUntilBlocked());
      ASSERT_TRUE(answer("table.txt"));
      lead("result\r");
      break;
    case Moment::kBadChoiceNotice:
      ASSERT_TRUE(console.WaitUntilBlocked());
      ASSERT_TRUE(answer("table.txt"));
      ASSERT_TRUE(answer("result"));
      lead("7\r");
      break;
    case Moment::kSaving: {
      ASSERT_TRUE(console.WaitUntilBlocked());
      ASSERT_TRUE(answer("table.txt"));
      ASSERT_TRUE(answer("result"));
      const std::int64_t writesBefore = calls_.writes.load(std::memory_order_relaxed);
      console.Type(std::string(1, choice) + "\r");
      afterCalls(calls_.writes, writesBefore + draw(0, kValueLines));
      break;
    }
    case Moment::kEndProgramWait:
      ASSERT_TRUE(console.WaitUntilBlocked());
      lead("twodeg.txt\r");
      break;
  }

  if (record.kind == StopKind::kCloseButton) {
    console.Close();
  } else {
    console.Press(kKeyBreak);
  }
  ASSERT_TRUE(console.WaitUntilEnded(kHang)) << "the driver did not stop";

  // A run ends by the stop: parked with exitRequest after Ctrl+Break, without it after the close
  // button. Only a saving may finish first, by ExitProgram, with the whole result written.
  const HeadlessConsole::Outcome outcome = console.DriverOutcome();
  const HeadlessConsole::Outcome byStop = record.kind == StopKind::kCtrlBreak
                                              ? HeadlessConsole::Outcome::kExited
                                              : HeadlessConsole::Outcome::kStopped;
  const bool finishedFirst = outcome != byStop;
  if (finishedFirst) {
    EXPECT_EQ(record.moment, Moment::kSaving) << "the run ended by itself";
    EXPECT_EQ(outcome, HeadlessConsole::Outcome::kExited);
  }
  EXPECT_NE(outcome, HeadlessConsole::Outcome::kThrew);

  // The program holds nothing back: what it counts as written is on disk, beside the result,
  // before any close.
  if (const std::optional<FileStatus> open = DescribeFile(2)) {
    std::uintmax_t size = 0;
    for (const std::string& entry : testing::FolderEntries(folder_.path())) {
      if (entry.starts_with(".result.txt.")) size = std::filesystem::file_size(folder_ / entry);
    }
    EXPECT_EQ(open->position, size);
  }
  // The shutdown's own work, as the service loop does it once the driver has parked.
  CloseAllFiles();
  EXPECT_FALSE(DescribeFile(1).has_value());
  EXPECT_FALSE(DescribeFile(2).has_value());
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "a file was left open";

  for (const std::string& entry : testing::FolderEntries(folder_.path())) {
    EXPECT_FALSE(entry.starts_with(".")) << "a temporary file stays: " << entry;
  }
  // A stop that comes once the result is in place (between the close and the end of the run)
  // finds it whole.
  const bool whole = std::filesystem::exists(result) && ReadFile(result) == expected;
  if (finishedFirst || whole) {
    EXPECT_TRUE(whole) << "a finished run left no whole result";
    EXPECT_EQ(record.moment, Moment::kSaving) << "a result was written before the saving";
  } else if (old.empty()) {
    EXPECT_FALSE(std::filesystem::exists(result)) << "a stopped run left a new result";
  } else {
    EXPECT_EQ(ReadFile(result), old) << "a stopped run changed the older result";
  }
}

TEST_F(InterruptionTest, EveryStopEndsTheRunAndLosesNothing) {
  const std::uint64_t seed = ChooseSeed();
  std::printf("seed %llu (ORVANE_INTERRUPTION_SEED=%llu runs the same draws again)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  int run = 0;
  for (int moment = 0; moment < kMomentCount; ++moment) {
    for (int repeat = 0; repeat < kRunsPerMoment[static_cast<std::size_t>(moment)]; ++repeat) {
      for (const StopKind kind : {StopKind::kCloseButton, StopKind::kCtrlBreak}) {
        for (const bool whileWaiting : {true, false}) {
          StopRecord record;
          record.run = ++run;
          record.moment = static_cast<Moment>(moment);
          record.kind = kind;
          record.whileWaiting = whileWaiting;
          record.choice = (repeat + (kind == StopKind::kCtrlBreak ? 1 : 0)) % 2 == 0 ? '1' : '2';
          SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
          StopOneRun(random, record);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane

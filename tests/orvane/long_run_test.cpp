// Long runs in one process: a user who keeps typing a table name that does not exist, and many
// conversions one after the other. Neither may make the process grow: each trapped failure and
// each run must give back what it took.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "orvane/conversion_driver.h"
#include "console/sound/audio_output.h"
#include "console/sound/sound.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_SANITIZED 1
#endif
#endif

namespace orvane {
namespace {

using testing::ReadFile;
using testing::HeadlessConsole;
using testing::Padded;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};

#ifdef ORVANE_SANITIZED
// The sanitizers' allocators hold freed memory back (quarantine, shadow pages), so the resident
// size says nothing about the program there; their own leak check covers these runs instead, and
// fewer rounds keep the sanitizer passes short.
constexpr bool kCheckResidentSize = false;
constexpr int kTrappedFailures = 300;
constexpr int kConversions = 40;
#else
constexpr bool kCheckResidentSize = true;
constexpr int kTrappedFailures = 1000;
constexpr int kConversions = 200;
#endif
constexpr long kAllowedGrowthKb = 1024;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A sound output that plays as fast as it is fed. Every notice beeps, and with the fake clock the
// notices come far faster than real time; without an output nothing would ever take the tones out
// of the sound stream and they would pile up there, which the real program's card never lets
// happen.
class InstantOutput final : public AudioOutput {
 public:
  void QueueBlock(int, std::span<const std::uint8_t>) override { ++queued_; }
  int UnqueuePlayed() override { return std::exchange(queued_, 0); }
  bool IsPlaying() override { return true; }
  void Play() override {}
  void Pause() override {}
  void Resume() override {}
  bool Lost() override { return false; }

 private:
  int queued_ = 0;
};

// What the service loop does for the sound, until the returned thread is stopped. The output is
// started once for the whole process.
std::jthread FeedInstantOutput() {
  static const bool started = [] {
    StartAudioOn(std::make_unique<InstantOutput>());
    return true;
  }();
  (void)started;
  return std::jthread([](std::stop_token stop) {
    while (!stop.stop_requested()) {
      FeedAudio();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

class LongRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previousFolder_); }

  testing::TempDir dir_;
  std::filesystem::path previousFolder_;
};

const std::string kInputPrompt = " Enter FFTab's file name  _ _ _ .txt? ";

TEST_F(LongRunTest, ThousandMissingTablesInARowKeepTheProcessSize) {
  std::jthread sound = FeedInstantOutput();

  HeadlessConsole console;
  console.Start([] { RunConversionDriver(); });
  ASSERT_TRUE(console.WaitUntilBlocked());

  // The key that ends each notice is typed together with the next name: the prompt reads the
  // name from the key queue, so the test waits for the driver only once per failure.
  const std::string name = "missing.txt";
  const int warmUp = kTrappedFailures / 10;
  long warmKb = 0;
  for (int failure = 1; failure <= kTrappedFailures; ++failure) {
    if (failure == warmUp + 1) warmKb = ResidentKb();
    // The first prompt stands below the banner, every later one on the first row.
    const int promptRow = failure == 1 ? 10 : 1;
    console.Type((failure == 1 ? "" : "x") + name + "\r");
    ASSERT_TRUE(console.WaitUntilBlocked()) << "failure " << failure;
    ASSERT_EQ(console.Row(promptRow), Padded(kInputPrompt + name)) << failure;
    ASSERT_EQ(console.Row(promptRow + 2), Padded(" The FF Table file has not been found!"))
        << failure;
    ASSERT_EQ(console.Row(promptRow + 4), Padded(" Press any key to continue!")) << failure;
  }
  console.Type("x");
  ASSERT_TRUE(console.WaitUntilBlocked());
  EXPECT_EQ(console.Row(1), Padded(kInputPrompt));
  EXPECT_EQ(console.Row(3), Padded(""));
  const long endKb = ResidentKb();
  ASSERT_EQ(console.DriverOutcome(), HeadlessConsole::Outcome::kRunning);

  std::printf("%d trapped failures: resident %ld kB after %d, %ld kB at the end (%+ld kB)\n",
              kTrappedFailures, warmKb, warmUp, endKb, endKb - warmKb);
  if (kCheckResidentSize) {
    EXPECT_LT(endKb - warmKb, kAllowedGrowthKb);
  }
}

TEST_F(LongRunTest, SuccessiveConversionsKeepTheProcessSize) {
  // A full table with the exporters' shortest lines.
  testing::TableOptions options;
  options.layout = testing::TableLayout::kFournec2;
  testing::WriteTable(dir_ / "table.txt", options);
  const std::string expected = testing::ExpectedResultBytes(testing::TableLines(options), ',');

  const int warmUp = kConversions / 10;
  long warmKb = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 1; run <= kConversions; ++run) {
    if (run == warmUp + 1) warmKb = ResidentKb();
    std::filesystem::remove(dir_ / "result.txt");
    HeadlessConsole console;
    console.Start([] { RunConversionDriver(); });
    ASSERT_TRUE(console.WaitUntilBlocked());
    console.Type("table.txt\r");
    ASSERT_TRUE(console.WaitUntilBlocked()) << "run " << run;
    console.Type("result\r");
    ASSERT_TRUE(console.WaitUntilBlocked()) << "run " << run;
    console.Type("2\r");
    ASSERT_TRUE(console.WaitUntilEnded()) << "run " << run;
    ASSERT_EQ(console.DriverOutcome(), HeadlessConsole::Outcome::kExited) << "run " << run;
    ASSERT_TRUE(ReadFile(dir_ / "result.txt") == expected) << "run " << run;
  }
  const long endKb = ResidentKb();
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%d conversions in %.1f s: resident %ld kB after %d, %ld kB at the end (%+ld kB)\n",
              kConversions, seconds, warmKb, warmUp, endKb, endKb - warmKb);
  if (kCheckResidentSize) {
    EXPECT_LT(endKb - warmKb, kAllowedGrowthKb);
  }
}

}  // namespace
}  // namespace orvane

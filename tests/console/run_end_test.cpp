/*
 * Tests the end-of-run services: the window title, Delay, and the end-of-program prompt. The title
 * tests replace the title applier with a recorder. The Delay tests install a scripted clock whose
 * sleeps advance time at once. The console tests run driver code on a headless console and check
 * its screen, key queue and outcome. The error state, run flags and clock are process-wide, so
 * each fixture resets them in SetUp and again in TearDown.
 */
#include "console/run_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "console/input/keyboard.h"
#include "console/screen/text_screen.h"
#include "support/clock.h"
#include "support/error_state.h"
#include "support/file_service.h"
#include "support/run_flags.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::HeadlessConsole;
using Outcome = HeadlessConsole::Outcome;

const testing::ResetStep kCloseFiles{[] { ResetFileService(); }};

// Titles handed to the applier, in order. Cleared in SetUp.
std::vector<std::string> appliedTitles;
void RecordTitle(const char* title) { appliedTitles.emplace_back(title); }

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheErrorState().Reset();
    appliedTitles.clear();
    SetWindowTitleApplier(nullptr);
  }
  void TearDown() override {
    SetWindowTitleApplier(nullptr);
    TheErrorState().Reset();
  }
};

TEST_F(TitleTest, KeptUntilTheWindowExistsThenApplied) {
  // Before an applier is set, the title is stored but not applied. Setting the applier does not
  // replay it; only the next SetWindowTitle is applied.
  SetWindowTitle("Before the window");
  EXPECT_EQ(WindowTitle(), "Before the window");
  EXPECT_TRUE(appliedTitles.empty());

  SetWindowTitleApplier(RecordTitle);
  SetWindowTitle("After");
  EXPECT_EQ(WindowTitle(), "After");
  EXPECT_EQ(appliedTitles, std::vector<std::string>{"After"});
}

TEST_F(TitleTest, ZeroByteEndsTheTitle) {
  SetWindowTitleApplier(RecordTitle);
  // The title is cut at the first 0 byte: this 9-byte text has a 0 at index 3, which leaves Far.
  SetWindowTitle(Text("Far\0field", 9));
  EXPECT_EQ(WindowTitle(), "Far");
  EXPECT_EQ(appliedTitles, std::vector<std::string>{"Far"});
}

TEST_F(TitleTest, UnchangedWhileAnErrorIsPending) {
  SetWindowTitle("Kept");
  SetWindowTitleApplier(RecordTitle);
  // While an error is pending, SetWindowTitle changes neither the stored title nor the window.
  RaiseError(53);
  SetWindowTitle("Lost");
  EXPECT_EQ(WindowTitle(), "Kept");
  EXPECT_TRUE(appliedTitles.empty());
}

// A clock whose sleeps advance it at once; it can be made to jump backwards once.
class ScriptedClock final : public Clock {
 public:
  std::int64_t NowMs() override { return nowMs_; }
  // Adds ms to both the total slept and the time. Once the total reaches jumpBackAt_, the time
  // drops by jumpBackMs_ only once, because jumpBackAt_ is then zeroed.
  void SleepMs(std::int64_t ms) override {
    slept_ += ms;
    nowMs_ += ms;
    if (jumpBackAt_ > 0 && slept_ >= jumpBackAt_) {
      nowMs_ -= jumpBackMs_;
      jumpBackAt_ = 0;
    }
  }
  // A jump happens only if sleptMs is above 0.
  void JumpBackAfter(std::int64_t sleptMs, std::int64_t backMs) {
    jumpBackAt_ = sleptMs;
    jumpBackMs_ = backMs;
  }
  std::int64_t Slept() const { return slept_; }

 private:
  std::int64_t nowMs_ = 5000;
  std::int64_t slept_ = 0;
  std::int64_t jumpBackAt_ = 0;
  std::int64_t jumpBackMs_ = 0;
};

class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheErrorState().Reset();
    TheRunFlags().Reset();
    // Delay reads this clock until TearDown sets the clock back to null.
    SetClock(&clock_);
  }
  void TearDown() override {
    SetClock(nullptr);
    TheErrorState().Reset();
  }
  ScriptedClock clock_;
};

TEST_F(DelayTest, WaitsTheGivenTimeOrRaisesFive) {
  struct Case {
    double seconds;
    std::int64_t sleptMs;
    std::uint32_t error;
  };
  // 0.0125 s sleeps 12 ms and 0.0004 s sleeps 1 ms. Negative, NaN, infinite and too large times
  // (here 2147483.648 s) sleep nothing and raise 5.
  const Case cases[] = {
      {0.0, 0, 0},
      {2.0, 2000, 0},
      {0.25, 250, 0},
      {0.009, 9, 0},
      {0.0125, 12, 0},  // the last slice is the remaining time in whole milliseconds
      {0.0004, 1, 0},   // at least one millisecond once any time is left
      {-1.0, 0, 5},
      {-0.001, 0, 5},
      {2147483.648, 0, 5},
      {std::numeric_limits<double>::infinity(), 0, 5},
      {std::nan(""), 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Reset for each case, because an error left pending by one case would make the next Delay do
    // nothing, as the next test shows.
    TheErrorState().Reset();
    const std::int64_t before = clock_.Slept();
    Delay(c.seconds);
    EXPECT_EQ(clock_.Slept() - before, c.sleptMs);
    EXPECT_EQ(TheErrorState().pendingError.load(), c.error);
  }
}

TEST_F(DelayTest, NothingWhileAnErrorIsPending) {
  // With an error pending, Delay neither sleeps nor changes the error.
  RaiseError(62);
  Delay(1.0);
  EXPECT_EQ(clock_.Slept(), 0);
  EXPECT_EQ(TheErrorState().pendingError.load(), 62u);
}

TEST_F(DelayTest, ClockGoingBackwardsDoesNotLengthenTheWait) {
  // The elapsed time resumes from its value before the jump; only the 9 ms slice in which the
  // clock went back is not counted (without the correction the wait would be 700 ms longer).
  clock_.JumpBackAfter(900, 700);
  Delay(2.0);
  EXPECT_EQ(clock_.Slept(), 2009);
}

TEST(DelayConsoleTest, KeysPressedMeanwhileStayQueued) {
  HeadlessConsole console;
  // q is pressed before Delay starts, and it is still queued after the 2000 ms Delay on the
  // console's clock.
  console.Press('q');
  console.Start([] { Delay(2.0); });
  ASSERT_TRUE(console.WaitUntilEnded());
  EXPECT_EQ(console.DriverOutcome(), Outcome::kReturned);
  EXPECT_EQ(console.Clock().NowMs(), 2000);
  EXPECT_EQ(PollKey(), "q");
}

TEST(DelayConsoleTest, CloseButtonStopsALongDelay) {
  HeadlessConsole console;
  console.Start([] { Delay(1000000.0); });
  // Closing the window during the delay ends the driver as kStopped, long before the requested
  // time.
  console.Close();
  ASSERT_TRUE(console.WaitUntilEnded());
  EXPECT_EQ(console.DriverOutcome(), Outcome::kStopped);
  EXPECT_LT(console.Clock().NowMs(), 1000000000);
}

// The screen of a finished notice: rows 1 to 24 written, colour 7.
void FillRowsOneTo24() {
  TextScreen& screen = TheTextScreen();
  screen.SetColor(7);
  for (int row = 1; row <= 24; ++row) {
    screen.PrintText("row " + std::to_string(row), row < 24);
  }
}

class EndProgramTest : public ::testing::Test {
 protected:
  // Starts EndProgram after a filled screen, with file 1 open, and waits for it to block.
  void StartEndProgram() {
    const std::string table = (dir_ / "table.txt").string();
    std::FILE* file = std::fopen(table.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("x\n", file);
    std::fclose(file);
    // The file is written first so OpenFile can read it. The driver then fills the screen, opens
    // the file as file 1, and calls EndProgram.
    console_.Start([table] {
      FillRowsOneTo24();
      OpenFile(table, FileMode::kRead, 1);
      EndProgram();
    });
    // Returns once the driver is waiting inside EndProgram. A failed ASSERT returns only from this
    // helper, so the calling test goes on.
    ASSERT_TRUE(console_.WaitUntilBlocked());
  }

  testing::TempDir dir_;
  HeadlessConsole console_;
};

TEST_F(EndProgramTest, PromptOnRow25UnderTheScreenWithFilesClosed) {
  StartEndProgram();
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(console_.Row(row), testing::Padded("row " + std::to_string(row))) << row;
  }
  EXPECT_EQ(console_.Row(25), testing::Padded("Press any key to continue"));
  EXPECT_EQ(console_.Attribute(25, 1), 7);
  EXPECT_FALSE(DescribeFile(1).has_value());
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kRunning);

  // Any key ends the wait: the driver exits and exitRequest is set.
  console_.Press('y');
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kExited);
  EXPECT_TRUE(TheRunFlags().exitRequest.load());
}

TEST_F(EndProgramTest, KeyPressedBeforeThePromptIsDiscarded) {
  // Keys queued before EndProgram starts are dropped, so the driver is still waiting after them.
  console_.Press('a');
  console_.Press(ExtendedKey(72));
  StartEndProgram();
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kRunning);
  EXPECT_EQ(console_.Row(25), testing::Padded("Press any key to continue"));
}

TEST_F(EndProgramTest, ModifiersAloneDoNotEndTheWaitButAnExtendedKeyDoes) {
  StartEndProgram();
  // Modifier presses alone leave the driver waiting, while F1 below ends the wait.
  console_.Press(kKeyLeftShift);
  console_.Press(kKeyRightCtrl);
  console_.Press(kKeyLeftAlt);
  ASSERT_TRUE(console_.WaitUntilBlocked());
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kRunning);

  console_.Press(ExtendedKey(59));
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kExited);
}

TEST_F(EndProgramTest, ClosingTheWindowStopsTheWait) {
  StartEndProgram();
  // Closing the window counts as a stop, not an exit, and leaves exitRequest unset.
  console_.Close();
  ASSERT_TRUE(console_.WaitUntilEnded());
  EXPECT_EQ(console_.DriverOutcome(), Outcome::kStopped);
  EXPECT_FALSE(TheRunFlags().exitRequest.load());
}

TEST(ExitProgramTest, EndsAtOnceWithoutPrinting) {
  HeadlessConsole console;
  console.Start([] {
    TheTextScreen().PrintText("kept", false);
    // ExitProgram ends at once: row 25 stays empty and no clock time passes.
    ExitProgram();
  });
  ASSERT_TRUE(console.WaitUntilEnded());
  EXPECT_EQ(console.DriverOutcome(), Outcome::kExited);
  EXPECT_EQ(console.Row(1), testing::Padded("kept"));
  EXPECT_EQ(console.Row(25), testing::Padded(""));
  EXPECT_EQ(console.Clock().NowMs(), 0);
}

}  // namespace
}  // namespace orvane

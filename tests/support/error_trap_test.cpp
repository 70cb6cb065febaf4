/*
 * Exercises the error trap through global state: RaiseError leaves a number pending, and
 * StepCheck(statement) dispatches it at the end of a step. When ArmTrap has been called,
 * RunWithTrap runs a sequence from a resume point and passes control to the trap handler on a
 * failure. The handler can call ResumeAt to restart the sequence at another point. With no trap,
 * the failure shows an "Unhandled Error" box, and a No or OK answer parks the driver by throwing
 * DriverParked and sets the exit request. The fixture resets the error, trap and run-flag
 * singletons and the box handler, and tests that loop over cases call SetUp again for each case.
 */
#include "support/error_trap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/clock.h"
#include "support/error_state.h"
#include "support/message_box.h"
#include "support/run_flags.h"
#include "support/step_check.h"

namespace orvane {
namespace {

// One message box as the scripted handler received it, so a test can check its caption, text and
// buttons afterwards.
struct ShownBox {
  std::string caption;
  std::string text;
  BoxButtons buttons;
};

class ErrorTrapTest : public ::testing::Test {
 protected:
  // Also called directly inside case loops, so every case starts with no trap armed, nothing
  // pending and no flags set.
  void SetUp() override {
    TheErrorState().Reset();
    TheTrapState().Reset();
    TheRunFlags().Reset();
    SetMessageBoxHandler({});
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    TheErrorState().Reset();
    TheTrapState().Reset();
    TheRunFlags().Reset();
  }

  // Scripted answers; every box shown is kept.
  void AnswerBoxesWith(BoxAnswer answer) {
    // The lambda captures this, so every box lands in boxes_ in display order, and every box gets
    // the same scripted answer.
    SetMessageBoxHandler(
        [this, answer](const std::string& caption, const std::string& text, BoxButtons buttons) {
          boxes_.push_back({caption, text, buttons});
          return answer;
        });
  }

  std::vector<ShownBox> boxes_;
};

// What the trap saw on entry.
struct TrapView {
  // The -1 defaults tell a trap that never ran apart from one that saw real values.
  std::int32_t errorNumber = -1;
  double checkpoint = -1;
  std::int32_t statement = -1;
};

// Copies the values at the moment of the call, because a later ResumeAt clears errorNumber.
TrapView Capture() {
  const TrapState& trap = TheTrapState();
  return {trap.errorNumber, trap.trapCheckpoint, trap.failingStatement};
}

TEST_F(ErrorTrapTest, TrapReceivesTheFirstNumberOfAStepAndFiveForZeroOrNegative) {
  struct Case {
    std::vector<std::int32_t> raised;
    std::int32_t expected;
  };
  // Only the first number raised in a step reaches the trap: {53, 62} gives 53. Zero or a negative
  // number becomes 5, and this still holds when a valid number follows it, as in {-4, 53}.
  const std::vector<Case> cases = {{{53, 62}, 53}, {{0}, 5}, {{-4}, 5}, {{-4, 53}, 5}, {{70}, 70}};
  for (const Case& c : cases) {
    SetUp();
    ArmTrap();
    TrapView seen;
    // Control leaves the sequence at StepCheck, so the FAIL after it is never reached. The trap
    // returns without calling ResumeAt, so RunWithTrap ends and insideTrap stays set.
    RunWithTrap(
        0,
        [&](int) {
          for (std::int32_t code : c.raised) RaiseError(code);
          StepCheck(140);
          FAIL() << "the failing sequence went on after the check";
        },
        [&] { seen = Capture(); });
    EXPECT_EQ(seen.errorNumber, c.expected) << "first raised " << c.raised.front();
    EXPECT_EQ(seen.statement, 140);
    EXPECT_FALSE(ErrorPending());
    EXPECT_TRUE(TheTrapState().insideTrap);
  }
}

// The trap reports the checkpoint recorded most recently, even when a failure comes from a resumed
// segment that recorded none of its own. kOutputPrompt records nothing, so its failure is still
// reported under checkpoint 20.
TEST_F(ErrorTrapTest, TrapSeesTheLastCheckpointRecordedAndResumeKeepsIt) {
  ArmTrap();
  std::vector<TrapView> seen;
  std::vector<int> startedAt;
  enum Point { kInputPrompt, kOutputPrompt, kDone };
  RunWithTrap(
      kInputPrompt,
      [&](int point) {
        startedAt.push_back(point);
        if (point == kInputPrompt) {
          RecordCheckpoint(20);
          StepCheck(104);
          RaiseError(62);  // a header read, still under Checkpoint 20
          StepCheck(107);
        } else if (point == kOutputPrompt) {
          RaiseError(53);  // no new Checkpoint recorded since the last failure
          StepCheck(216);
        } else {
          RecordCheckpoint(100);
          RaiseError(62);
          StepCheck(139);
        }
      },
      [&] {
        seen.push_back(Capture());
        // seen.size() after the push_back picks the next point. 1 resumes at kOutputPrompt and 2
        // resumes at kDone. 3 exceeds kDone, so the trap returns without resuming and the run
        // ends.
        const int next = static_cast<int>(seen.size());
        if (next <= kDone) {
          ResumeAt(next);
        }
      });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].errorNumber, 62);
  EXPECT_EQ(seen[0].checkpoint, 20.0);
  EXPECT_EQ(seen[0].statement, 107);
  EXPECT_EQ(seen[1].errorNumber, 53);
  EXPECT_EQ(seen[1].checkpoint, 20.0);
  EXPECT_EQ(seen[1].statement, 216);
  EXPECT_EQ(seen[2].checkpoint, 100.0);
  EXPECT_EQ(seen[2].statement, 139);
  EXPECT_EQ(startedAt, (std::vector<int>{kInputPrompt, kOutputPrompt, kDone}));
}

// ResumeAt leaves the trap and clears errorNumber. Both checkpoints and the failing statement
// survive into the resumed segment. Point 1 returns without a failure, so RunWithTrap ends there.
TEST_F(ErrorTrapTest, ResumeAtClearsTheNumberAndKeepsCheckpointsAndStatement) {
  ArmTrap();
  TrapState after;
  bool resumed = false;
  RunWithTrap(
      0,
      [&](int point) {
        if (point == 1) {
          after = TheTrapState();
          resumed = true;
          return;
        }
        RecordCheckpoint(10);
        RaiseError(70);
        StepCheck(216);
      },
      [] { ResumeAt(1); });
  ASSERT_TRUE(resumed);
  EXPECT_FALSE(after.insideTrap);
  EXPECT_EQ(after.errorNumber, 0);
  EXPECT_EQ(after.trapCheckpoint, 10.0);
  EXPECT_EQ(after.currentCheckpoint, 10.0);
  EXPECT_EQ(after.failingStatement, 216);
}

// Calling ResumeAt while not inside the trap does not jump anywhere. It raises 20 and returns, and
// the next StepCheck dispatches that 20 into the armed trap.
TEST_F(ErrorTrapTest, ResumeAtOutsideTheTrapRaisesTwentyWhichThenEntersTheTrap) {
  ArmTrap();
  TrapView seen;
  int stepsAfterResume = 0;
  RunWithTrap(
      0,
      [&](int) {
        ResumeAt(7);
        ++stepsAfterResume;  // ResumeAt returned: the rest of the step still runs
        EXPECT_EQ(TheErrorState().pendingError.load(), 20u);
        StepCheck(60);
        ++stepsAfterResume;
      },
      [&] { seen = Capture(); });
  EXPECT_EQ(stepsAfterResume, 1);
  EXPECT_EQ(seen.errorNumber, 20);
  EXPECT_EQ(seen.statement, 60);
}

// Raising only marks the error, and the step goes on until its StepCheck. After the trap, the
// sequence restarts at point 1, so "after" never runs.
TEST_F(ErrorTrapTest, AbandonedSequenceNeverContinuesAfterTheTrapResumes) {
  ArmTrap();
  std::vector<std::string> ran;
  int traps = 0;
  RunWithTrap(
      0,
      [&](int point) {
        if (point == 1) {
          ran.push_back("restart");
          return;
        }
        ran.push_back("before");
        RaiseError(53);
        ran.push_back("rest of failing step");  // raising does not transfer control
        StepCheck(104);
        ran.push_back("after");
      },
      [&] {
        ++traps;
        ResumeAt(1);
      });
  EXPECT_EQ(traps, 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "rest of failing step", "restart"}));
}

TEST_F(ErrorTrapTest, UnhandledErrorDialogTextAndCaption) {
  struct Case {
    std::uint32_t number;
    std::int32_t statement;
    std::string caption;
    std::string text;
    bool critical;
  };
  // Numbers without a message row read "Unprintable error". Numbers 300 and 313 are critical and
  // their text has no "Continue?". A statement of -1 is printed as the unsigned 4294967295.
  const std::vector<Case> cases = {
      {15, 275, "Unhandled Error #15", "Line: 275 (in main module)\nUnprintable error\nContinue?",
       false},
      {5, 275, "Unhandled Error #5", "Line: 275 (in main module)\nIllegal function call\nContinue?",
       false},
      {314, 0, "Unhandled Error #314", "Line: 0 (in main module)\nUnprintable error\nContinue?",
       false},
      {258, 9, "Unhandled Error #258", "Line: 9 (in main module)\nInvalid handle\nContinue?",
       false},
      {300, 12, "Critical Error #300", "Line: 12 (in main module)\nMemory region out of range",
       true},
      {313, 12, "Critical Error #313",
       "Line: 12 (in main module)\nSource and destination memory have been freed", true},
      {75, -1, "Unhandled Error #75",
       "Line: 4294967295 (in main module)\nPath/File access error\nContinue?", false},
  };
  for (const Case& c : cases) {
    const UnhandledErrorBox box = UnhandledErrorBoxFor(c.number, c.statement);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.critical, c.critical) << c.number;
  }
}

TEST_F(ErrorTrapTest, MessageTableRowsAndGaps) {
  EXPECT_EQ(ErrorMessage(1), "NEXT without FOR");
  EXPECT_EQ(ErrorMessage(53), "File not found");
  EXPECT_EQ(ErrorMessage(62), "Input past end of file");
  EXPECT_EQ(ErrorMessage(76), "Path not found");
  // Each gap number, including 0 and the largest 32-bit value, falls back to the same text.
  for (std::uint32_t gap : {0u, 11u, 15u, 21u, 77u, 257u, 299u, 314u, 4294967295u}) {
    EXPECT_EQ(ErrorMessage(gap), "Unprintable error") << gap;
  }
}

// The "Unhandled Error" dialog, outside any trap and inside the trap's own steps, and each answer
// to it: Yes goes on with the next step, No and OK end the run, and a box that failed to appear
// (no answer) goes on.
struct DialogCase {
  // Names the case for SCOPED_TRACE. endsRun means the answer must park the driver and set the
  // exit request.
  const char* what;
  bool insideTrap;
  BoxAnswer answer;
  bool endsRun;
};

TEST_F(ErrorTrapTest, EachAnswerToTheUnhandledErrorDialogGoesOnOrEndsTheRun) {
  const DialogCase cases[] = {
      {"Yes, no trap armed", false, BoxAnswer::kYes, false},
      {"No, no trap armed", false, BoxAnswer::kNo, true},
      {"OK, no trap armed", false, BoxAnswer::kOk, true},
      {"no box, no trap armed", false, BoxAnswer::kNone, false},
      {"Yes inside the trap", true, BoxAnswer::kYes, false},
      {"No inside the trap", true, BoxAnswer::kNo, true},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    boxes_.clear();
    AnswerBoxesWith(c.answer);
    bool parked = false;
    std::vector<int> trapSteps;
    TrapView afterDialog;
    // Inside the trap, the failure that shows the box is the trap's own step at 362, not the
    // sequence's step at 104.
    const int failingLine = c.insideTrap ? 362 : 57;
    try {
      if (c.insideTrap) {
        ArmTrap();
        RunWithTrap(
            0,
            [](int point) {
              if (point == 1) return;
              RecordCheckpoint(20);
              RaiseError(53);
              StepCheck(104);
            },
            [&] {
              // trapSteps shows how far the trap's own steps got. With Yes, step 363 runs after
              // the dialog. With No, the driver parks before it.
              trapSteps.push_back(362);
              RaiseError(5);
              StepCheck(362);
              trapSteps.push_back(363);
              afterDialog = Capture();
              EXPECT_TRUE(TheTrapState().insideTrap);
              ResumeAt(1);
            });
      } else {
        RaiseError(5);
        StepCheck(57);
      }
    } catch (const DriverParked&) {
      parked = true;
    }

    if (c.answer == BoxAnswer::kNone) {
      // The scripted handler still recorded this box, so it is dropped to model a box that never
      // appeared.
      boxes_.clear();  // the box that failed to appear
    } else {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].caption, "Unhandled Error #5");
      EXPECT_EQ(boxes_[0].text, "Line: " + std::to_string(failingLine) +
                                    " (in main module)\nIllegal function call\nContinue?");
      EXPECT_EQ(boxes_[0].buttons, BoxButtons::kYesNo);
    }
    EXPECT_EQ(parked, c.endsRun);
    EXPECT_EQ(TheRunFlags().exitRequest.load(), c.endsRun);
    if (c.insideTrap) {
      const std::vector<int> expectedSteps =
          c.endsRun ? std::vector<int>{362} : std::vector<int>{362, 363};
      EXPECT_EQ(trapSteps, expectedSteps);
      if (!c.endsRun) {
        // The dialog leaves the trap's own values alone, apart from the failing statement.
        EXPECT_EQ(afterDialog.errorNumber, 53);
        EXPECT_EQ(afterDialog.checkpoint, 20.0);
        EXPECT_EQ(afterDialog.statement, 362);
      }
      continue;
    }
    if (c.endsRun) continue;
    // Outside a trap, a Yes answer or no answer leaves nothing pending and no check requested, so
    // a new failure is dispatched from scratch.
    EXPECT_FALSE(ErrorPending());
    EXPECT_FALSE(TheErrorState().checkNeeded.load());
    // The next step's failure is reported on its own.
    RaiseError(15);
    StepCheck(58);
    // Only the Yes case checks the second box, because the no-box case cleared boxes_ earlier.
    if (c.answer == BoxAnswer::kYes) {
      ASSERT_EQ(boxes_.size(), 2u);
      EXPECT_EQ(boxes_[1].caption, "Unhandled Error #15");
      EXPECT_EQ(boxes_[1].text, "Line: 58 (in main module)\nUnprintable error\nContinue?");
    }
  }
}

using ErrorTrapDeathTest = ErrorTrapTest;

TEST_F(ErrorTrapDeathTest, CriticalNumbersShowOkBoxAndEndWithStatusZeroEvenWhenArmed) {
  // The threadsafe style re-runs the test binary for each death test instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each critical number must exit with status 0 even though a trap is armed. Exit status 3 flags
  // a box other than OK, and exit status 4 flags a StepCheck that returned.
  for (std::uint32_t number : {300u, 305u, 313u}) {
    EXPECT_EXIT(
        {
          ArmTrap();
          SetMessageBoxHandler([](const std::string&, const std::string&, BoxButtons buttons) {
            // Only an OK box may appear; anything else ends with a different status.
            if (buttons != BoxButtons::kOk) std::_Exit(3);
            return BoxAnswer::kOk;
          });
          RaiseError(static_cast<std::int32_t>(number));
          StepCheck(77);
          std::_Exit(4);
        },
        ::testing::ExitedWithCode(0),
        "\\[Critical Error #" + std::to_string(number) + "\\] Line: 77 \\(in main module\\)");
  }
}

// A fake clock whose sleeps are counted; after `sleepsUntilKey` sleeps a key ends the pause.
class PauseClock : public Clock {
 public:
  // The pause ends on the sleepsUntilKey-th sleep. Each sleep also advances the fake time, so the
  // test can check the total time waited.
  explicit PauseClock(int sleepsUntilKey) : sleepsUntilKey_(sleepsUntilKey) {}
  std::int64_t NowMs() override { return now_; }
  void SleepMs(std::int64_t ms) override {
    now_ += ms;
    if (++sleeps_ == sleepsUntilKey_) TheRunFlags().paused.store(false);
  }
  int sleeps() const { return sleeps_; }
  std::int64_t now() const { return now_; }

 private:
  int sleepsUntilKey_;
  int sleeps_ = 0;
  std::int64_t now_ = 0;
};

TEST_F(ErrorTrapTest, PauseHoldsTheStepInTenMillisecondSleepsThenDispatches) {
  // With 5 sleeps of 10 ms each, the fake time ends at 50. The box appears once, after paused is
  // cleared.
  PauseClock clock(5);
  SetClock(&clock);
  AnswerBoxesWith(BoxAnswer::kYes);
  TheRunFlags().paused.store(true);
  RaiseError(5);
  StepCheck(200);
  SetClock(nullptr);
  EXPECT_EQ(clock.sleeps(), 5);
  EXPECT_EQ(clock.now(), 50);
  EXPECT_EQ(boxes_.size(), 1u);  // the pending number is dispatched only after the pause
}

TEST_F(ErrorTrapTest, StopRequestParksTheDriverBeforeAnyDispatchEvenWhilePaused) {
  AnswerBoxesWith(BoxAnswer::kYes);
  ArmTrap();
  TheRunFlags().paused.store(true);
  // The stop arrives while the driver waits in the pause.
  class StopDuringPause : public Clock {
   public:
    std::int64_t NowMs() override { return 0; }
    void SleepMs(std::int64_t) override {
      TheRunFlags().stopRequest.store(true);
      RequestCheck();
    }
  } stopClock;
  SetClock(&stopClock);
  RaiseError(53);
  bool trapped = false;
  // StepCheck must park the driver before any dispatch, so the trap is never entered, no box is
  // shown and 53 stays pending.
  EXPECT_THROW(RunWithTrap(
                   0, [](int) { StepCheck(104); }, [&] { trapped = true; }),
               DriverParked);
  SetClock(nullptr);
  EXPECT_FALSE(trapped);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(TheErrorState().pendingError.load(), 53u);
}

TEST_F(ErrorTrapTest, CheckWithNothingPendingOnlyClearsTheFlag) {
  // RequestCheck sets checkNeeded with nothing pending. StepCheck then only clears the flag and
  // shows no box.
  RequestCheck();
  StepCheck(10);
  EXPECT_FALSE(TheErrorState().checkNeeded.load());
  EXPECT_TRUE(boxes_.empty());
}

// The trap is entered from deep inside the sequence; the loop must not grow the stack or the heap.
TEST_F(ErrorTrapTest, TenThousandTrappedFailuresKeepStackDepthAndMemoryConstant) {
  // The trap restarts the sequence at point 0 each time until 10000 failures have been trapped.
  constexpr int kFailures = 10000;
  // Heap use is first read at the 100th trap, so allocations made once on early entries do not
  // count as growth.
  constexpr int kWarmUp = 100;
  ArmTrap();
  int trapped = 0;
  const void* firstSequenceFrame = nullptr;
  const void* firstTrapFrame = nullptr;
  bool sequenceFrameMoved = false;
  bool trapFrameMoved = false;
  std::size_t heapAfterWarmUp = 0;
  std::size_t heapMax = 0;

  // Fails a few calls deep, as a step inside a local subroutine would.
  std::function<void(int)> nested = [&](int depth) {
    if (depth > 0) {
      // The std::string allocates 64 bytes at each nesting level, so every failure has live heap
      // objects to destroy on the way out.
      std::string keep(64, 'x');  // a live object the unwinding must destroy
      nested(depth - 1);
      return;
    }
    RaiseError(53);
    StepCheck(104);
  };

  RunWithTrap(
      0,
      [&](int) {
        // If each resume nested a new call, this frame address would drift. An unchanged address
        // shows the sequence restarts at the same depth.
        const void* frame = __builtin_frame_address(0);
        if (firstSequenceFrame == nullptr) firstSequenceFrame = frame;
        sequenceFrameMoved |= frame != firstSequenceFrame;
        // After the last failure, the sequence returns normally, which ends RunWithTrap.
        if (trapped == kFailures) return;
        nested(5);
      },
      [&] {
        const void* frame = __builtin_frame_address(0);
        if (firstTrapFrame == nullptr) firstTrapFrame = frame;
        trapFrameMoved |= frame != firstTrapFrame;
        ++trapped;
        // uordblks counts the bytes the allocator's arenas have handed out and not yet freed.
        const std::size_t inUse = mallinfo2().uordblks;
        if (trapped == kWarmUp) heapAfterWarmUp = inUse;
        if (trapped > kWarmUp && inUse > heapMax) heapMax = inUse;
        ResumeAt(0);
      });
  EXPECT_EQ(trapped, kFailures);
  EXPECT_FALSE(sequenceFrameMoved);
  EXPECT_FALSE(trapFrameMoved);
  // Heap use after warm-up may grow by at most 1024 bytes over 9900 more failures.
  EXPECT_LE(heapMax, heapAfterWarmUp + 1024);
}

TEST_F(ErrorTrapTest, SlotIndexCheck) {
  // Valid indexes run from 0 to kSlots - 1, which is 65341. Any other index, including INT32_MIN
  // and INT32_MAX, returns false and leaves 9 pending.
  constexpr std::int32_t kSlots = 65342;
  struct Case {
    std::int32_t index;
    bool valid;
  };
  const std::vector<Case> cases = {{0, true},         {1, true},   {65341, true},
                                   {65342, false},    {-1, false}, {INT32_MIN, false},
                                   {INT32_MAX, false}};
  for (const Case& c : cases) {
    TheErrorState().Reset();
    EXPECT_EQ(SlotIndexValid(c.index, kSlots), c.valid) << c.index;
    EXPECT_EQ(TheErrorState().pendingError.load(), c.valid ? 0u : 9u) << c.index;
  }
}

}  // namespace
}  // namespace orvane

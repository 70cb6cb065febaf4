/*
 * Tests how running out of memory ends the program: each memory store gets its own "Critical Error
 * #n" OK box, and then the process exits with status 0. The death tests run in child processes and
 * look for "[caption] Out of memory" on stderr. A thread-local seam in the replaced global
 * operator new makes the nth allocation of at least a given size throw bad_alloc. That lets each
 * case drive a real allocating place into failure. Exit code 4 after a case marks a failure that
 * never ended the process. Two plain tests cover the critical-error handler and the pass-through
 * of Allocating.
 */
#include "support/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "orvane/conversion_driver.h"
#include "console/console_threads.h"
#include "console/screen/line_editor.h"
#include "console/run_end.h"
#include "support/error_state.h"
#include "support/file_service.h"
#include "support/message_box.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/temp_dir.h"

// The seam for allocation failures: armed on one thread, the nth allocation of at least
// `smallest` bytes that the thread makes fails as it would with the memory used up. The
// replacement pair hands blocks from malloc to free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Thread-local, so only allocations on the thread that armed the seam count or fail. Other threads
// in the same process are not affected.
thread_local int allocationsBeforeFailure = -1;  // -1: disarmed
thread_local std::size_t smallestFailing = 0;

// nth is 1-based. For example, ArmAllocationFailure(2, 1) stores 1: the first qualifying
// allocation passes and leaves 0, the second throws and leaves -1, which disarms the seam again.
void ArmAllocationFailure(int nth, std::size_t smallest) {
  allocationsBeforeFailure = nth - 1;
  smallestFailing = smallest;
}
}  // namespace

void* operator new(std::size_t size) {
  // The size test comes before the post-decrement, so smaller allocations neither fail nor use up
  // the count.
  if (allocationsBeforeFailure >= 0 && size >= smallestFailing && allocationsBeforeFailure-- == 0) {
    throw std::bad_alloc();
  }
  // A zero-byte request gets one byte, so every new still returns a distinct non-null block.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The array form goes through the scalar operator new, so array allocations are counted and failed
// by the seam too.
void* operator new[](std::size_t size) { return ::operator new(size); }
// Every block came from malloc, so every delete form frees it, and the sized forms ignore the
// size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace orvane {
namespace {

struct StoreCase {
  MemoryStore store;
  const char* caption;
};

// Pairs each store with the caption its box must carry; the death test matches that caption in the
// child's stderr.
constexpr StoreCase kStores[] = {
    {MemoryStore::kFileTable, "Critical Error #1"},
    {MemoryStore::kLineText, "Critical Error #2"},
    {MemoryStore::kReadAhead, "Critical Error #3"},
    {MemoryStore::kFileName, "Critical Error #4"},
    {MemoryStore::kProgramVariables, "Critical Error #5"},
    {MemoryStore::kLineEditor, "Critical Error #6"},
    {MemoryStore::kWindowTitle, "Critical Error #7"},
    {MemoryStore::kDriverTexts, "Critical Error #8"},
    {MemoryStore::kSoundBlocks, "Critical Error #9"},
    {MemoryStore::kDriverThread, "Critical Error #10"},
};

// The box a store's failure shows, then the process ends with status 0 once OK is pressed.
TEST(OutOfMemoryDeathTest, EveryStoreShowsItsOwnOkBoxAndEndsWithStatusZero) {
  // The threadsafe style re-runs the test binary for each death test instead of forking the
  // current process as it is.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const StoreCase& c : kStores) {
    EXPECT_EXIT(
        {
          SetMessageBoxHandler(
              [&c](const std::string& caption, const std::string& text, BoxButtons buttons) {
                // Any other button set, caption or text makes the child exit with 3, which fails
                // the ExitedWithCode(0) check.
                if (buttons != BoxButtons::kOk || caption != c.caption || text != "Out of memory") {
                  std::_Exit(3);
                }
                return BoxAnswer::kOk;
              });
          Allocating(c.store, [] { throw std::bad_alloc(); });
          std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), std::string("\\[") + c.caption + "\\] Out of memory");
  }
}

// With memory so short that the box itself cannot be built, the process still ends with 0.
TEST(OutOfMemoryDeathTest, NoMemoryForTheBoxStillEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetMessageBoxHandler([](const std::string&, const std::string&, BoxButtons) -> BoxAnswer {
          // Throwing here plays the box itself failing to allocate. The empty stderr pattern
          // matches any output, so only the status is checked.
          throw std::bad_alloc();
        });
        OutOfMemory(MemoryStore::kLineText);
      },
      ::testing::ExitedWithCode(0), "");
}

// Where the program allocates, the failure it meets there, and the store that must answer.
struct FailureCase {
  const char* where;
  MemoryStore store;
  const char* caption;  // of the box it ends in
  // Runs inside the child and arms the seam itself, so only allocations made after arming are
  // candidates to fail.
  std::function<void(const std::filesystem::path& dir)> run;
};

const std::string kLongName = "a-name-longer-than-a-short-text.txt";

const FailureCase kFailures[] = {
    {"the name of a file being opened", MemoryStore::kFileName, "Critical Error #4",
     [](const auto& dir) {
       // The path is built before arming, so its own allocation never uses up the count.
       const Text path = (dir / kLongName).string();
       ArmAllocationFailure(1, 1);
       OpenFile(path, FileMode::kWrite, 2);
     }},
    {"the table of open files", MemoryStore::kFileTable, "Critical Error #1",
     [](const auto& dir) {
       const Text path = (dir / kLongName).string();
       // The first allocation inside OpenFile, the name's, passes, and the second one fails.
       ArmAllocationFailure(2, 1);  // after the name
       OpenFile(path, FileMode::kWrite, 2);
     }},
    {"the read-ahead of a table", MemoryStore::kReadAhead, "Critical Error #3",
     [](const auto& dir) {
       testing::WriteFile(dir / kLongName, "line\r\n");
       // Only an allocation of at least kReadAheadBytes fails, so the smaller ones made while
       // opening go through.
       ArmAllocationFailure(1, kReadAheadBytes);
       OpenFile((dir / kLongName).string(), FileMode::kRead, 1);
     }},
    {"a line being read", MemoryStore::kLineText, "Critical Error #2",
     [](const auto& dir) {
       testing::WriteFile(dir / kLongName, std::string(5000, 'x') + "\r\n");
       // Opening comes before arming, so its read-ahead succeeds. The 1000-byte threshold then
       // lets only the growth of the 5000-character line fail.
       OpenFile((dir / kLongName).string(), FileMode::kRead, 1);
       ArmAllocationFailure(1, 1000);
       Text line;
       ReadLine(1, line);
     }},
    {"the window title", MemoryStore::kWindowTitle, "Critical Error #7",
     [](const auto&) {
       const Text title = "a title longer than a short text";
       ArmAllocationFailure(1, 1);
       SetWindowTitle(title);
     }},
    {"the line typed at a prompt", MemoryStore::kLineEditor, "Critical Error #6",
     [](const auto&) {
       testing::HeadlessConsole console;
       console.Start([] {
         // Armed inside the lambda because the counter is thread-local and the prompt runs on the
         // thread that Start uses.
         ArmAllocationFailure(1, 1);
         Text name;
         PromptInput(name);
       });
       console.Type("a name longer than a short text");
       console.WaitUntilEnded();
     }},
    {"the driver's program-wide variables", MemoryStore::kProgramVariables, "Critical Error #5",
     [](const auto&) {
       testing::HeadlessConsole console;
       console.Start([] {
         // The threshold lets every allocation smaller than a ValueTable pass, so the first one of
         // at least that size is the one that fails.
         ArmAllocationFailure(1, sizeof(ValueTable));
         RunConversionDriver();
       });
       console.WaitUntilEnded();
     }},
    {"a text the driver builds", MemoryStore::kDriverTexts, "Critical Error #8",
     [](const auto&) {
       testing::HeadlessConsole console;
       console.Start([] {
         // After the driver itself, the window title's text is the first one it builds.
         ArmAllocationFailure(2, 32);
         RunConversionDriver();
       });
       console.WaitUntilEnded();
     }},
    {"anything else on the driver thread", MemoryStore::kDriverThread, "Critical Error #10",
     [](const auto&) { RunDriverThread([] { throw std::bad_alloc(); }); }},
};

TEST(OutOfMemoryDeathTest, EveryAllocatingPlaceEndsInItsOwnBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.where);
    const std::string caption = c.caption;
    // Each case gets its own folder, created in the parent before EXPECT_EXIT runs the child.
    testing::TempDir dir;
    EXPECT_EXIT(
        {
          c.run(dir.path());
          std::fputs("the failure was not noticed\n", stderr);
          std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "\\[" + caption + "\\] Out of memory");
  }
}

// A type that Allocating must not treat as a memory failure. The handler also uses it to carry the
// code out of RaiseError.
struct Refused {
  std::int32_t code;
};

TEST(OutOfMemoryTest, AnInstalledHandlerReceivesTheCodeInsteadOfTheBox) {
  TheErrorState().Reset();
  // Throwing from the handler means RaiseError never returns normally, so each code arrives only
  // through the catch below.
  SetCriticalErrorHandler([](std::int32_t code) { throw Refused{code}; });
  std::vector<std::int32_t> seen;
  for (std::int32_t code : {257, 502, 518, 11}) {
    try {
      RaiseError(code);
    } catch (const Refused& refused) {
      seen.push_back(refused.code);
    }
  }
  // Resets the handler to null, so later tests get the box path again.
  SetCriticalErrorHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{257, 502, 518, 11}));
  // Nothing is left pending for the per-step check: a critical code never reaches it.
  EXPECT_EQ(TheErrorState().pendingError.load(), 0u);
}

TEST(OutOfMemoryTest, AllocatingPassesResultsAndOtherExceptionsThrough) {
  EXPECT_EQ(Allocating(MemoryStore::kDriverTexts, [] { return 42; }), 42);
  EXPECT_THROW(Allocating(MemoryStore::kDriverTexts, [] { throw Refused{1}; }), Refused);
}

}  // namespace
}  // namespace orvane

/*
 * Checks how a failed allocation is reported for each store. In death tests, Allocating turns a
 * bad_alloc into that store's OK box, whose caption and text the handler checks while stderr must
 * show "[caption] Out of memory". The process then ends with status 0, even when building the box
 * itself runs out of memory. Plain tests check that an installed critical-error handler receives
 * each raised code with nothing left pending. They also check that Allocating passes results and
 * other exceptions through unchanged.
 */
#include "support/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/error_state.h"
#include "support/message_box.h"

namespace orvane {
namespace {

struct StoreCase {
  MemoryStore store;
  const char* caption;
};

// Nine stores, with kConsole answering as "Critical Error #9".
constexpr StoreCase kStores[] = {
    {MemoryStore::kFileTable, "Critical Error #1"},
    {MemoryStore::kLineText, "Critical Error #2"},
    {MemoryStore::kReadAhead, "Critical Error #3"},
    {MemoryStore::kFileName, "Critical Error #4"},
    {MemoryStore::kProgramVariables, "Critical Error #5"},
    {MemoryStore::kLineEditor, "Critical Error #6"},
    {MemoryStore::kWindowTitle, "Critical Error #7"},
    {MemoryStore::kDriverTexts, "Critical Error #8"},
    {MemoryStore::kConsole, "Critical Error #9"},
};

// The box a store's failure shows, then the process ends with status 0 once OK is pressed.
TEST(OutOfMemoryDeathTest, EveryStoreShowsItsOwnOkBoxAndEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const StoreCase& c : kStores) {
    EXPECT_EXIT(
        {
          SetMessageBoxHandler([&c](const std::string& caption, const std::string& text,
                                    BoxButtons buttons) {
            // A wrong button set, caption or text makes the child exit with 3 instead of 0.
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
          throw std::bad_alloc();
        });
        OutOfMemory(MemoryStore::kLineText);
      },
      ::testing::ExitedWithCode(0), "");
}

struct Refused {
  std::int32_t code;
};

TEST(OutOfMemoryTest, AnInstalledHandlerReceivesTheCodeInsteadOfTheBox) {
  TheErrorState().Reset();
  // The throwing handler stops RaiseError from returning normally, so each code is seen only
  // through the catch.
  SetCriticalErrorHandler([](std::int32_t code) { throw Refused{code}; });
  std::vector<std::int32_t> seen;
  for (std::int32_t code : {257, 502, 518, 11}) {
    try {
      RaiseError(code);
    } catch (const Refused& refused) {
      seen.push_back(refused.code);
    }
  }
  // Clearing the handler restores the box path for any later test.
  SetCriticalErrorHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{257, 502, 518, 11}));
  // Nothing is left pending for the per-step check: a critical code never reaches it.
  EXPECT_EQ(TheErrorState().pendingError.load(), 0u);
}

TEST(OutOfMemoryTest, AllocatingPassesResultsAndOtherExceptionsThrough) {
  // The 42 must come back unchanged, and Refused must leave Allocating as Refused rather than
  // becoming an out-of-memory exit.
  EXPECT_EQ(Allocating(MemoryStore::kDriverTexts, [] { return 42; }), 42);
  EXPECT_THROW(Allocating(MemoryStore::kDriverTexts, [] { throw Refused{1}; }), Refused);
}

}  // namespace
}  // namespace orvane

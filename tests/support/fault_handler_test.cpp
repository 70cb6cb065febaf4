#include "support/fault_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace orvane {
namespace {

// The division must reach the processor: no sanitizer check may catch it first.
__attribute__((no_sanitize("undefined"))) void Divide(int numerator, int denominator) {
  volatile int n = numerator;
  volatile int d = denominator;
  volatile int quotient = n / d;
  (void)quotient;
}

TEST(FaultHandlerDeathTest, DivisionByZeroShowsTheCriticalBoxAndEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallArithmeticFaultHandler();
        Divide(1, 0);
        std::_Exit(5);  // the faulting thread must never come back here
      },
      ::testing::ExitedWithCode(0), "\\[Critical Error\\] Division by zero");
}

TEST(FaultHandlerDeathTest, FaultOnAnotherThreadEndsTheProcessToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallArithmeticFaultHandler();
        InstallArithmeticFaultHandler();  // a second call changes nothing
        std::thread worker([] { Divide(7, 0); });
        worker.join();
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(0), "\\[Critical Error\\] Division by zero");
}

}  // namespace
}  // namespace orvane

// How long a stop takes to end a conversion: the close button and Ctrl+Break while the driver
// waits at the menu prompt and in the middle of saving a full result. The target is under
// 200 ms; the tests only check that every stop ends the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "console/input/keyboard.h"
#include "orvane/conversion_driver.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};

enum class Where { kMenuPrompt, kSaving };

// One stop: arg 0 where (0 menu prompt, 1 saving), arg 1 the stop (0 close button, 1 Ctrl+Break).
void BM_Stop(benchmark::State& state) {
  const auto where = static_cast<Where>(state.range(0));
  const bool ctrlBreak = state.range(1) == 1;
  testing::TempDir folder;
  testing::WriteTable(folder / "table.txt", testing::TableOptions{});
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const std::filesystem::path result = folder / "result.txt";

  for (auto _ : state) {
    std::filesystem::remove(result);
    testing::HeadlessConsole console;
    console.Start([] { RunConversionDriver(); });
    bool ready = console.WaitUntilBlocked();
    console.Type("table.txt\r");
    ready = ready && console.WaitUntilBlocked();
    console.Type("result\r");
    ready = ready && console.WaitUntilBlocked();
    if (where == Where::kSaving) {
      console.Type("1\r");
      // A quarter of the result is written when the stop comes.
      const auto deadline = Clock::now() + std::chrono::seconds(30);
      while (ready && !(std::filesystem::exists(result) &&
                        std::filesystem::file_size(result) > 200'000)) {
        ready = Clock::now() < deadline;
        std::this_thread::yield();
      }
    }
    if (!ready) {
      state.SkipWithError("the conversion did not reach the stop");
      break;
    }
    const auto stoppedAt = Clock::now();
    if (ctrlBreak) {
      console.Press(kKeyBreak);
    } else {
      console.Close();
    }
    if (!console.WaitUntilEnded(std::chrono::seconds(30))) {
      state.SkipWithError("the driver did not stop");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - stoppedAt).count());
    CloseAllFiles();
  }
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_Stop)
    ->ArgNames({"saving", "ctrl_break"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();

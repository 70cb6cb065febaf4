// Times the three passes of a conversion on a full table: the reader (65,893 lines through
// ReadLine and the driver's steps), the rewrite of the decimal marks of 65,341 slots, and the
// writer of the result file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "orvane/conversion_driver.h"
#include "support/error_state.h"
#include "support/file_service.h"
#include "support/run_flags.h"
#include "tests/harness/device_node.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/temp_dir.h"

namespace orvane {

struct DriverPasses {
  static void Read(ConversionDriver& driver, const Text& table) {
    driver.inputName_ = table;
    OpenFile(table, FileMode::kRead, 1);
    driver.ReadTable();
  }
  static void RewriteToComma(ConversionDriver& driver, const Text& discard) {
    driver.wantedMark_.assign(1, ',');
    // RewriteMarks ends the run through the writer; this pass writes to a null device.
    Save(driver, discard, [&] { driver.RewriteMarks(); });
  }
  template <typename Pass>
  static void Save(ConversionDriver&, const Text& result, Pass pass) {
    OpenFile(result, FileMode::kWrite, 2);
    try {
      pass();
    } catch (const DriverParked&) {
      // The writer ends the run; here it only ends the pass.
    }
    TheRunFlags().Reset();
  }
  static void Write(ConversionDriver& driver, const Text& result) {
    Save(driver, result, [&] { driver.SaveResults(); });
  }
};

namespace {

struct Fixture {
  Fixture() {
    testing::WriteTable(dir.path() / "table.txt", testing::TableOptions{});
    DriverPasses::Read(*driver, (dir.path() / "table.txt").string());
    hasNullDevice = testing::MakeCharacterDevice(dir.path() / "null", testing::kNullDeviceMajor,
                                                 testing::kNullDeviceMinor);
  }
  Text NullDevice() const { return (dir.path() / "null").string(); }
  testing::TempDir dir;
  bool hasNullDevice = false;
  std::unique_ptr<ConversionDriver> driver = std::make_unique<ConversionDriver>();
};

void BM_ReadTable(benchmark::State& state) {
  Fixture fixture;
  const Text table = (fixture.dir.path() / "table.txt").string();
  for (auto _ : state) DriverPasses::Read(*fixture.driver, table);
  if (ErrorPending()) state.SkipWithError("the reader failed");
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

void BM_RewriteMarksAndDiscard(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.hasNullDevice) return state.SkipWithError("no null device node can be made here");
  for (auto _ : state) DriverPasses::RewriteToComma(*fixture.driver, fixture.NullDevice());
}
BENCHMARK(BM_RewriteMarksAndDiscard)->Unit(benchmark::kMillisecond);

void BM_DiscardResults(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.hasNullDevice) return state.SkipWithError("no null device node can be made here");
  for (auto _ : state) DriverPasses::Write(*fixture.driver, fixture.NullDevice());
}
BENCHMARK(BM_DiscardResults)->Unit(benchmark::kMillisecond);

void BM_SaveResults(benchmark::State& state) {
  Fixture fixture;
  const Text result = (fixture.dir.path() / "result.txt").string();
  for (auto _ : state) DriverPasses::Write(*fixture.driver, result);
  if (ErrorPending()) state.SkipWithError("the writer failed");
}
BENCHMARK(BM_SaveResults)->Unit(benchmark::kMillisecond);

// The floor for the writer: a plain loop of one writev per line of the same values.
void BM_PlainWritevLoop(benchmark::State& state) {
  Fixture fixture;
  const std::string result = (fixture.dir.path() / "plain.txt").string();
  const ValueTable& values = fixture.driver->Values();
  char lineEnd[] = "\r\n";
  for (auto _ : state) {
    const int fd = ::open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::int32_t i = ValueTable::kFirstValue; i <= ValueTable::kLastValue; ++i) {
      const std::string_view value = values.Slot(i)->View();
      iovec pieces[2] = {{const_cast<char*>(value.data()), value.size()}, {lineEnd, 2}};
      if (::writev(fd, pieces, 2) < 0) state.SkipWithError("writev failed");
    }
    ::close(fd);
  }
}
BENCHMARK(BM_PlainWritevLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();

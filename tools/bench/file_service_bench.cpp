// The file service on the program's two workloads: reading a full-sphere far-field table line by
// line, and writing the 65,341 result lines. Writing is timed against a plain loop of one writev
// per line to the same kind of file, in the same run, and the ratio is printed at the end
// (target: at most 1.3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/error_state.h"
#include "support/file_service.h"

namespace {

namespace fs = std::filesystem;
using orvane::FileMode;

constexpr int kTableLines = 65893;
constexpr int kResultLines = 65341;
constexpr int kTableNumber = 1;
constexpr int kResultNumber = 2;

// A folder for the run's files, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

// A table of the real size and line shape: a few heading lines, then data lines with CR LF.
const std::string& TablePath() {
  static const std::string path = [] {
    std::string name = Folder() / "table.txt";
    std::ofstream out(name, std::ios::binary);
    char line[64];
    for (int i = 0; i < kTableLines; ++i) {
      if (i < 9) {
        out << "Heading line " << i << "\r\n";
        continue;
      }
      int theta = i % 364;
      std::snprintf(line, sizeof line, "%3d   %9.2f %9.2f %9.2f \r\n", theta, -31.72 - i % 7,
                    -8.60 + i % 5, -8.58 - i % 3);
      out << line;
    }
    return name;
  }();
  return path;
}

void BM_ReadTable(benchmark::State& state) {
  const std::string& path = TablePath();
  orvane::Text line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    orvane::OpenFile(path, FileMode::kRead, kTableNumber);
    while (!orvane::ErrorPending()) {
      orvane::ReadLine(kTableNumber, line);
      ++lines;
    }
    if (orvane::TheErrorState().pendingError.load() != 62) state.SkipWithError("read failed");
    orvane::TheErrorState().Reset();
    orvane::CloseFile(kTableNumber);
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

const orvane::Text kValue = "   -8.58  ";

void BM_WriteResult_FileService(benchmark::State& state) {
  const std::string path = Folder() / "service.txt";
  for (auto _ : state) {
    orvane::OpenFile(path, FileMode::kWrite, kResultNumber);
    for (int i = 0; i < kResultLines; ++i) orvane::WriteLine(kResultNumber, kValue);
    if (orvane::ErrorPending()) state.SkipWithError("write failed");
    orvane::CloseFile(kResultNumber);
  }
  state.SetItemsProcessed(state.iterations() * kResultLines);
}
BENCHMARK(BM_WriteResult_FileService)->Unit(benchmark::kMillisecond);

void BM_WriteResult_PlainWritev(benchmark::State& state) {
  const std::string path = Folder() / "plain.txt";
  static char lineEnd[] = {13, 10};
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    iovec pieces[2] = {{const_cast<char*>(kValue.data()), kValue.size()}, {lineEnd, 2}};
    for (int i = 0; i < kResultLines; ++i) {
      if (::writev(fd, pieces, 2) != static_cast<ssize_t>(kValue.size() + 2)) {
        state.SkipWithError("write failed");
        break;
      }
    }
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations() * kResultLines);
}
BENCHMARK(BM_WriteResult_PlainWritev)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every benchmark for the closing ratio: the median when the
// run has repetitions, otherwise the one measurement.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_.insert(name);
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Times {
    double real = 0;
    double cpu = 0;
  };
  Times TimesOf(const std::string& name) const {
    auto found = times_.find(name);
    return found == times_.end() ? Times{} : found->second;
  }

 private:
  std::map<std::string, Times> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Both clocks: on a shared machine the wall clock also counts time spent waiting for a core.
  auto service = reporter.TimesOf("BM_WriteResult_FileService");
  auto plain = reporter.TimesOf("BM_WriteResult_PlainWritev");
  if (service.real > 0 && plain.real > 0 && plain.cpu > 0) {
    std::printf(
        "write ratio file service / plain writev: %.3f wall clock, %.3f CPU (target at most "
        "1.3)\n",
        service.real / plain.real, service.cpu / plain.cpu);
  }
  return 0;
}

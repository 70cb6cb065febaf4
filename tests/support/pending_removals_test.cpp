// Files recorded for removal: reached through their folder's descriptor, removed once whoever
// comes first (the owner, a signal, the end of the process), and records reused for other names
// without a removal ever reading a name that is not the live one.

#include "support/pending_removals.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::FolderEntries;
using testing::WriteFile;
namespace fs = std::filesystem;

class PendingRemovalsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

// The folder moved after the name was recorded: the file goes from where the folder now is, and a
// file of the same name at the folder's old path stays.
TEST_F(PendingRemovalsTest, ANameInAFolderIsRemovedThroughTheFolderWhereverItMoved) {
  fs::create_directory(dir_ / "a");
  WriteFile(dir_ / "a" / "x.tmp", "ours");
  const int folder = ::open((dir_ / "a").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  PendingRemoval removal(folder, "x.tmp");
  fs::rename(dir_ / "a", dir_ / "b");
  fs::create_directory(dir_ / "a");
  WriteFile(dir_ / "a" / "x.tmp", "another program's");

  RemovePendingFiles();
  EXPECT_EQ(FolderEntries(dir_ / "b"), std::vector<std::string>{});
  EXPECT_EQ(FolderEntries(dir_ / "a"), std::vector<std::string>{"x.tmp"});
  // Already removed: the owner's removal does nothing and reports nothing.
  EXPECT_EQ(removal.Remove(), 0);
  ::close(folder);
}

TEST_F(PendingRemovalsTest, RemoveReportsWhyTheFileCouldNotBeRemoved) {
  PendingRemoval missing((dir_ / "never-made.tmp").string());
  EXPECT_EQ(missing.Remove(), ENOENT);
  EXPECT_EQ(missing.Remove(), 0) << "no longer recorded";
}

// A record settled by its owner is taken again for the next name, shorter or longer.
TEST_F(PendingRemovalsTest, ARecordTakenAgainRemovesOnlyItsNewName) {
  const struct {
    const char* first;
    const char* second;
  } cases[] = {
      {"a-rather-long-name-for-the-first-file.tmp", "b.tmp"},
      {"c.tmp", "a-much-longer-name-than-the-one-before-it.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    {
      PendingRemoval first((dir_ / c.first).string());
      first.Keep();
    }
    WriteFile(dir_ / c.first, "kept");
    WriteFile(dir_ / c.second, "pending");
    PendingRemoval second((dir_ / c.second).string());
    RemovePendingFiles();
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{c.first});
    fs::remove(dir_ / c.first);
  }
}

// Records taken, settled and taken again on two threads while a third removes what is pending, as
// a signal handler may on any thread: every file goes, whoever removes it. (Under ThreadSanitizer
// this also shows whether a removal reads a name while it is written.)
TEST_F(PendingRemovalsTest, RemovalsWhileRecordsAreReusedRemoveEveryFile) {
  constexpr int kFilesPerThread = 500;
  std::atomic<int> writing{2};
  const auto record = [&](char thread) {
    for (int k = 0; k < kFilesPerThread; ++k) {
      // Names of changing lengths, so that records are both grown and reused.
      const std::string name = std::string(1 + k % 7, thread) + std::to_string(k);
      WriteFile(dir_ / name, "pending");
      PendingRemoval removal((dir_ / name).string());
      if (k % 2 == 0) removal.Remove();
    }
    --writing;
  };
  std::thread first(record, 'p');
  std::thread second(record, 'q');
  while (writing.load() > 0) RemovePendingFiles();
  first.join();
  second.join();
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{});
}

// Each signal from outside removes the pending file and ends the process by the same signal; a
// fault keeps its default action, the process's state being untrustworthy then. (Death tests in
// the "fast" style: the child shares the test's folder.)
struct SignalCase {
  int signal;
  bool removes;
};

class SignalFromOutside : public PendingRemovalsTest,
                          public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalFromOutside, RemovesThePendingFileAndEndsTheProcessBySignal) {
  const SignalCase& c = GetParam();
  WriteFile(dir_ / "result.tmp", "partial");
  const auto end = [&] {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    RemovePendingFilesOnSignalsFromOutside();
    PendingRemoval removal((dir_ / "result.tmp").string());
    ::raise(c.signal);
    ::_exit(99);
  };
  EXPECT_EXIT(end(), ::testing::KilledBySignal(c.signal), "");
  EXPECT_EQ(FolderEntries(dir_.path()),
            c.removes ? std::vector<std::string>{} : std::vector<std::string>{"result.tmp"});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside,
                         ::testing::Values(SignalCase{SIGINT, true}, SignalCase{SIGTERM, true},
                                           SignalCase{SIGHUP, true}, SignalCase{SIGPIPE, true},
                                           SignalCase{SIGQUIT, true}, SignalCase{SIGUSR2, true},
                                           SignalCase{SIGALRM, true}, SignalCase{SIGXCPU, true},
                                           SignalCase{SIGRTMIN, true}, SignalCase{SIGRTMAX, true},
                                           SignalCase{SIGABRT, false}),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal) != nullptr
                                                  ? sigabbrev_np(info.param.signal)
                                                  : "RT") +
                                  "_" + std::to_string(info.param.signal);
                         });

}  // namespace
}  // namespace orvane

// How the file service writes a result: one writer at a time per name (a second gets 70, readers
// are never kept out), links followed to the file they lead to unless a shared folder's rule
// forbids it (70), and nothing but the old file, or no file, left by a run that ends before the
// result is closed: at the end of the run, at a critical error, or by an ending signal.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error_state.h"
#include "support/file_service.h"
#include "support/pending_removals.h"
#include "support/process_exit.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::FolderEntries;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

std::uint32_t TakeError() {
  const std::uint32_t code = TheErrorState().pendingError.load();
  TheErrorState().Reset();
  return code;
}

class StagedResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheErrorState().Reset();
    ResetFileService();
  }
  void TearDown() override {
    ResetFileService();
    TheErrorState().Reset();
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  testing::TempDir dir_;
};

// ---------------------------------------------------------------------------------------------
// One writer per name.

struct SecondWriterCase {
  const char* what;
  bool existed;       // out.txt held a file before the first writer
  const char* second;  // the name the second writer asks for
};

class SecondWriter : public StagedResultTest,
                     public ::testing::WithParamInterface<SecondWriterCase> {};

TEST_P(SecondWriter, GetsSeventyUntilTheFirstHasClosed) {
  const SecondWriterCase& c = GetParam();
  if (c.existed) WriteFile(dir_ / "out.txt", "old\r\n");
  fs::create_symlink("out.txt", dir_ / "link.txt");
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  WriteLine(2, "first");
  ASSERT_EQ(TakeError(), 0u);

  const std::string second = PathOf(c.second);
  OpenFile(second, FileMode::kWrite, 3);
  EXPECT_EQ(TakeError(), 70u) << "in this process";
  EXPECT_FALSE(DescribeFile(3).has_value()) << "the refused number stays free";
  // Another process, as a second instance of the program is.
  const pid_t child = ::fork();
  if (child == 0) {
    TheErrorState().Reset();
    OpenFile(second, FileMode::kWrite, 3);
    ::_exit(static_cast<int>(TheErrorState().pendingError.load()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 70) << "in another process";
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), c.existed ? "old\r\n" : "");

  CloseFile(2);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "first\r\n");
  OpenFile(second, FileMode::kWrite, 3);
  WriteLine(3, "second");
  CloseFile(3);
  EXPECT_EQ(TakeError(), 0u) << "the name is free again once the first has closed";
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "second\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"link.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SecondWriter,
    ::testing::Values(SecondWriterCase{"ExistingResult", true, "out.txt"},
                      SecondWriterCase{"NewResult", false, "out.txt"},
                      SecondWriterCase{"ThroughALink", true, "link.txt"},
                      SecondWriterCase{"NewThroughALink", false, "link.txt"}),
    [](const auto& info) { return std::string(info.param.what); });

// A table is read whatever another program holds on it, and reading takes nothing a writer
// would wait for.
TEST_F(StagedResultTest, ReadersAreNeverKeptOut) {
  WriteFile(dir_ / "table.txt", "a\r\nb\r\n");
  const int held = ::open(PathOf("table.txt").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  OpenFile(PathOf("table.txt"), FileMode::kRead, 1);
  Text line;
  ReadLine(1, line);
  EXPECT_EQ(TakeError(), 0u) << "a table locked by another program is still read";
  EXPECT_EQ(line, "a");
  ::close(held);

  OpenFile(PathOf("table.txt"), FileMode::kRead, 4);
  OpenFile(PathOf("table.txt"), FileMode::kWrite, 2);
  EXPECT_EQ(TakeError(), 0u) << "tables being read do not hold the name against a writer";
  OpenFile(PathOf("table.txt"), FileMode::kRead, 5);
  ReadLine(5, line);
  EXPECT_EQ(TakeError(), 0u) << "a result being written is still read";
  EXPECT_EQ(line, "a") << "with its old bytes";
}

// ---------------------------------------------------------------------------------------------
// Links, and shared folders (sticky and writable by all, as /tmp).

struct LinkCase {
  const char* what;
  // Builds the way to target.txt (old bytes, in folder or its shared folder) and returns the
  // name to write.
  std::function<std::string(const fs::path& folder)> build;
  bool refused;
};

// A folder in the test folder, sticky and writable by all.
fs::path SharedFolder(const fs::path& folder) {
  const fs::path shared = folder / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(01777));
  return shared;
}

// A symlink at at leading to target, owned by the other user.
void ForeignLink(const fs::path& target, const fs::path& at) {
  fs::create_symlink(target, at);
  if (::lchown(at.c_str(), kOtherUser, kOtherUser) != 0) throw std::runtime_error("lchown");
}

class ResultThroughLinks : public StagedResultTest,
                           public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ResultThroughLinks, FollowedUnlessASharedFolderForbidsIt) {
  const LinkCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user (lchown)";
  WriteFile(dir_ / "target.txt", "old\r\n");
  const std::string name = c.build(dir_.path());
  const bool link = fs::is_symlink(name);
  OpenFile(name, FileMode::kWrite, 2);
  WriteLine(2, "new");
  CloseFile(2);
  EXPECT_EQ(TakeError(), c.refused ? 70u : 0u);
  EXPECT_FALSE(DescribeFile(2).has_value());
  fs::path end = fs::exists(dir_ / "target.txt") ? dir_ / "target.txt"
                                                 : dir_ / "shared" / "target.txt";
  EXPECT_EQ(ReadFile(end), c.refused ? "old\r\n" : "new\r\n");
  EXPECT_EQ(fs::is_symlink(name), link) << "a link stays";
  for (const fs::path& folder : {dir_.path(), dir_ / "shared"}) {
    if (!fs::exists(folder)) continue;
    for (const std::string& entry : FolderEntries(folder)) {
      EXPECT_FALSE(entry.starts_with(".")) << "temporary file left: " << entry;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResultThroughLinks,
    ::testing::Values(
        LinkCase{"OwnLinkInSharedFolder",
                 [](const fs::path& folder) {
                   const fs::path link = SharedFolder(folder) / "result.txt";
                   fs::create_symlink(folder / "target.txt", link);
                   return link.string();
                 },
                 false},
        LinkCase{"ForeignLinkInSharedFolder",
                 [](const fs::path& folder) {
                   const fs::path link = SharedFolder(folder) / "result.txt";
                   ForeignLink(folder / "target.txt", link);
                   return link.string();
                 },
                 true},
        LinkCase{"ForeignLinkInFolderWritableByAllWithoutStickyBit",
                 [](const fs::path& folder) {
                   const fs::path open = folder / "open";
                   fs::create_directory(open);
                   fs::permissions(open, fs::perms(0777));
                   ForeignLink(folder / "target.txt", open / "result.txt");
                   return (open / "result.txt").string();
                 },
                 false},
        LinkCase{"ForeignFileInSharedFolder",
                 [](const fs::path& folder) {
                   const fs::path shared = SharedFolder(folder);
                   fs::rename(folder / "target.txt", shared / "target.txt");
                   if (::chown((shared / "target.txt").c_str(), kOtherUser, kOtherUser) != 0) {
                     throw std::runtime_error("chown");
                   }
                   return (shared / "target.txt").string();
                 },
                 true},
        LinkCase{"OwnLinkToAForeignLink",
                 [](const fs::path& folder) {
                   const fs::path shared = SharedFolder(folder);
                   ForeignLink(folder / "target.txt", shared / "second.txt");
                   fs::create_symlink(shared / "second.txt", folder / "first.txt");
                   return (folder / "first.txt").string();
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.what); });

// The longest name the system takes (255 bytes) leaves no room for the temporary file's suffix;
// its name is cut to fit.
TEST_F(StagedResultTest, TheLongestNameIsWritten) {
  const std::string name = std::string(251, 'n') + ".txt";
  WriteFile(dir_ / name, "old\r\n");
  OpenFile(PathOf(name), FileMode::kWrite, 2);
  WriteLine(2, "new");
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadFile(dir_ / name), "new\r\n");
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{name});
}

// Whether bytes are UTF-8: each lead byte followed by as many continuation bytes as it says.
bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xe ? 3
                             : lead >> 3 == 0x1e ? 4 : 0;
    if (length == 0 || at + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[at + k]) & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// A name of two-byte characters cut to fit the temporary file's suffix is cut between two of them.
TEST_F(StagedResultTest, ATemporaryNameCutToFitIsUtf8) {
  std::string name;
  for (int k = 0; k < 124; ++k) name += "\u00e9";
  name += ".txt";
  OpenFile(PathOf(name), FileMode::kWrite, 2);
  WriteLine(2, "new");
  const std::vector<std::string> whileOpen = FolderEntries(dir_.path());
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  ASSERT_EQ(whileOpen.size(), 2u);
  for (const std::string& entry : whileOpen) EXPECT_TRUE(IsUtf8(entry)) << entry;
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{name});
}

// ---------------------------------------------------------------------------------------------
// Endings before the result is closed: the old file as it was, or none, and no temporary file.

struct EndingCase {
  const char* what;
  std::function<void()> end;
  std::function<bool(int)> expectedStatus;
};

class EndingWhileWriting : public StagedResultTest,
                           public ::testing::WithParamInterface<EndingCase> {};

// The "fast" death-test style: the child must write in this test's folder (a re-run test would
// make a folder of its own, and the check below would look at an untouched one).
TEST_P(EndingWhileWriting, LeavesTheOldFileOrNone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const EndingCase& c = GetParam();
  WriteFile(dir_ / "old.txt", "old\r\n");
  const auto writeBoth = [&] {
    RemovePendingFilesOnSignalsFromOutside();
    OpenFile(PathOf("old.txt"), FileMode::kWrite, 2);
    OpenFile(PathOf("new.txt"), FileMode::kWrite, 3);
    for (int line = 0; line < 1000; ++line) {
      WriteLine(2, "value");
      WriteLine(3, "value");
    }
    if (TheErrorState().pendingError.load() != 0) ::_exit(99);
    c.end();
  };
  EXPECT_EXIT(writeBoth(), c.expectedStatus, "");
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(ReadFile(dir_ / "old.txt"), "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingWhileWriting,
    ::testing::Values(
        EndingCase{"Terminated", [] { ::raise(SIGTERM); }, ::testing::KilledBySignal(SIGTERM)},
        EndingCase{"Interrupted", [] { ::raise(SIGINT); }, ::testing::KilledBySignal(SIGINT)},
        EndingCase{"HungUp", [] { ::raise(SIGHUP); }, ::testing::KilledBySignal(SIGHUP)},
        EndingCase{"EndProcess", [] { EndProcess(0); }, ::testing::ExitedWithCode(0)},
        EndingCase{"CriticalError", [] { RaiseError(507); }, ::testing::ExitedWithCode(0)}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace orvane

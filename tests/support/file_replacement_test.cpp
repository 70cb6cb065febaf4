// The steps both programs' atomic replacements share: where a name leads through its symlinks,
// and the mode and owner a replacement takes over.

#include "support/file_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Each case makes its links in the shared folder before FollowSymlinks runs, so a case can lean on
// earlier ones: "a chain" points at "link", which the case before it made, and the cases must keep
// this order.
TEST(FileReplacement, FollowsSymlinksToTheNameReplaced) {
  const testing::TempDir dir;
  const fs::path d = dir.path();
  testing::WriteFile(d / "file.txt", "old");
  fs::create_directory(d / "sub");
  struct Case {
    std::string what;
    std::function<void()> make;
    std::string name;
    // 0 when the name should resolve, otherwise the negated errno FollowSymlinks should return; on
    // failure the rewritten path is not checked.
    int error;
    std::string followed;  // relative to the test's folder
  };
  const std::vector<Case> cases = {
      {"a new name", [] {}, "new.txt", 0, "new.txt"},
      {"an existing file", [] {}, "file.txt", 0, "file.txt"},
      {"a link", [&] { fs::create_symlink("file.txt", d / "link"); }, "link", 0, "file.txt"},
      {"a relative link from a folder",
       [&] { fs::create_symlink("../file.txt", d / "sub/up"); }, "sub/up", 0, "sub/../file.txt"},
      {"a chain", [&] { fs::create_symlink("link", d / "chain"); }, "chain", 0, "file.txt"},
      {"a dangling link: the new file's name",
       [&] { fs::create_symlink("sub/made.txt", d / "dangling"); }, "dangling", 0,
       "sub/made.txt"},
      {"a loop", [&] {
         fs::create_symlink("loop-b", d / "loop-a");
         fs::create_symlink("loop-a", d / "loop-b");
       },
       "loop-a", -ELOOP, ""},
      {"a name under a file", [] {}, "file.txt/x", -ENOTDIR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // FollowSymlinks rewrites path in place, so the same string is compared afterwards; a relative
    // target is joined to the link's own folder and left unnormalized, so "sub/up" gives
    // d/sub/../file.txt.
    std::string path = (d / c.name).string();
    EXPECT_EQ(FollowSymlinks(path), c.error);
    if (c.error == 0) {
      EXPECT_EQ(path, (d / c.followed).string());
    }
  }
  // FolderOf keeps the trailing slash and gives an empty string for a bare name.
  EXPECT_EQ(FolderOf("out/dipole.txt"), "out/");
  EXPECT_EQ(FolderOf("dipole.txt"), "");
  EXPECT_EQ(NameOf("/a/b/dipole.txt"), "dipole.txt");
}

TEST(FileReplacement, TheReplacementTakesTheModeAndOwnerOfTheFileItReplaces) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "old.txt", "old");
  // 04640 adds set-user-ID to 0640, so the check below can see that bit left behind.
  ASSERT_EQ(::chmod((dir / "old.txt").c_str(), 04640), 0);
  // Giving a file arbitrary ids needs root, so the owner is checked only there; otherwise only the
  // mode is.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "old.txt").c_str(), 1234, 5678), 0);
  }
  struct stat replaced {};
  ASSERT_EQ(::stat((dir / "old.txt").c_str(), &replaced), 0);
  // O_EXCL and 0600 make a fresh file whose mode differs from the replaced one, so a passing check
  // shows TakeModeAndOwner changed it.
  const int fd = ::open((dir / "new.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(TakeModeAndOwner(fd, replaced), 0);
  struct stat taken {};
  ASSERT_EQ(::fstat(fd, &taken), 0);
  // The permission bits, not set-user-ID: a replacement gains no privilege.
  EXPECT_EQ(taken.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(taken.st_uid, 1234u);
    EXPECT_EQ(taken.st_gid, 5678u);
  }
  // A descriptor that is not open: the mode cannot be set, and that is told.
  ::close(fd);
  EXPECT_EQ(TakeModeAndOwner(fd, replaced), -EBADF);
}

}  // namespace
}  // namespace orvane

// The shared-folder rule on names the program's own tests do not reach: links to folders on the
// way, links and files of the folder's owner, names relative to the working folder with "..".
#include "support/shared_folder_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Owner given to the links, files and FIFOs of the "another user" rows; every row that is refused
// expects this owner in the blame.
constexpr uid_t kNobody = 65534;
constexpr uid_t kUser = 1234;  // the user asking, who owns nothing here unless a row says so

// Each row rebuilds the shared folder from nothing, lets its prepare step place links, files or
// FIFOs, and then asks SharedFolderRefusal on behalf of kUser. A row with no culprit expects no
// blame, and a refused row expects the culprit kind, the blamed path and both owners.
TEST(SharedFolderRuleTest, BlamesTheFirstLinkFileOrFifoTheSystemWouldRefuse) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give links and files to other users";
  testing::TempDir dir;
  const fs::path shared = dir / "shared";
  // lchown changes the owner of a link itself and not of what it leads to, so a link row can give
  // away the link while its target stays root's.
  const auto own = [](const fs::path& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string name;
    // When this is empty the name is allowed, and blamed is left empty and never compared.
    std::optional<SharedFolderBlame::Culprit> culprit;  // nothing: allowed
    fs::path blamed;
  };
  const std::string result = (shared / "result.txt").string();
  const std::vector<Case> cases = {
      {"a new name", [] {}, result, std::nullopt, {}},
      {"another user's link to a folder, on the way",
       [&] {
         // The blame falls on the link met on the way to result.txt, not on the file beyond it, as
         // the row's blamed path shows.
         fs::create_symlink(dir.path(), shared / "folder");
         own(shared / "folder", kNobody);
       },
       (shared / "folder/result.txt").string(), SharedFolderBlame::Culprit::kLink,
       shared / "folder"},
      {"another user's dangling link",
       [&] {
         // The link is blamed although nothing exists at its target.
         fs::create_symlink(dir / "missing.txt", result);
         own(result, kNobody);
       },
       result, SharedFolderBlame::Culprit::kLink, result},
      {"a link of the folder's owner",
       [&] {
         // The link's owner and the folder's owner are the same user, so the row is allowed.
         fs::create_symlink(dir / "target.txt", result);
         own(result, kNobody);
         own(shared, kNobody);
       },
       result,
       std::nullopt,
       {}},
      {"a file of the folder's owner",
       [&] {
         testing::WriteFile(result, "");
         own(result, kNobody);
         own(shared, kNobody);
       },
       result,
       std::nullopt,
       {}},
      {"the user's own file in a folder of another user",
       [&] {
         testing::WriteFile(result, "");
         own(result, kUser);
         own(shared, kNobody);
       },
       result,
       std::nullopt,
       {}},
      {"another user's file reached by a relative name through ..",
       [&] {
         // The blamed path is the name with ".." and "." taken out, still relative to the working
         // folder, not an absolute one.
         testing::WriteFile(result, "");
         own(result, kNobody);
       },
       (fs::relative(shared, fs::current_path()) / "../shared/./result.txt").string(),
       SharedFolderBlame::Culprit::kFile, fs::relative(shared, fs::current_path()) / "result.txt"},
      {"a link out of the shared folder to another user's file elsewhere",
       [&] {
         // The user's own link leads out of the shared folder to a file in dir, which is not given
         // mode 01777 here, so the other user's file there is allowed.
         fs::create_symlink(dir / "elsewhere.txt", result);
         own(result, kUser);
         testing::WriteFile(dir / "elsewhere.txt", "");
         own(dir / "elsewhere.txt", kNobody);
       },
       result,
       std::nullopt,
       {}},
      {"another user's FIFO",
       [&] {
         ASSERT_EQ(::mkfifo(result.c_str(), 0666), 0);
         own(result, kNobody);
       },
       result, SharedFolderBlame::Culprit::kFifo, result},
      {"the user's link to another user's FIFO, both in the folder",
       [&] {
         // The link is the user's own, so the blame goes to the FIFO it names, and the blamed path
         // is where that FIFO lies.
         ASSERT_EQ(::mkfifo((shared / "fifo").c_str(), 0666), 0);
         own(shared / "fifo", kNobody);
         fs::create_symlink("fifo", result);
         own(result, kUser);
       },
       result, SharedFolderBlame::Culprit::kFifo, shared / "fifo"},
      {"a FIFO of the folder's owner",
       [&] {
         ASSERT_EQ(::mkfifo(result.c_str(), 0666), 0);
         own(result, kNobody);
         own(shared, kNobody);
       },
       result,
       std::nullopt,
       {}},
      {"a loop of the user's links",
       [&] {
         // The two links lead to each other, and the expected answer is no blame.
         fs::create_symlink("b", shared / "a");
         fs::create_symlink("a", shared / "b");
         own(shared / "a", kUser);
         own(shared / "b", kUser);
       },
       (shared / "a").string(),
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts from an empty folder, so links and FIFOs from the row before cannot change
    // the answer. elsewhere.txt lies outside shared and is removed on its own.
    fs::remove_all(shared);
    fs::remove(dir / "elsewhere.txt");
    fs::create_directory(shared);
    // Sticky and writable by all, as the rule's shared folders are. Root made it, which is why
    // refused rows expect folderOwner 0.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    c.prepare();
    const std::optional<SharedFolderBlame> blame = SharedFolderRefusal(c.name, kUser);
    ASSERT_EQ(blame.has_value(), c.culprit.has_value())
        << (blame ? blame->path + " " + SharedFolderReason(*blame) : "allowed");
    if (!blame) continue;
    EXPECT_EQ(blame->culprit, *c.culprit);
    EXPECT_EQ(blame->path, c.blamed.string());
    EXPECT_EQ(blame->owner, kNobody);
    EXPECT_EQ(blame->folderOwner, 0u);
  }
}

}  // namespace
}  // namespace orvane

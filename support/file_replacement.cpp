#include "support/file_replacement.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

namespace orvane {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  return path.substr(FolderOf(path).size());
}

int FollowSymlinks(std::string& path) {
  for (int hop = 0; hop <= kMostSymlinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : -errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return -errno;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
  return -ELOOP;
}

int TakeModeAndOwner(int fd, const struct stat& replaced) {
  // Where the process may not give the file away, it may still keep the group; failing both, the
  // replacement stays the process's own, as a new file would.
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  }
  return ::fchmod(fd, replaced.st_mode & 0777) != 0 ? -errno : 0;
}

}  // namespace orvane

#include "support/staged_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>

#include "support/file_replacement.h"
#include "support/posix_file.h"
#include "support/shared_folder_rule.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// Room in a file name for the temporary's dot and suffix.
constexpr std::size_t kLongestTemporaryStem = NAME_MAX - 8;
// A name that changes under the open this often (another program replacing it as fast) is
// given up on.
constexpr int kMostAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether path still names the file open as fd.
bool StillNamed(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

// 0 when fd is locked for this writer or the file system keeps no locks, -EWOULDBLOCK when
// another writer holds it.
int LockForWriting(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked != 0 && errno == EWOULDBLOCK ? -EWOULDBLOCK : 0;
}

std::string TemporaryName(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  // A name cut to fit ends between two characters, so that the temporary's name is UTF-8 too.
  std::string temporary =
      FolderOf(target) + "." + std::string(Utf8Prefix(NameOf(target), kLongestTemporaryStem)) + ".";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int k = 0; k < 6; ++k) temporary += kLetters[letter(random)];
  return temporary;
}

}  // namespace

StagedFile::~StagedFile() {
  Discard();
}

int StagedFile::Open(const std::string& name, int streamFlags) {
  Discard();
  if (SharedFolderRefusal(name, ::geteuid())) return -EACCES;
  FileCalls& calls = TheFileCalls();
  const int writing = O_WRONLY | O_CLOEXEC | O_NOCTTY | streamFlags;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    std::string final = name;
    if (const int error = FollowSymlinks(final); error != 0) return error;
    struct stat status {};
    const bool exists = ::lstat(final.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return -errno;
    if (exists && S_ISDIR(status.st_mode)) return -EISDIR;

    if (exists && !S_ISREG(status.st_mode)) {
      // Opened by the name given: links such as /dev/stdout lead to no name of their own.
      const int fd = calls.Open(name.c_str(), writing, 0666);
      if (fd < 0) return fd;
      struct stat opened {};
      if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode)) {
        // Became a regular file after it was looked at: writing it in place could cut it.
        calls.Close(fd);
        continue;
      }
      if (const int refused = LockForWriting(fd); refused != 0) {
        calls.Close(fd);
        return refused;
      }
      written_ = fd;
      return 0;
    }

    // The file under the name, existing or created empty now, carries the lock. A new one is
    // recorded before it exists, so that no signal can come between its creation and its record.
    if (!exists) newNameRemoval_ = PendingRemoval(final);
    const int fd = exists ? calls.Open(final.c_str(), writing | O_NOFOLLOW, 0)
                          : calls.Open(final.c_str(), writing | O_CREAT | O_EXCL, 0666);
    if (fd < 0) newNameRemoval_.Keep();           // not made here: not ours to remove
    // The name changed since it was looked at: made by another program, or now a link.
    if (fd == (exists ? -ELOOP : -EEXIST)) continue;
    if (fd < 0) return fd;
    locked_ = fd;
    target_ = final;
    newName_ = !exists;
    if (const int refused = LockForWriting(fd); refused != 0) {
      // Another writer locked the new file first: it is that writer's now.
      newNameRemoval_.Keep();
      CloseAll();
      return refused;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !StillNamed(final, fd)) {
      // Replaced while it was being locked (a writer that has just finished): the new file is
      // the one to lock.
      newNameRemoval_.Keep();
      CloseAll();
      continue;
    }

    int created = -EEXIST;
    while (created == -EEXIST) {
      temporary_ = TemporaryName(final);
      // Recorded before it exists, so that no signal can come between its creation and its
      // record.
      temporaryRemoval_ = PendingRemoval(temporary_);
      created = calls.Open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (created == -EEXIST) temporaryRemoval_.Keep();
    }
    if (created < 0) {
      temporaryRemoval_.Keep();
      Discard();
      return created;
    }
    written_ = created;
    // The replacement keeps the permission bits, and the owner and group where the process may
    // set them; a new file gets those its empty file was created with.
    if (const int error = TakeModeAndOwner(written_, held); error != 0) {
      Discard();
      return error;
    }
    return 0;
  }
  return -EAGAIN;
}

int StagedFile::Commit() {
  if (locked_ < 0) {
    CloseAll();
    return 0;
  }
  if (::fdatasync(written_) != 0) {
    const int error = -errno;
    Discard();
    return error;
  }
  // From the rename on, the name holds the result: no signal may remove it then.
  newNameRemoval_.Keep();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = -errno;
    if (newName_ && StillNamed(target_, locked_)) ::unlink(target_.c_str());
    temporaryRemoval_.Remove();
    CloseAll();
    return error;
  }
  temporaryRemoval_.Keep();
  CloseAll();
  return 0;
}

void StagedFile::Discard() {
  temporaryRemoval_.Remove();
  // Only the empty file made for a new name, while it is still under that name.
  if (locked_ >= 0 && !StillNamed(target_, locked_)) newNameRemoval_.Keep();
  newNameRemoval_.Remove();
  CloseAll();
}

void StagedFile::CloseAll() {
  FileCalls& calls = TheFileCalls();
  if (written_ >= 0) calls.Close(written_);
  if (locked_ >= 0) calls.Close(locked_);
  written_ = -1;
  locked_ = -1;
  newName_ = false;
  target_.clear();
  temporary_.clear();
}

}  // namespace orvane

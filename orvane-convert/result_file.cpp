#include "orvane-convert/result_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <system_error>

#include "orvane-convert/temporary_files.h"
#include "support/shared_folder_rule.h"

namespace orvane {
namespace {

// Linux's own bound on symlinks followed while resolving one name.
constexpr int kMostSymlinks = 40;
// Room in a file name for the temporary's dot and suffix.
constexpr std::size_t kLongestTemporaryStem = NAME_MAX - 8;

WriteFailure Failed(const char* step) {
  return WriteFailure{step, errno};
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name a chain of symlinks ends at (the first name that is not a symlink, or that does not
// exist); nothing, with errno, when the chain loops or cannot be read.
std::optional<std::string> FinalName(std::string path) {
  for (int hop = 0; hop <= kMostSymlinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

std::string TemporaryPattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return FolderOf(path) + "." + name.substr(0, kLongestTemporaryStem) + ".XXXXXX";
}

std::optional<WriteFailure> WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed("writing");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

// Makes the files of a group durable: the sync failure of each, nothing for one that is synced.
std::vector<std::optional<WriteFailure>> SyncGroup(const std::vector<int>& fds) {
  std::vector<std::optional<WriteFailure>> failures(fds.size());
  if (fds.size() == 1) {
    if (::fdatasync(fds.front()) != 0) failures.front() = Failed("syncing");
    return failures;
  }
  // One sync per file system, with a file of it that the group wrote.
  std::map<dev_t, std::optional<WriteFailure>> synced;
  for (std::size_t k = 0; k < fds.size(); ++k) {
    struct stat status {};
    if (::fstat(fds[k], &status) != 0) {
      failures[k] = Failed("syncing");
      continue;
    }
    auto [entry, first] = synced.try_emplace(status.st_dev);
    if (first && ::syncfs(fds[k]) != 0) entry->second = Failed("syncing");
    failures[k] = entry->second;
  }
  return failures;
}

}  // namespace

ResultTarget ResolveResult(const std::string& name) {
  ResultTarget target;
  target.path = name;
  if (const auto blame = SharedFolderRefusal(name, ::geteuid())) {
    target.kind = ResultTarget::Kind::kRefused;
    target.refusal = blame->path + " " + SharedFolderReason(*blame);
    return target;
  }
  struct stat followed {};
  if (::stat(name.c_str(), &followed) == 0) {
    target.existing = followed;
    if (S_ISDIR(followed.st_mode)) {
      target.kind = ResultTarget::Kind::kFolder;
    } else if (!S_ISREG(followed.st_mode)) {
      // Opened by the name given: links such as /dev/stdout lead to no name of their own.
      target.kind = ResultTarget::Kind::kInPlace;
    } else if (std::optional<std::string> final = FinalName(name)) {
      struct stat status {};
      // A name that leads to no file name (a deleted file held open) cannot be replaced.
      if (::lstat(final->c_str(), &status) == 0 && status.st_dev == followed.st_dev &&
          status.st_ino == followed.st_ino) {
        target.kind = ResultTarget::Kind::kRegularFile;
        target.path = *final;
      } else {
        target.error = ENOENT;
      }
    } else {
      target.error = errno;
    }
    return target;
  }
  if (errno != ENOENT) {
    target.error = errno;
    return target;
  }
  if (std::optional<std::string> final = FinalName(name)) {
    target.kind = ResultTarget::Kind::kNewFile;
    target.path = *final;
  } else {
    target.error = errno;
  }
  return target;
}

std::optional<WriteFailure> WriteInPlace(const ResultTarget& target, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed("opening");
  struct stat status {};
  std::optional<WriteFailure> failure;
  if (::fstat(fd, &status) != 0) {
    failure = Failed("opening");
  } else if (S_ISREG(status.st_mode)) {
    // Became a regular file after it was looked at: writing it in place could leave it cut.
    failure = WriteFailure{"opening", EEXIST};
  } else {
    failure = WriteAll(fd, bytes);
  }
  if (::close(fd) != 0 && !failure && errno != EINTR) failure = Failed("closing");
  return failure;
}

ReplacementBatch::ReplacementBatch() : umask_(::umask(0)) {
  ::umask(umask_);
}

ReplacementBatch::~ReplacementBatch() {
  if (sync_.valid()) sync_.wait();
  Discard(syncing_);
  Discard(waiting_);
}

void ReplacementBatch::Discard(std::vector<Pending>& files) {
  for (const Pending& file : files) {
    ::close(file.fd);
    RemoveTemporaryFile(file.temporary);
  }
  files.clear();
}

std::optional<WriteFailure> ReplacementBatch::Add(const ResultTarget& target,
                                                  std::string_view bytes) {
  std::string temporary = TemporaryPattern(target.path);
  const int fd = CreateTemporaryFile(temporary);
  if (fd < 0) return Failed("creating a temporary file");

  std::optional<WriteFailure> failure;
  if (target.kind == ResultTarget::Kind::kRegularFile) {
    // Where the process may not give the file away, the group alone may still be kept.
    if (::fchown(fd, target.existing.st_uid, target.existing.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), target.existing.st_gid);
    }
    if (::fchmod(fd, target.existing.st_mode & 0777) != 0) failure = Failed("setting the mode");
  } else if (::fchmod(fd, 0666 & ~umask_) != 0) {
    failure = Failed("setting the mode");
  }
  if (!failure) failure = WriteAll(fd, bytes);
  if (failure) {
    ::close(fd);
    RemoveTemporaryFile(temporary);
    return failure;
  }
  waiting_.push_back({fd, temporary, target.path});
  waitingBytes_ += bytes.size();
  return std::nullopt;
}

std::vector<std::optional<WriteFailure>> ReplacementBatch::Settle(Wait wait) {
  std::vector<std::optional<WriteFailure>> settled;
  for (;;) {
    if (sync_.valid()) {
      if (wait == Wait::kNone &&
          sync_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return settled;
      }
      PutInPlace(settled);
    }
    if (waiting_.empty()) return settled;
    StartSync(wait == Wait::kAll);
    if (wait != Wait::kAll) return settled;
  }
}

void ReplacementBatch::StartSync(bool onThisThread) {
  syncing_ = std::move(waiting_);
  waiting_.clear();
  waitingBytes_ = 0;
  std::vector<int> fds;
  for (const Pending& file : syncing_) fds.push_back(file.fd);
  if (!onThisThread) {
    try {
      // The sync thread makes no temporary files: an ending signal must reach the thread that
      // does.
      const EndingSignalsHeld held;
      sync_ = std::async(std::launch::async, [fds] { return SyncGroup(fds); });
      return;
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes): the group is synced here instead.
    }
  }
  std::promise<std::vector<std::optional<WriteFailure>>> synced;
  synced.set_value(SyncGroup(fds));
  sync_ = synced.get_future();
}

void ReplacementBatch::PutInPlace(std::vector<std::optional<WriteFailure>>& settled) {
  std::vector<std::optional<WriteFailure>> failures = sync_.get();
  for (std::size_t k = 0; k < syncing_.size(); ++k) {
    const Pending& file = syncing_[k];
    // A close that fails may have lost written bytes; it is never retried (the descriptor is gone).
    if (::close(file.fd) != 0 && !failures[k]) failures[k] = Failed("closing");
    if (!failures[k] && RenameTemporaryFile(file.temporary, file.path) != 0) {
      failures[k] = Failed("renaming");
    }
    if (failures[k]) RemoveTemporaryFile(file.temporary);
    settled.push_back(std::move(failures[k]));
  }
  syncing_.clear();
}

std::optional<FileId> IdentifyFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

}  // namespace orvane

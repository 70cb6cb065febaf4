#include "orvane-convert/result_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>

#include "orvane-convert/temporary_files.h"
#include "support/file_replacement.h"
#include "support/shared_folder_rule.h"

namespace orvane {
namespace {

WriteFailure Failed(const char* step) {
  return WriteFailure{step, errno, {}, 0};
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

// Makes the files of a group durable, each given by its descriptor (-1 when closed) and its file
// system: the sync failure of each, nothing for one that is synced.
std::vector<std::optional<WriteFailure>> SyncGroup(
    const std::vector<std::pair<int, dev_t>>& files) {
  std::vector<std::optional<WriteFailure>> failures(files.size());
  if (files.size() == 1) {
    if (::fdatasync(files.front().first) != 0) failures.front() = Failed("syncing");
    return failures;
  }
  // One sync per file system, with the file of it that the group kept open.
  std::map<dev_t, std::optional<WriteFailure>> synced;
  for (const auto& [fd, device] : files) {
    if (fd >= 0 && ::syncfs(fd) != 0) synced[device] = Failed("syncing");
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (auto failed = synced.find(files[k].second); failed != synced.end()) {
      failures[k] = failed->second;
    }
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
    } else if (std::string final = name; const int error = FollowSymlinks(final)) {
      target.error = -error;
    } else {
      struct stat status {};
      // A name that leads to no file name (a deleted file held open) cannot be replaced.
      if (::lstat(final.c_str(), &status) == 0 && status.st_dev == followed.st_dev &&
          status.st_ino == followed.st_ino) {
        target.kind = ResultTarget::Kind::kRegularFile;
        target.path = final;
      } else {
        target.error = ENOENT;
      }
    }
    return target;
  }
  if (errno != ENOENT) {
    target.error = errno;
    return target;
  }
  if (std::string final = name; const int error = FollowSymlinks(final)) {
    target.error = -error;
  } else {
    target.kind = ResultTarget::Kind::kNewFile;
    target.path = final;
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
    failure = WriteFailure{"opening", EEXIST, {}, 0};
  } else {
    failure = WriteAll(fd, bytes);
  }
  if (::close(fd) != 0 && !failure && errno != EINTR) failure = Failed("closing");
  return failure;
}

ReplacementBatch::ReplacementBatch(std::function<void()> synced)
    : synced_(std::move(synced)), umask_(::umask(0)) {
  ::umask(umask_);
}

ReplacementBatch::~ReplacementBatch() {
  if (sync_.valid()) sync_.wait();
  Discard(syncing_);
  Discard(waiting_);
}

void ReplacementBatch::Remove(Pending& file, WriteFailure& failure) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (const int error = RemoveTemporaryFile(file.temporary)) {
    failure.leftBehind = file.folder + file.temporary.name;
    failure.removalError = error;
  }
}

void ReplacementBatch::Discard(std::vector<Pending>& files) {
  WriteFailure ignored;
  for (Pending& file : files) Remove(file, ignored);
  files.clear();
}

std::optional<WriteFailure> ReplacementBatch::Add(const ResultTarget& target,
                                                  std::string_view bytes) {
  Pending file{{}, FolderOf(target.path), NameOf(target.path), -1, 0};
  file.fd = CreateTemporaryFile(file.folder, file.name, file.temporary);
  if (file.fd < 0) return Failed("creating a temporary file");

  std::optional<WriteFailure> failure;
  if (target.kind == ResultTarget::Kind::kRegularFile) {
    if (const int error = TakeModeAndOwner(file.fd, target.existing); error != 0) {
      errno = -error;
      failure = Failed("setting the mode");
    }
  } else if (::fchmod(file.fd, 0666 & ~umask_) != 0) {
    failure = Failed("setting the mode");
  }
  if (!failure) failure = WriteAll(file.fd, bytes);
  struct stat status {};
  if (!failure && ::fstat(file.fd, &status) != 0) failure = Failed("writing");
  file.device = status.st_dev;
  // The group's first file on a file system stays open for the group's sync; the others wait
  // without a descriptor.
  const bool kept = std::none_of(waiting_.begin(), waiting_.end(), [&](const Pending& other) {
    return other.fd >= 0 && other.device == file.device;
  });
  if (!failure && !kept) {
    const int closed = ::close(file.fd);
    file.fd = -1;
    // A close that fails may have lost written bytes; it is never retried (the descriptor is gone).
    if (closed != 0 && errno != EINTR) failure = Failed("closing");
  }
  if (failure) {
    Remove(file, *failure);
    return failure;
  }
  waiting_.push_back(std::move(file));
  waitingBytes_ += bytes.size();
  return std::nullopt;
}

std::vector<std::optional<WriteFailure>> ReplacementBatch::Settle(Wait wait) {
  Outcomes settled;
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
  std::vector<std::pair<int, dev_t>> files;
  for (const Pending& file : syncing_) files.emplace_back(file.fd, file.device);
  // The thread of the previous group ended when its outcome was ready, but for its wake-up call.
  if (syncThread_.valid()) syncThread_.wait();
  if (!onThisThread) {
    std::promise<Outcomes> outcomes;
    std::future<Outcomes> outcome = outcomes.get_future();
    try {
      // The sync thread makes no temporary files: an ending signal must reach the thread that
      // does.
      const EndingSignalsHeld held;
      syncThread_ = std::async(std::launch::async,
                               [files, synced = synced_, outcomes = std::move(outcomes)]() mutable {
                                 outcomes.set_value(SyncGroup(files));
                                 if (synced) synced();
                               });
      sync_ = std::move(outcome);
      return;
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes): the group is synced here instead.
    }
  }
  std::promise<Outcomes> here;
  here.set_value(SyncGroup(files));
  sync_ = here.get_future();
}

void ReplacementBatch::PutInPlace(Outcomes& settled) {
  Outcomes failures = sync_.get();
  for (std::size_t k = 0; k < syncing_.size(); ++k) {
    Pending& file = syncing_[k];
    if (file.fd >= 0) {
      const int closed = ::close(file.fd);
      file.fd = -1;
      if (closed != 0 && errno != EINTR && !failures[k]) failures[k] = Failed("closing");
    }
    if (!failures[k] && RenameTemporaryFile(file.temporary, file.name) != 0) {
      failures[k] = Failed("renaming");
    }
    if (failures[k]) Remove(file, *failures[k]);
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

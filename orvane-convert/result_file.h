#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane-convert/temporary_files.h"

// How orvane-convert writes a RESULT without harming anything else: a regular file is replaced
// atomically, keeping its mode and owner; a device, a FIFO or a socket is written in place; a
// symlink is followed to the file it finally leads to, which is replaced, the link kept.
namespace orvane {

// Where a RESULT name leads.
struct ResultTarget {
  enum class Kind {
    kNewFile,      // nothing there yet: created (through a dangling symlink, at its target)
    kRegularFile,  // replaced by rename; `existing` holds its mode and owner
    kInPlace,      // a device, a FIFO or a socket: opened and written, never replaced
    kFolder,
    kUnresolved,  // `error` says why (a loop of symlinks, a folder missing on the way...)
    kRefused,     // a link or a file on the way is another user's in a shared folder: `refusal`
  };
  Kind kind = Kind::kUnresolved;
  std::string path;  // the file written: the name given, or the final target of its symlinks
  struct stat existing {};
  int error = 0;
  std::string refusal;  // kRefused: the link or file to blame, and why
};

// Applies the shared-folder rule (support/shared_folder_rule.h) for the effective user before
// anything else: no link there of another user is followed, no file of another user replaced.
ResultTarget ResolveResult(const std::string& name);

// Where writing a result failed: the step and the system's errno.
struct WriteFailure {
  std::string step;  // "opening", "writing", "creating a temporary file", "syncing", ...
  int error = 0;
  std::string leftBehind;  // a temporary file that could not be removed
  int removalError = 0;    // why
};

// Opens a kInPlace target (waiting for a FIFO's reader, as any writer does) and writes the bytes.
std::optional<WriteFailure> WriteInPlace(const ResultTarget& target, std::string_view bytes);

// Replacements made durable in groups while the next results are written: the temporary files
// added while a group is synced form the next group. A group is made durable by one sync per file
// system (fdatasync for a group of one file), on a thread of its own, and only then is each file
// renamed over its target, so that a crash leaves every target either old or whole. A temporary
// file is closed once written, but for one per file system kept open for the group's sync, so that
// waiting results hold no descriptors. Temporary files are in the target's folder (see
// temporary_files.h, which removes them on the ending signals). One thread calls every member.
class ReplacementBatch {
 public:
  // synced, if given, is called on the sync thread each time a group's sync has ended, so that
  // the thread that settles can be woken to put that group in place at once.
  explicit ReplacementBatch(std::function<void()> synced = {});
  // Waits for a sync under way, then removes every temporary file not renamed into place.
  ~ReplacementBatch();
  ReplacementBatch(const ReplacementBatch&) = delete;
  ReplacementBatch& operator=(const ReplacementBatch&) = delete;

  // Writes bytes to a temporary file for a kNewFile or kRegularFile target. A new file gets mode
  // 0666 less the umask; a replaced one keeps its permission bits, and its owner and group where
  // the process may set them. On failure nothing is left behind (or the failure says what is).
  std::optional<WriteFailure> Add(const ResultTarget& target, std::string_view bytes);

  // The files added since the last group was started, and their size.
  std::size_t waitingFiles() const { return waiting_.size(); }
  std::size_t waitingBytes() const { return waitingBytes_; }
  // Whether a file is added and not yet settled.
  bool busy() const { return !waiting_.empty() || sync_.valid(); }

  enum class Wait {
    kNone,      // settle a group only if its sync has already ended
    kOneGroup,  // wait for the sync under way, if any
    kAll,       // until every file added is settled
  };
  // Renames the files of a synced group into place and starts the sync of the files waiting when
  // no sync is under way. The outcome of each replacement settled, in the order added: its
  // failure, nothing for one that replaced its target.
  std::vector<std::optional<WriteFailure>> Settle(Wait wait);

 private:
  struct Pending {
    TemporaryFile temporary;
    std::string folder;  // the target's, "" for the working folder
    std::string name;    // the target's name in it
    int fd;              // -1 once closed
    dev_t device;
  };
  using Outcomes = std::vector<std::optional<WriteFailure>>;
  // With onThisThread (nothing else to do meanwhile), or when no thread can be had, the group is
  // synced before StartSync returns.
  void StartSync(bool onThisThread);
  void PutInPlace(Outcomes& settled);
  static void Remove(Pending& file, WriteFailure& failure);
  void Discard(std::vector<Pending>& files);

  std::function<void()> synced_;
  std::vector<Pending> waiting_;
  std::size_t waitingBytes_ = 0;
  std::vector<Pending> syncing_;
  std::future<Outcomes> sync_;
  std::future<void> syncThread_;
  mode_t umask_;
};

// What tells one existing file from another, whatever name leads to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// Nothing when no file is found under path (symlinks followed).
std::optional<FileId> IdentifyFile(const std::string& path);

}  // namespace orvane

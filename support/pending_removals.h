#pragma once

#include <string>

// Files that must not outlive an interrupted run: the temporary file a result is written to, and
// the empty file that holds a new result's name until the result is put in place. They are
// removed however the process ends before they are settled: by the ending signals, and by
// EndProcess (critical errors, the end of the run).
namespace orvane {

// A name recorded for removal. Removal is done from signal handlers, so the records are never
// freed or reused: a handler never reads a name being written.
class PendingRemoval {
 public:
  PendingRemoval() = default;
  // Records path. Throws std::bad_alloc when there is no memory for the record.
  explicit PendingRemoval(const std::string& path);
  // Removes the file unless Keep was called.
  ~PendingRemoval();
  PendingRemoval(PendingRemoval&& other) noexcept;
  PendingRemoval& operator=(PendingRemoval&& other) noexcept;
  PendingRemoval(const PendingRemoval&) = delete;
  PendingRemoval& operator=(const PendingRemoval&) = delete;

  // The file stays (it was renamed into place, or it is not ours to remove).
  void Keep();
  // Removes the file now.
  void Remove();

  struct Record;

 private:
  Record* record_ = nullptr;
};

// Removes every file still recorded. Async-signal-safe.
void RemovePendingFiles();

// SIGINT, SIGTERM and SIGHUP, unless the program started with one of them ignored (as nohup
// does), remove the pending files and then end the program by the same signal, as they would
// have without the handler.
void RemovePendingFilesOnEndingSignals();

}  // namespace orvane

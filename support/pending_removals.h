#pragma once

#include <signal.h>

#include <string>

// Files that must not outlive an interrupted run: the temporary file a result is written to, and
// the empty file that holds a new result's name until the result is put in place. They are
// removed however the process ends before they are settled: by the ending signals, and by
// EndProcess (critical errors, the end of the run).
namespace orvane {

// A name recorded for removal. Removal is done from signal handlers, so a record is never freed,
// and is reused only once no handler can be reading it: a handler never reads a name being
// written.
class PendingRemoval {
 public:
  PendingRemoval() = default;
  // Records path. Throws std::bad_alloc when there is no memory for the record.
  explicit PendingRemoval(const std::string& path);
  // Records name in the folder open as folder, which must stay open until the file is settled:
  // the name is reached through it wherever the folder is moved meanwhile.
  PendingRemoval(int folder, const std::string& name);
  // Removes the file unless Keep was called.
  ~PendingRemoval();
  PendingRemoval(PendingRemoval&& other) noexcept;
  PendingRemoval& operator=(PendingRemoval&& other) noexcept;
  PendingRemoval(const PendingRemoval&) = delete;
  PendingRemoval& operator=(const PendingRemoval&) = delete;

  // The file stays (it was renamed into place, or it is not ours to remove).
  void Keep();
  // Removes the file now: 0, or the errno of a removal that failed, the file then being left
  // where it is (it is no longer recorded either way).
  int Remove();

  struct Record;

 private:
  Record* record_ = nullptr;
};

// Removes every file still recorded. Async-signal-safe.
void RemovePendingFiles();

// Every signal whose default action ends the process and that can come from outside it (INT,
// TERM, HUP, PIPE, QUIT, USR1, USR2, ALRM, VTALRM, PROF, XCPU, IO, PWR, STKFLT and the real-time
// signals). The faults (SEGV, BUS, FPE, ILL, SYS, TRAP, ABRT) are not among them: the program's
// state cannot be trusted then.
sigset_t SignalsFromOutside();

// Each signal of SignalsFromOutside, unless the program started with it ignored (as nohup does
// SIGHUP), removes the pending files and then ends the program by the same signal, as it would
// have without the handler: its parent sees that signal (a shell: status 128 + its number). Both
// programs install it first; a signal ignored afterwards (the window program's SIGPIPE and
// SIGXFSZ, support/write_signals.h) stays ignored.
void RemovePendingFilesOnSignalsFromOutside();

}  // namespace orvane

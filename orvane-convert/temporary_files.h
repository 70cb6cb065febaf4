#pragma once

#include <signal.h>

#include <string>

// The temporary files orvane-convert has made and not yet renamed into place. A signal that ends
// the program removes them first, so that an interrupted run leaves none behind.
//
// Threads: only one thread may create, forget or remove temporary files, and it must be the only
// thread on which the ending signals are not blocked (other threads are started under
// EndingSignalsHeld).
namespace orvane {

// Creates a new empty file from pattern (ending in "XXXXXX", replaced in place) and records it,
// with the ending signals blocked so that none can come between the two. Returns the descriptor
// (close-on-exec), or -1 with errno.
int CreateTemporaryFile(std::string& pattern);

// The file was renamed: its name is no longer a temporary file of ours. rename is called here,
// with the signals blocked, so that the name is never removed after it became a result. Returns
// rename's result, errno set.
int RenameTemporaryFile(const std::string& temporary, const std::string& path);

// Removes a temporary file that will not become a result.
void RemoveTemporaryFile(const std::string& temporary);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE, unless the program started with one of them ignored (as
// nohup does), remove the temporary files and then end the program by the same signal, so its
// parent sees that signal (a shell: status 128 + its number).
void RemoveTemporaryFilesOnEndingSignals();

// Holds the ending signals back on the calling thread while it lives. Threads started meanwhile
// inherit the block for good: that keeps the handler on the thread that makes the files.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace orvane

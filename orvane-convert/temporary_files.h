#pragma once

#include <signal.h>

#include <string>

#include "support/pending_removals.h"

// The temporary files orvane-convert has made and not yet renamed into place. They are pending
// removals (support/pending_removals.h): a signal that ends the program removes them first, so
// that an interrupted run leaves none behind. Each is named after its result and this program
// (".dipole.txt.orvane-convert-Ab12Cd"), so that one left by a SIGKILL or a crash can be told for
// what it is, and is reached through its folder's descriptor, so that its name never makes a path
// longer than its result's.
//
// Threads: only one thread may create, rename or remove temporary files, and it must be the only
// thread on which the signals from outside (SignalsFromOutside) are not blocked (other threads
// are started under EndingSignalsHeld).
namespace orvane {

struct TemporaryFile {
  int folder = -1;   // the folder's descriptor, held while it has temporary files of ours
  std::string name;  // the name in that folder
  PendingRemoval removal;
};

// Creates a new empty file (mode 0600) in folder ("" is the working folder), for the result
// named resultName there, and records it, with the ending signals blocked so that none can come
// between the two. Returns the descriptor (close-on-exec), or -1 with errno.
int CreateTemporaryFile(const std::string& folder, const std::string& resultName,
                        TemporaryFile& made);

// Renames the file over resultName in its folder: its name is then no longer a temporary file of
// ours, and is never removed after it became a result. Returns rename's result, errno set.
int RenameTemporaryFile(TemporaryFile& temporary, const std::string& resultName);

// Removes a temporary file that will not become a result: 0, or the errno of a removal that
// failed (a folder made read-only meanwhile), the file then being left where it is.
int RemoveTemporaryFile(TemporaryFile& temporary);

// Holds the signals from outside back on the calling thread while it lives. Threads started
// meanwhile inherit the block for good: that keeps the handler on the thread that makes the files.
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

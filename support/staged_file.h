#pragma once

#include <string>

#include "support/pending_removals.h"

// A result written without harming what its name holds until it is complete. The name is locked
// against a second writer (flock on the file under the name) from the open to the end. The bytes
// go to a temporary file beside the target, which Commit syncs and renames over the target; until
// then an existing file keeps its bytes, and a new name holds an empty file. A stop before Commit
// (Discard, the end of the process, an ending signal) removes the temporary file and the empty
// file of a new name. A symlink is followed to its final target, which is replaced; the link
// stays. A device, a FIFO or a socket is written in place.
namespace orvane {

class StagedFile {
 public:
  StagedFile() = default;
  // Discards what is not committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Opens name for writing with the given extra open flags (O_NONBLOCK for streams). 0, or
  // -errno: -EWOULDBLOCK when another writer holds the name, -EACCES when a link or file on its
  // way may not be written through in a shared folder (sticky and writable by all), -EISDIR for
  // a folder. May throw std::bad_alloc; nothing is left behind then.
  int Open(const std::string& name, int streamFlags);

  // Where the bytes are written.
  int fd() const { return written_; }

  // Puts the written file in place and closes everything. 0, or -errno of the step that failed;
  // nothing is left behind then and the target keeps its bytes.
  int Commit();

  // Closes everything; the target keeps its bytes, a new name is removed again.
  void Discard();

 private:
  void CloseAll();

  int written_ = -1;  // the temporary file, or the target written in place
  int locked_ = -1;   // the target held under the lock while a temporary file is written
  bool newName_ = false;  // the name held nothing before: an empty file was made for it
  std::string target_;
  std::string temporary_;
  PendingRemoval temporaryRemoval_;
  PendingRemoval newNameRemoval_;  // the empty file that holds a new name
};

}  // namespace orvane

#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

namespace orvane {

// The system calls of the file service, behind one seam so that tests can make a read or a write
// fail at a chosen byte, or deliver a file in small pieces. Every call returns what the system
// returned on success and the negated errno on failure; none of them retries EINTR, the file
// service does.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // A descriptor, or -errno.
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  // Bytes read (0 at the end of the file), or -errno.
  virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
  // Bytes written, or -errno.
  virtual ssize_t WriteV(int fd, const iovec* pieces, int count) = 0;
  // Waits at most timeoutMs for events (POLLIN, POLLOUT) on fd: above 0 when it is ready or in a
  // state that the next Read or WriteV reports, 0 after the timeout, or -errno.
  virtual int Poll(int fd, short events, int timeoutMs) = 0;
  // 1 when the descriptor is a folder, 0 when it is not, or -errno.
  virtual int IsFolder(int fd) = 0;
  // Whether path names an existing folder.
  virtual bool FolderExists(const char* path) = 0;
  virtual void Close(int fd) = 0;
};

// The POSIX calls themselves.
FileCalls& PosixFileCalls();

FileCalls& TheFileCalls();

// Installs other calls for the whole process (tests); nullptr restores the POSIX calls. Call it
// only while no file is open.
void SetFileCalls(FileCalls* calls);

}  // namespace orvane

#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

#include "support/posix_file.h"

namespace orvane::testing {

// The system's own file calls, for a test's fake to override the few it counts or fails.
class ForwardingFileCalls : public FileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    return PosixFileCalls().Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return PosixFileCalls().Read(fd, buffer, size);
  }
  ssize_t WriteV(int fd, const iovec* pieces, int count) override {
    return PosixFileCalls().WriteV(fd, pieces, count);
  }
  int Poll(int fd, short events, int timeoutMs) override {
    return PosixFileCalls().Poll(fd, events, timeoutMs);
  }
  int IsFolder(int fd) override { return PosixFileCalls().IsFolder(fd); }
  bool FolderExists(const char* path) override { return PosixFileCalls().FolderExists(path); }
  void Close(int fd) override { PosixFileCalls().Close(fd); }
};

}  // namespace orvane::testing

#include "support/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace orvane {
namespace {

class RealFileCalls final : public FileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    int fd = ::open(path, flags, mode);
    return fd >= 0 ? fd : -errno;
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    ssize_t count = ::read(fd, buffer, size);
    return count >= 0 ? count : -errno;
  }
  ssize_t WriteV(int fd, const iovec* pieces, int count) override {
    ssize_t written = ::writev(fd, pieces, count);
    return written >= 0 ? written : -errno;
  }
  int Poll(int fd, short events, int timeoutMs) override {
    pollfd watched{fd, events, 0};
    int ready = ::poll(&watched, 1, timeoutMs);
    return ready >= 0 ? ready : -errno;
  }
  int IsFolder(int fd) override {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return -errno;
    return S_ISDIR(status.st_mode) ? 1 : 0;
  }
  bool FolderExists(const char* path) override {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
  }
  // Linux frees the descriptor even when close reports an error, so it is never retried.
  void Close(int fd) override { ::close(fd); }
};

// Never destroyed: results still open at exit are closed through it by the file service's own
// table, which another file's static destruction may reach after this file's.
union RealCallsHolder {
  RealFileCalls calls;
  constexpr RealCallsHolder() : calls() {}
  ~RealCallsHolder() {}
};
RealCallsHolder realHolder;
RealFileCalls& realCalls = realHolder.calls;
std::atomic<FileCalls*> installedCalls{&realHolder.calls};

}  // namespace

FileCalls& PosixFileCalls() {
  return realCalls;
}

FileCalls& TheFileCalls() {
  return *installedCalls.load(std::memory_order_acquire);
}

void SetFileCalls(FileCalls* calls) {
  installedCalls.store(calls ? calls : &realCalls, std::memory_order_release);
}

}  // namespace orvane

#include "console/window/window_wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace orvane {
namespace {

// Made on first use, by whichever thread comes first, and kept for the whole process.
int WakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

void WakeWindowThread() {
  const std::uint64_t one = 1;
  // A full counter (never reached) already means "woken".
  [[maybe_unused]] const ssize_t written = write(WakeFd(), &one, sizeof one);
}

WakeReason WaitForConnectionOrWake(int connectionFd, int timeoutMs) {
  pollfd fds[2] = {{connectionFd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  if (ready == 0) return WakeReason::kTimedOut;
  if (ready < 0) return WakeReason::kWoken;
  if ((fds[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(WakeFd(), &count, sizeof count);
  }
  // Data, or a broken connection, which the next read of events reports.
  return fds[0].revents != 0 ? WakeReason::kConnection : WakeReason::kWoken;
}

}  // namespace orvane

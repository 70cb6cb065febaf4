#include "orvane-convert/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

void TakeClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number: fd itself, the lower ones being open already.
    const int taken = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (taken == fd) continue;
    if (taken >= 0) ::close(taken);
    // No null device (a bare chroot): one end of a pipe fails alike.
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(1);
    if (ends[fd == 0 ? 1 : 0] != fd) ::dup2(ends[fd == 0 ? 1 : 0], fd);
    for (int end : ends) {
      if (end != fd) ::close(end);
    }
  }
}

}  // namespace orvane

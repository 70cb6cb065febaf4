/*
 * Makes a character device node with mknod, mode 0666, and on failure prints the path and errno
 * text to standard output instead of throwing.
 */
#include "tests/harness/device_node.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace orvane::testing {

bool MakeCharacterDevice(const std::filesystem::path& path, unsigned major, unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0) return true;
  std::cout << "mknod " << path << " failed (" << std::strerror(errno) << ")\n";
  return false;
}

}  // namespace orvane::testing

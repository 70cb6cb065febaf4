#include "app/result_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

ReplaceFailure Failed(const char* step) {
  return ReplaceFailure{step, errno};
}

// The temporary file's name pattern: hidden, beside the result, named after it.
std::string TemporaryPattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

std::optional<ReplaceFailure> WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed("writing");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

}  // namespace

std::optional<ReplaceFailure> ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string temporary = TemporaryPattern(path);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Failed("creating a temporary file");

  // mkostemp creates the file for its owner alone; a result gets the mode any new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::optional<ReplaceFailure> failure;
  if (::fchmod(fd, 0666 & ~mask) != 0) failure = Failed("setting the mode");
  if (!failure) failure = WriteAll(fd, bytes);
  if (!failure && ::fdatasync(fd) != 0) failure = Failed("syncing");
  // A close that fails may have lost written bytes; it is never retried (the descriptor is gone).
  if (::close(fd) != 0 && !failure) failure = Failed("closing");
  if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) failure = Failed("renaming");
  if (failure) ::unlink(temporary.c_str());
  return failure;
}

std::optional<FileId> IdentifyFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

}  // namespace orvane

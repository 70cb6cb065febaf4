#include "orvane-convert/temporary_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string_view>

#include "support/utf8.h"

namespace orvane {
namespace {

constexpr std::string_view kMark = ".orvane-convert-";
constexpr std::size_t kRandomLetters = 6;
// Room in a file name for the leading dot, the mark and the random letters.
constexpr std::size_t kLongestStem = NAME_MAX - 1 - kMark.size() - kRandomLetters;
constexpr int kMostTries = 100;

// Changed only with the signals from outside blocked on the one thread that may handle them, so
// that a folder is never closed while a file recorded in it may still be removed.
struct HeldFolder {
  int fd;
  int files;
};
std::map<std::string, HeldFolder> folders;

// The folder's descriptor, opened for its first temporary file; -1 with errno.
int HoldFolder(const std::string& folder) {
  auto held = folders.find(folder);
  if (held == folders.end()) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    held = folders.emplace(folder, HeldFolder{fd, 0}).first;
  }
  ++held->second.files;
  return held->second.fd;
}

void LetGoOfFolder(int fd) {
  for (auto held = folders.begin(); held != folders.end(); ++held) {
    if (held->second.fd == fd && --held->second.files == 0) {
      ::close(fd);
      folders.erase(held);
      return;
    }
  }
}

std::string RandomLetters() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  std::string letters;
  for (std::size_t k = 0; k < kRandomLetters; ++k) {
    letters += kLetters[std::uniform_int_distribution<std::size_t>(0, kLetters.size() - 1)(random)];
  }
  return letters;
}

}  // namespace

int CreateTemporaryFile(const std::string& folder, const std::string& resultName,
                        TemporaryFile& made) {
  const EndingSignalsHeld held;
  const int folderFd = HoldFolder(folder);
  if (folderFd < 0) return -1;
  // Cut between characters: a file name of ours is UTF-8 whenever the result's is.
  const std::string stem =
      "." + std::string(Utf8Prefix(resultName, kLongestStem)) + std::string(kMark);
  for (int attempt = 0; attempt < kMostTries; ++attempt) {
    std::string name = stem + RandomLetters();
    const int fd =
        ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      made.removal = PendingRemoval(folderFd, name);
      made.folder = folderFd;
      made.name = std::move(name);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  LetGoOfFolder(folderFd);
  errno = error;
  return -1;
}

int RenameTemporaryFile(TemporaryFile& temporary, const std::string& resultName) {
  const EndingSignalsHeld held;
  const int renamed =
      ::renameat(temporary.folder, temporary.name.c_str(), temporary.folder, resultName.c_str());
  const int error = errno;
  if (renamed == 0) {
    temporary.removal.Keep();
    LetGoOfFolder(temporary.folder);
  }
  errno = error;
  return renamed;
}

int RemoveTemporaryFile(TemporaryFile& temporary) {
  const EndingSignalsHeld held;
  const int error = temporary.removal.Remove();
  LetGoOfFolder(temporary.folder);
  return error;
}

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = SignalsFromOutside();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace orvane

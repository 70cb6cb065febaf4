#include "orvane-convert/temporary_files.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace orvane {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Changed only with the ending signals blocked on the one thread that may handle them, so the
// handler never sees it half changed.
std::vector<std::string> temporaryFiles;

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

void Forget(const std::string& temporary) {
  temporaryFiles.erase(std::find(temporaryFiles.begin(), temporaryFiles.end(), temporary));
}

extern "C" void RemoveAndEnd(int signal) {
  const int savedErrno = errno;
  for (const std::string& temporary : temporaryFiles) ::unlink(temporary.c_str());
  // Blocked while this handler runs: delivered, with its default action, when it returns.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

int CreateTemporaryFile(std::string& pattern) {
  const EndingSignalsHeld held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) temporaryFiles.push_back(pattern);
  return fd;
}

int RenameTemporaryFile(const std::string& temporary, const std::string& path) {
  const EndingSignalsHeld held;
  const int renamed = ::rename(temporary.c_str(), path.c_str());
  const int error = errno;
  if (renamed == 0) Forget(temporary);
  errno = error;
  return renamed;
}

void RemoveTemporaryFile(const std::string& temporary) {
  const EndingSignalsHeld held;
  ::unlink(temporary.c_str());
  Forget(temporary);
}

void RemoveTemporaryFilesOnEndingSignals() {
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveAndEnd;
    // The other ending signals wait while the files are removed.
    handler.sa_mask = EndingSignals();
    ::sigaction(signal, &handler, nullptr);
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace orvane

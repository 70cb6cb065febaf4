#include "support/pending_removals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace orvane {
namespace {

enum State : int {
  kFree,  // no owner: the next removal recorded may take it
  kHeld,  // an owner's, whose file is not to be removed (its name may be being written)
  kLive,  // an owner's, whose file is removed by RemovePendingFiles
};

}  // namespace

// The folder and the name are written while the record is not live, and read (by
// RemovePendingFiles) only while it is; `next` never changes once the record is published.
struct PendingRemoval::Record {
  std::atomic<int> state{kHeld};
  Record* next = nullptr;
  int folder = AT_FDCWD;
  std::unique_ptr<char[]> name;
  std::size_t room = 0;  // the bytes name can hold
};

namespace {

constexpr int kSignalsFromOutside[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT,
                                       SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

std::atomic<PendingRemoval::Record*> records{nullptr};
// RemovePendingFiles calls under way. While there is one, a settled record is not freed: that
// call may be reading its name.
std::atomic<int> removing{0};

PendingRemoval::Record* RecordFor(int folder, const std::string& name) {
  PendingRemoval::Record* record = nullptr;
  for (auto* listed = records.load(std::memory_order_acquire); listed != nullptr;
       listed = listed->next) {
    int free = kFree;
    if (listed->state.compare_exchange_strong(free, kHeld)) {
      record = listed;
      break;
    }
  }
  std::unique_ptr<PendingRemoval::Record> made;
  if (record == nullptr) {
    made = std::make_unique<PendingRemoval::Record>();
    record = made.get();
  }
  if (record->room < name.size() + 1) {
    try {
      record->name = std::make_unique<char[]>(name.size() + 1);
    } catch (...) {
      // Never live since it was taken: no removal can be reading it.
      if (!made) record->state.store(kFree);
      throw;
    }
    record->room = name.size() + 1;
  }
  std::memcpy(record->name.get(), name.c_str(), name.size() + 1);
  record->folder = folder;
  if (made) {
    record->next = records.load(std::memory_order_relaxed);
    while (!records.compare_exchange_weak(record->next, record, std::memory_order_release,
                                          std::memory_order_relaxed)) {
    }
    made.release();
  }
  record->state.store(kLive, std::memory_order_release);
  return record;
}

// Settles the record, removing its file if it is still live and remove is set: 0, or the errno
// of a removal that failed.
int Settle(PendingRemoval::Record* record, bool remove) {
  int error = 0;
  // Whoever ends `kLive` first removes the file: this call or RemovePendingFiles.
  if (record->state.exchange(kHeld) == kLive && remove &&
      ::unlinkat(record->folder, record->name.get(), 0) != 0) {
    error = errno;
  }
  // A removal that began before the exchange above may still be reading the name: the record
  // is then never reused.
  if (removing.load() == 0) record->state.store(kFree);
  return error;
}

void RemoveAndEnd(int signal) {
  const int savedErrno = errno;
  RemovePendingFiles();
  // Blocked while this handler runs: delivered with its default action when it returns.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

PendingRemoval::PendingRemoval(const std::string& path) : record_(RecordFor(AT_FDCWD, path)) {}

PendingRemoval::PendingRemoval(int folder, const std::string& name)
    : record_(RecordFor(folder, name)) {}

PendingRemoval::~PendingRemoval() {
  Remove();
}

PendingRemoval::PendingRemoval(PendingRemoval&& other) noexcept
    : record_(std::exchange(other.record_, nullptr)) {}

PendingRemoval& PendingRemoval::operator=(PendingRemoval&& other) noexcept {
  if (this != &other) {
    Remove();
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}

void PendingRemoval::Keep() {
  if (record_ != nullptr) Settle(std::exchange(record_, nullptr), false);
}

int PendingRemoval::Remove() {
  return record_ != nullptr ? Settle(std::exchange(record_, nullptr), true) : 0;
}

void RemovePendingFiles() {
  removing.fetch_add(1);
  for (PendingRemoval::Record* record = records.load(std::memory_order_acquire); record != nullptr;
       record = record->next) {
    int live = kLive;
    if (record->state.compare_exchange_strong(live, kHeld)) {
      ::unlinkat(record->folder, record->name.get(), 0);
    }
  }
  removing.fetch_sub(1);
}

sigset_t SignalsFromOutside() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignalsFromOutside) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void RemovePendingFilesOnSignalsFromOutside() {
  const sigset_t signals = SignalsFromOutside();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&signals, signal) != 1) continue;
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveAndEnd;
    // The other signals of the set wait while the files are removed.
    handler.sa_mask = signals;
    ::sigaction(signal, &handler, nullptr);
  }
}

}  // namespace orvane

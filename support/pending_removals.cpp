#include "support/pending_removals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace orvane {

// The name is written before the record is published and never changed afterwards; `live` is
// the only field that changes.
struct PendingRemoval::Record {
  std::atomic<bool> live{true};
  Record* next = nullptr;
  std::unique_ptr<char[]> path;
};

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<PendingRemoval::Record*> records{nullptr};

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

PendingRemoval::PendingRemoval(const std::string& path) {
  auto record = std::make_unique<Record>();
  record->path = std::make_unique<char[]>(path.size() + 1);
  std::memcpy(record->path.get(), path.c_str(), path.size() + 1);
  record->next = records.load(std::memory_order_relaxed);
  while (!records.compare_exchange_weak(record->next, record.get(), std::memory_order_release,
                                        std::memory_order_relaxed)) {
  }
  record_ = record.release();
}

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
  if (record_ != nullptr) record_->live.store(false, std::memory_order_release);
  record_ = nullptr;
}

void PendingRemoval::Remove() {
  if (record_ == nullptr) return;
  // Whoever clears `live` first removes the file: this call or a signal handler.
  if (record_->live.exchange(false, std::memory_order_acq_rel)) ::unlink(record_->path.get());
  record_ = nullptr;
}

void RemovePendingFiles() {
  for (PendingRemoval::Record* record = records.load(std::memory_order_acquire); record != nullptr;
       record = record->next) {
    if (record->live.exchange(false, std::memory_order_acq_rel)) ::unlink(record->path.get());
  }
}

void RemovePendingFilesOnEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveAndEnd;
    // The other ending signals wait while the files are removed.
    handler.sa_mask = ending;
    ::sigaction(signal, &handler, nullptr);
  }
}

}  // namespace orvane

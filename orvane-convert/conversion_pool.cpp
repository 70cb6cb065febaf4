#include "orvane-convert/conversion_pool.h"

#include <memory>
#include <system_error>
#include <utility>

#include "orvane-convert/temporary_files.h"

namespace orvane {

ConversionPool::ConversionPool(const std::vector<std::string>& tables, char mark, unsigned jobs,
                               Finish finish, Gate gate)
    : tables_(tables),
      mark_(mark),
      finish_(std::move(finish)),
      gate_(std::move(gate)),
      ahead_(2 * static_cast<std::size_t>(jobs)),
      outcomes_(tables.size()) {
  // A single table is converted by Take itself: a worker would only be waited for.
  const std::size_t threads = tables.size() > 1 ? std::min<std::size_t>(jobs, tables.size()) : 0;
  // The workers make no temporary files: an ending signal must reach the thread that does.
  const EndingSignalsHeld held;
  // No worker takes a table before all are created: a table's gate may start loading a library,
  // and no thread can be created while one loads (both take the loader's lock).
  const std::lock_guard allCreated(mutex_);
  try {
    for (std::size_t k = 0; k < threads; ++k) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had (a limit on processes): the workers started do the work; with
    // none, Take converts each table itself.
  }
}

ConversionPool::~ConversionPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

ConvertedInput ConversionPool::Take(std::size_t index, const std::function<void()>& whileWaiting) {
  if (workers_.empty()) return Convert(index);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return outcomes_[index].has_value() || woken_; });
    if (outcomes_[index]) break;
    woken_ = false;
    lock.unlock();
    if (whileWaiting) whileWaiting();
    lock.lock();
  }
  ConvertedInput outcome = std::move(*outcomes_[index]);
  outcomes_[index].reset();
  taken_ = index + 1;
  lock.unlock();
  changed_.notify_all();
  return outcome;
}

void ConversionPool::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

ConvertedInput ConversionPool::Convert(std::size_t index) const {
  if (gate_ && !gate_(tables_[index])) return {};
  ConvertedInput outcome = ConvertInput(tables_[index], mark_);
  if (finish_) {
    for (ConvertedResult& result : outcome.results) finish_(result);
  }
  return outcome;
}

void ConversionPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return closing_ || nextToStart_ == tables_.size() || nextToStart_ < taken_ + ahead_;
    });
    if (closing_ || nextToStart_ == tables_.size()) return;
    const std::size_t index = nextToStart_++;
    lock.unlock();
    ConvertedInput outcome = Convert(index);
    lock.lock();
    outcomes_[index] = std::move(outcome);
    changed_.notify_all();
  }
}

}  // namespace orvane

#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orvane-convert/table_conversion.h"

namespace orvane {

// Converts tables on worker threads and hands the outcomes back in the order of the tables. The
// workers run at most a few tables ahead of the one taken last, so memory stays bounded however
// many tables there are. Single consumer: one thread calls Take.
class ConversionPool {
 public:
  // Work done on each result where its table was converted, so that it is shared by the workers.
  using Finish = std::function<void(ConvertedResult&)>;
  // Whether a table may be read now, asked before it is opened (waiting as it needs); a table
  // that may not is left unread, with an empty outcome.
  using Gate = std::function<bool(const std::string& table)>;

  ConversionPool(const std::vector<std::string>& tables, char mark, unsigned jobs,
                 Finish finish = {}, Gate gate = {});
  // Waits for the tables being converted; the rest are not started.
  ~ConversionPool();
  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  // The outcome of tables[index], waiting for it. Call with 0, 1, 2... in turn. Each time Wake
  // is called meanwhile, whileWaiting runs on the calling thread.
  ConvertedInput Take(std::size_t index, const std::function<void()>& whileWaiting = {});

  // Has a Take under way (or the next one) run its whileWaiting. Any thread may call it.
  void Wake();

 private:
  void Work();
  ConvertedInput Convert(std::size_t index) const;

  const std::vector<std::string>& tables_;
  const char mark_;
  const Finish finish_;
  const Gate gate_;
  const std::size_t ahead_;  // outcomes that may wait beyond the one taken last
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<ConvertedInput>> outcomes_;
  std::size_t nextToStart_ = 0;
  std::size_t taken_ = 0;
  bool closing_ = false;
  bool woken_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace orvane

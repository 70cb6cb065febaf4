/*
 * Runs SoundStream::Feed on its own thread whenever Wake asks, and closes the stream's output on
 * that thread when Close or the destructor asks. Requests arrive as flags under mutex_; closed_
 * with closedSignal_ reports the end.
 */
#include "console/sound/sound_worker.h"

#include <pthread.h>

namespace orvane {

SoundWorker::SoundWorker(SoundStream& stream) : stream_(stream), thread_([this] { Run(); }) {
  // Named so that a look at the process (top -H, a debugger) tells the threads apart.
  pthread_setname_np(thread_.native_handle(), "orvane-audio");
}

SoundWorker::~SoundWorker() {
  {
    std::lock_guard lock(mutex_);
    closeAsked_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

void SoundWorker::Wake() {
  if (!stream_.NeedsFeeding()) return;
  {
    std::lock_guard lock(mutex_);
    feedAsked_ = true;
  }
  asked_.notify_one();
}

bool SoundWorker::Close(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  closeAsked_ = true;
  asked_.notify_one();
  return closedSignal_.wait_for(lock, wait, [this] { return closed_; });
}

// A close request ends the loop even while a feed is pending. The lock is released around Feed and
// CloseOutput, so Wake and Close never wait on the output.
void SoundWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return feedAsked_ || closeAsked_; });
    if (closeAsked_) break;
    feedAsked_ = false;
    lock.unlock();
    stream_.Feed();
    lock.lock();
  }
  lock.unlock();
  stream_.CloseOutput();
  lock.lock();
  closed_ = true;
  closedSignal_.notify_all();
}

}  // namespace orvane

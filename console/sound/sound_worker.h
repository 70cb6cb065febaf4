#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/sound/sound_stream.h"

namespace orvane {

// Feeds a sound stream on a thread of its own. Every call on the audio output may block while the
// sound server does not answer (30 s for a frozen PulseAudio), so only this thread makes them and
// no other thread ever waits on it longer than it chooses to.
class SoundWorker {
 public:
  // Starts the thread; the stream must outlive the worker.
  explicit SoundWorker(SoundStream& stream);
  // Closes the output if Close has not, and joins the thread: waits however long that takes.
  ~SoundWorker();
  SoundWorker(const SoundWorker&) = delete;
  SoundWorker& operator=(const SoundWorker&) = delete;

  // Any thread, never waits: asks for one feeding turn. Several asks before the turn starts make
  // one turn.
  void Wake();

  // Any thread: asks the worker to close the output and end, and waits at most `wait` for it.
  // True when the output was closed in time; otherwise the close goes on in the background.
  bool Close(std::chrono::milliseconds wait);

 private:
  void Run();

  SoundStream& stream_;
  std::mutex mutex_;  // guards the three flags; never held while the stream is fed or closed
  std::condition_variable asked_;
  std::condition_variable closedSignal_;
  bool feedAsked_ = false;
  bool closeAsked_ = false;
  bool closed_ = false;
  std::thread thread_;
};

}  // namespace orvane

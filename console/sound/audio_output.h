#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orvane {

// The streaming audio output behind the sound stream: the default device with its context and
// one source with a fixed set of buffers that play in the order they were queued. Destroying it
// closes the device. The OpenAL implementation is in openal_output.cpp; tests use a fake.
//
// Every call may block for as long as the sound server takes to answer (a frozen PulseAudio
// holds a pause or a close for 30 s), so only the sound worker's thread makes them.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Fills the given buffer with one block of 16-bit stereo samples at 44,100 Hz and queues it on
  // the source.
  virtual void QueueBlock(int buffer, std::span<const std::uint8_t> block) = 0;
  // Unqueues the buffers the source has played and returns how many: always the oldest queued.
  // A lost device counts every queued buffer as played.
  virtual int UnqueuePlayed() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Play() = 0;
  // The device stops mixing, so that a sound server may suspend its output, and starts again.
  // A file output is never paused.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // True once the device has reported itself disconnected or a call on it has failed.
  virtual bool Lost() = 0;
};

enum class AudioOpenResult { kOpened, kNoDevice, kNoContext };

// Opens the default device, creates a context on it, makes it current, places the listener at
// the origin at rest and makes a source with the given number of buffers. Null, with the reason
// in `result`, when no device opens or no context can be made.
std::unique_ptr<AudioOutput> OpenAudioOutput(int buffers, AudioOpenResult& result);

}  // namespace orvane

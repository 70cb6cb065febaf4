#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orvane {

// The streaming audio output behind the sound stream: one source with a fixed set of buffers
// that play in the order they were queued. The OpenAL implementation is in openal_output.cpp;
// tests use a fake.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Fills the given buffer with one block of 16-bit stereo samples at 44,100 Hz and queues it on
  // the source.
  virtual void QueueBlock(int buffer, std::span<const std::uint8_t> block) = 0;
  // Unqueues the buffers the source has played and returns how many: always the oldest queued.
  virtual int UnqueuePlayed() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Play() = 0;
};

enum class AudioOpenResult { kOpened, kNoDevice, kNoContext };

// Opens the default device, creates a context on it, makes it current and places the listener
// at the origin at rest.
AudioOpenResult OpenAudioDevice();

// Releases the context and closes the device; nothing happens when no device is open.
void CloseAudioDevice();

// A source with the given number of buffers on the current context.
std::unique_ptr<AudioOutput> MakeOpenAlOutput(int buffers);

}  // namespace orvane

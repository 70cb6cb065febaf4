/*
 * Opens the default OpenAL device, makes a new context on it current and puts the listener at rest
 * at the origin. OpenAlOutput drives one source with a fixed set of buffers: the caller fills a
 * buffer by index with QueueBlock, counts the played ones back with UnqueuePlayed, and calls Play
 * again when IsPlaying is false. The device is a single global shared by every output made.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "console/audio_output.h"

namespace orvane {
namespace {

ALCdevice* openDevice = nullptr;

constexpr ALsizei kSampleRate = 44100;

class OpenAlOutput final : public AudioOutput {
 public:
  // Generating the source and buffers needs the current context that OpenAudioDevice sets, so
  // outputs are made after it succeeds.
  explicit OpenAlOutput(int buffers) : buffers_(static_cast<std::size_t>(buffers)) {
    alGenSources(1, &source_);
    alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  }

  void QueueBlock(int buffer, std::span<const std::uint8_t> block) override {
    const ALuint name = buffers_[static_cast<std::size_t>(buffer)];
    // The bytes are read as 16-bit stereo at 44100 Hz, 4 bytes a frame: a block of 17640 bytes
    // plays for 0.1 s.
    alBufferData(name, AL_FORMAT_STEREO16, block.data(), static_cast<ALsizei>(block.size()),
                 kSampleRate);
    alSourceQueueBuffers(source_, 1, &name);
  }

  int UnqueuePlayed() override {
    ALint played = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &played);
    if (played <= 0) {
      return 0;
    }
    // The unqueued names are dropped; only the count goes back, so the caller keeps track of which
    // buffer indices are free again.
    std::vector<ALuint> names(static_cast<std::size_t>(played));
    alSourceUnqueueBuffers(source_, played, names.data());
    return played;
  }

  bool IsPlaying() override {
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  void Play() override { alSourcePlay(source_); }

 private:
  ALuint source_ = 0;
  std::vector<ALuint> buffers_;
};

}  // namespace

AudioOpenResult OpenAudioDevice() {
  openDevice = alcOpenDevice(nullptr);
  // When context creation fails below, openDevice stays set, so CloseAudioDevice still closes the
  // device.
  if (openDevice == nullptr) {
    return AudioOpenResult::kNoDevice;
  }
  ALCcontext* context = alcCreateContext(openDevice, nullptr);
  if (context == nullptr) {
    return AudioOpenResult::kNoContext;
  }
  alcMakeContextCurrent(context);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  return AudioOpenResult::kOpened;
}

void CloseAudioDevice() {
  if (openDevice == nullptr) {
    return;
  }
  // OpenAL Soft releases the context, the source and the buffers with the device; a file
  // output gets its final header here.
  alcCloseDevice(openDevice);
  openDevice = nullptr;
}

std::unique_ptr<AudioOutput> MakeOpenAlOutput(int buffers) {
  return std::make_unique<OpenAlOutput>(buffers);
}

}  // namespace orvane

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string_view>
#include <vector>

#include "console/sound/audio_output.h"

namespace orvane {
namespace {

constexpr ALsizei kSampleRate = 44100;

class OpenAlOutput final : public AudioOutput {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context, int buffers)
      : device_(device), context_(context), buffers_(static_cast<std::size_t>(buffers)) {
    alGenSources(1, &source_);
    alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    // OpenAL Soft's WAV file output, paused and resumed, writes on over its header (from byte 8):
    // the file, which the tests read their beeps from, would no longer be a WAV file. A file has
    // no sound card to let rest, so that output is never paused.
    // Asked of an open device, ALC_DEVICE_SPECIFIER gives the library's name, this one the device's.
    const ALCchar* name = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
    const bool fileOutput = name != nullptr && std::string_view(name) == "Wave File Writer";
    if (!fileOutput && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
      pause_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
          alcGetProcAddress(device_, "alcDevicePauseSOFT"));
      resume_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
          alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    }
    canReportDisconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
  }

  ~OpenAlOutput() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    // A file output gets its final header here.
    alcCloseDevice(device_);
  }

  void QueueBlock(int buffer, std::span<const std::uint8_t> block) override {
    const ALuint name = buffers_[static_cast<std::size_t>(buffer)];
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

  void Pause() override {
    if (pause_ != nullptr) pause_(device_);
  }

  void Resume() override {
    if (resume_ != nullptr) resume_(device_);
  }

  bool Lost() override {
    // Reading an error also clears it, so a failure is remembered.
    failed_ = failed_ || alGetError() != AL_NO_ERROR || alcGetError(device_) != ALC_NO_ERROR;
    if (failed_) return true;
    if (!canReportDisconnect_) return false;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected == ALC_FALSE;
  }

 private:
  ALCdevice* device_;
  ALCcontext* context_;
  ALuint source_ = 0;
  std::vector<ALuint> buffers_;
  LPALCDEVICEPAUSESOFT pause_ = nullptr;
  LPALCDEVICERESUMESOFT resume_ = nullptr;
  bool canReportDisconnect_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(int buffers, AudioOpenResult& result) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    result = AudioOpenResult::kNoDevice;
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    alcCloseDevice(device);
    result = AudioOpenResult::kNoContext;
    return nullptr;
  }
  alcMakeContextCurrent(context);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  result = AudioOpenResult::kOpened;
  return std::make_unique<OpenAlOutput>(device, context, buffers);
}

}  // namespace orvane

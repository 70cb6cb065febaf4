#include "console/sound/sound.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console/sound/audio_output.h"
#include "console/run_end.h"
#include "console/sound/sound_stream.h"
#include "console/sound/sound_worker.h"
#include "console/sound/tone_generator.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

constexpr double kBeepFrequency = 783.99;
constexpr double kBeepSeconds = 0.2;
constexpr double kBeepVolume = 1.0;
constexpr int kSampleRate = 44100;
constexpr double kBeepWaitSeconds = 0.25;
constexpr std::chrono::milliseconds kCloseWait{500};

// Made once by the start-up; they live until the process ends. Without a start-up (in-process
// tests of the driver) a beep is only its wait.
std::atomic<SoundStream*> theStream{nullptr};
std::atomic<SoundWorker*> theWorker{nullptr};

void StartStream(std::unique_ptr<AudioOutput> output, SoundStream::Reopener reopen) {
  auto* stream = new SoundStream(std::move(output), std::move(reopen));
  theWorker.store(new SoundWorker(*stream), std::memory_order_release);
  theStream.store(stream, std::memory_order_release);
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// OpenAL Soft and ALSA report every backend they try on stderr: nine lines on a machine without
// a sound card, besides our own reason, and one for every beep after a sound server went away.
// They are kept quiet unless the user asked OpenAL Soft for its log with ALSOFT_LOGLEVEL.
void QuietenAudioLibraries() {
  if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // The same libasound instance OpenAL Soft loads later; it stays loaded for the whole run.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(IgnoreAlsaError);
    }
  }
}

std::unique_ptr<AudioOutput> ReopenOutput() {
  AudioOpenResult ignored;
  return OpenAudioOutput(SoundStream::kBuffers, ignored);
}

}  // namespace

void StartAudio() {
  QuietenAudioLibraries();
  AudioOpenResult result = AudioOpenResult::kNoDevice;
  std::unique_ptr<AudioOutput> output = OpenAudioOutput(SoundStream::kBuffers, result);
  switch (result) {
    case AudioOpenResult::kOpened:
      break;
    case AudioOpenResult::kNoDevice:
      std::fputs("orvane: no audio output device could be opened\n", stderr);
      EndProcess(111);
    case AudioOpenResult::kNoContext:
      std::fputs("orvane: no audio context could be created on the audio device\n", stderr);
      EndProcess(222);
  }
  StartStream(std::move(output), ReopenOutput);
}

void StartAudioOn(std::unique_ptr<AudioOutput> output) { StartStream(std::move(output), {}); }

void FeedAudio() {
  if (SoundWorker* worker = theWorker.load(std::memory_order_acquire)) worker->Wake();
}

void CloseAudio() {
  SoundWorker* worker = theWorker.load(std::memory_order_acquire);
  if (worker != nullptr && !worker->Close(kCloseWait)) {
    std::fputs("orvane: the audio output did not close within half a second; ending without it\n",
               stderr);
  }
}

void Beep() {
  const std::vector<StereoFrame> tone =
      MakeTone(kBeepFrequency, kBeepSeconds, kBeepVolume, kSampleRate);
  if (SoundStream* stream = theStream.load(std::memory_order_acquire)) stream->AddFrames(tone);
  Delay(kBeepWaitSeconds);
}

}  // namespace orvane

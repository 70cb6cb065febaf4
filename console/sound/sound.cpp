#include "console/sound/sound.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "console/sound/audio_output.h"
#include "console/run_end.h"
#include "console/sound/sound_stream.h"
#include "console/sound/sound_worker.h"
#include "console/sound/tone_generator.h"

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

// The device is opened on a thread of its own: OpenAL Soft waits 30 s for each of its backends
// whose sound server does not answer (a frozen PulseAudio), and the start-up gives up earlier.
// A thread left waiting keeps the state alive and closes what it opens late; the run ends anyway.
struct PendingOpen {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  AudioOpenResult result = AudioOpenResult::kNoDevice;
  std::unique_ptr<AudioOutput> output;
};

std::unique_ptr<AudioOutput> OpenWithin(std::chrono::seconds wait, AudioOpenResult& result,
                                        bool& timedOut) {
  auto pending = std::make_shared<PendingOpen>();
  std::thread([pending] {
    AudioOpenResult opened = AudioOpenResult::kNoDevice;
    std::unique_ptr<AudioOutput> output = OpenAudioOutput(SoundStream::kBuffers, opened);
    std::lock_guard lock(pending->mutex);
    pending->result = opened;
    pending->output = std::move(output);
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock lock(pending->mutex);
  timedOut = !pending->done.wait_for(lock, wait, [&pending] { return pending->finished; });
  result = timedOut ? AudioOpenResult::kNoDevice : pending->result;
  return timedOut ? nullptr : std::move(pending->output);
}

std::unique_ptr<AudioOutput> ReopenOutput() {
  AudioOpenResult ignored;
  return OpenAudioOutput(SoundStream::kBuffers, ignored);
}

}  // namespace

AudioOpenResult StartAudio() {
  QuietenAudioLibraries();
  AudioOpenResult result = AudioOpenResult::kNoDevice;
  bool timedOut = false;
  std::unique_ptr<AudioOutput> output =
      OpenWithin(std::chrono::seconds(kAudioOpenWaitSeconds), result, timedOut);
  switch (result) {
    case AudioOpenResult::kOpened:
      StartStream(std::move(output), ReopenOutput);
      break;
    case AudioOpenResult::kNoDevice:
      if (timedOut) {
        std::fprintf(stderr, "orvane: no audio output device answered within %d seconds\n",
                     kAudioOpenWaitSeconds);
      } else {
        std::fputs("orvane: no audio output device could be opened\n", stderr);
      }
      break;
    case AudioOpenResult::kNoContext:
      std::fputs("orvane: no audio context could be created on the audio device\n", stderr);
      break;
  }
  return result;
}

std::string AudioFailureMessage(AudioOpenResult result) {
  const std::string reason = result == AudioOpenResult::kNoContext
                                 ? "No audio context could be created on the audio device."
                                 : "No audio output device could be opened (or none answered).";
  return reason +
         "\n\nOrvane beeps before every notice and needs an audio output to start.\n"
         "On a machine without a sound card, let OpenAL Soft use its null output:\n\n"
         "  printf '[general]\\ndrivers=null\\n' > /tmp/orvane-null.conf\n"
         "  ALSOFT_CONF=/tmp/orvane-null.conf orvane\n\n"
         "(README: \"Running without a sound card\").";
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

/*
 * Plays the alert tone and opens, feeds and closes the audio device around it. The sound stream is
 * created lazily on the first Beep by the driver thread and published with a release store.
 * FeedAudio, run by the service loop, loads it with acquire, so Feed is only called on a fully
 * built stream.
 */
#include "console/sound.h"

#include <atomic>
#include <cstdio>

#include "console/audio_output.h"
#include "console/run_end.h"
#include "console/sound_stream.h"
#include "console/tone_generator.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

constexpr double kBeepFrequency = 783.99;
constexpr double kBeepSeconds = 0.2;
constexpr double kBeepVolume = 1.0;
constexpr int kSampleRate = 44100;
constexpr double kBeepWaitSeconds = 0.25;

// Made by the driver on the first tone and read by the service loop; it lives until the
// process ends.
std::atomic<SoundStream*> theStream{nullptr};

}  // namespace

void StartAudio() {
  switch (OpenAudioDevice()) {
    case AudioOpenResult::kOpened:
      return;
    case AudioOpenResult::kNoDevice:
      std::fputs("orvane: no audio output device could be opened\n", stderr);
      EndProcess(111);
    case AudioOpenResult::kNoContext:
      std::fputs("orvane: no audio context could be created on the audio device\n", stderr);
      EndProcess(222);
  }
}

void FeedAudio() {
  if (SoundStream* stream = theStream.load(std::memory_order_acquire)) {
    stream->Feed();
  }
}

void CloseAudio() {
  CloseAudioDevice();
}

void Beep() {
  const std::vector<StereoFrame> tone =
      MakeTone(kBeepFrequency, kBeepSeconds, kBeepVolume, kSampleRate);
  // Only the driver thread stores theStream, so its own relaxed load always sees its earlier
  // store.
  SoundStream* stream = theStream.load(std::memory_order_relaxed);
  if (stream == nullptr) {
    stream = new SoundStream(MakeOpenAlOutput(SoundStream::kBuffers));
    theStream.store(stream, std::memory_order_release);
  }
  stream->AddFrames(tone);
  // Waiting 0.25 s, longer than the 0.2 s tone, keeps the next beep from being queued while this
  // one still plays.
  Delay(kBeepWaitSeconds);
}

}  // namespace orvane

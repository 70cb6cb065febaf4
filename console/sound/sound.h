#pragma once

#include <memory>

#include "console/sound/audio_output.h"

namespace orvane {

// Opens the default audio device and a context on it and makes it current, and starts the
// thread that feeds it. Without a device the process ends with status 111, without a context
// with status 222, each after a one-line reason on stderr. Called first by the console start-up,
// on the process's first thread, before any other thread exists.
void StartAudio();

// Starts the sound on the given output instead of the default device, and never opens another:
// for in-process tests that play without a sound card. Once per process, before the first Beep.
void StartAudioOn(std::unique_ptr<AudioOutput> output);

// Asks the audio thread to send finished sound blocks to the output; called by every service
// loop cycle. Never waits on the audio output.
void FeedAudio();

// Closes the audio device; called by the shutdown on the service loop. Waits at most half a
// second, so a sound server that does not answer cannot hold up the end of the run.
void CloseAudio();

// The alert tone (783.99 Hz, about 0.2 s) on the driver thread: queues the tone for the audio
// thread and returns after Delay(0.25), so beeps in a row never overlap. Before any start-up
// there is no tone, only the wait.
void Beep();

}  // namespace orvane

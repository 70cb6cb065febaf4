#pragma once

#include <memory>
#include <string>

#include "console/sound/audio_output.h"

namespace orvane {

// Opens the default audio device and a context on it and makes it current, and starts the
// thread that feeds it. Waits at most kAudioOpenWait for a sound server that does not answer,
// which counts as no device. Without a device or a context, says why in a line on stderr and
// returns the reason; the caller ends the run (status 111 or 222). Called first by the console
// start-up, on the process's first thread.
inline constexpr int kAudioOpenWaitSeconds = 4;
AudioOpenResult StartAudio();

// What a user is told in a message box when StartAudio failed for the reason given.
std::string AudioFailureMessage(AudioOpenResult result);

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

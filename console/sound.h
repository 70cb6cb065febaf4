#pragma once

namespace orvane {

// Opens the default audio device and a context on it and makes it current. Without a device the
// process ends with status 111, without a context with status 222, each after a one-line reason
// on stderr. Called first by the console start-up, on the process's first thread.
void StartAudio();

// Sends finished sound blocks to the audio output; called by every service loop cycle.
void FeedAudio();

// Closes the audio device; called by the shutdown on the service loop.
void CloseAudio();

// The alert tone (783.99 Hz, about 0.2 s) on the driver thread: queues the tone for the service
// loop and returns after Delay(0.25), so beeps in a row never overlap.
void Beep();

}  // namespace orvane

#include "console/console_app.h"

#include <pthread.h>
#include <stdlib.h>

#include <cstdint>
#include <thread>

#include "console/console_threads.h"
#include "console/window/renderer.h"
#include "console/sound/sound.h"
#include "console/screen/text_screen.h"
#include "console/window/window.h"
#include "console/window/window_wake.h"
#include "support/file_service.h"
#include "support/process_exit.h"
#include "support/write_signals.h"

namespace orvane {
namespace {

// Named so that a look at the process (top -H, a debugger) tells the threads apart.
void StartNamed(std::thread thread, const char* name) {
  pthread_setname_np(thread.native_handle(), name);
  thread.detach();
}

}  // namespace

void RunConsole(int argc, char** argv, DriverEntry driver) {
  // Before the audio library starts its own threads.
  IgnoreWriteSignals();
  // Mesa's software rasterizer (llvmpipe: Xvfb, or a machine without a GPU driver) wakes a pool
  // of threads for every draw. For the row of a blinking cursor that cost more than the drawing:
  // a quarter of a percent of a core at the input prompt. The window thread draws by itself,
  // unless the user has chosen a number of threads. Set while no other thread can read it.
  ::setenv("LP_NUM_THREADS", "0", 0);
  if (const AudioOpenResult audio = StartAudio(); audio != AudioOpenResult::kOpened) {
    EndWithBox(argc, argv, "Orvane", AudioFailureMessage(audio),
               audio == AudioOpenResult::kNoContext ? 222 : 111);
  }
  // Lives for the whole process: the threads below are never joined.
  static Renderer renderer(TheTextScreen());
  InstallWindowDialogBox();

  StartNamed(std::thread(RunDriverThread, driver), "orvane-driver");
  StartNamed(std::thread(RunTimerThread), "orvane-timer");
  // The window thread sleeps until it has something to show.
  const auto renderAndWakeWindow = [] {
    const std::uint64_t published = renderer.PublishedFrames();
    renderer.RenderScreen();
    if (renderer.PublishedFrames() != published) WakeWindowThread();
  };
  StartNamed(std::thread(RunServiceLoop, ServiceWork{
                                             .feedAudio = FeedAudio,
                                             .renderScreen = renderAndWakeWindow,
                                             .closeFiles = CloseAllFiles,
                                             .closeAudio = CloseAudio,
                                             .endProcess = EndProcess,
                                         }),
             "orvane-service");

  RunWindow(argc, argv, renderer);
}

}  // namespace orvane

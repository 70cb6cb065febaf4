#include "console/console_app.h"

#include <thread>

#include "console/console_threads.h"
#include "console/renderer.h"
#include "console/sound.h"
#include "console/text_screen.h"
#include "console/window.h"
#include "support/file_service.h"
#include "support/process_exit.h"

namespace orvane {

void RunConsole(int argc, char** argv, DriverEntry driver) {
  StartAudio();
  // Lives for the whole process: the threads below are never joined.
  static Renderer renderer(TheTextScreen());

  std::thread(RunDriverThread, driver).detach();
  std::thread(RunTimerThread).detach();
  std::thread(RunServiceLoop, ServiceWork{
                                  .feedAudio = FeedAudio,
                                  .renderScreen = [] { renderer.RenderScreen(); },
                                  .closeFiles = CloseAllFiles,
                                  .closeAudio = CloseAudio,
                                  .endProcess = EndProcess,
                              })
      .detach();

  RunWindow(argc, argv, renderer);
}

}  // namespace orvane

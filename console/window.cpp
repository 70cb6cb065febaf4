#include "console/window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "console/dialog_window.h"
#include "console/gl_image.h"
#include "console/glut_keys.h"
#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/run_end.h"
#include "console/wm_hints.h"
#include "console/x_event_filter.h"
#include "support/clock.h"
#include "support/message_box.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

constexpr int kFirstRedrawMs = 8;
constexpr int kRedrawSleepMs = 4;
constexpr int kRedrawPeriodMs = std::max(1, 1000 / 60 - kRedrawSleepMs);
// A turn of the event loop every 8 ms: keys wait at most that long (half a frame at 60 Hz), and
// an idle window wakes less than 200 times a second (each wake-up costs, not the work).
constexpr int kLoopSleepMs = 8;
constexpr int kDisplayModeCount = 5;

// Alt+Enter steps through these in order and back to the window.
enum DisplayMode {
  kWindowed = 0,
  kStretched,
  kStretchedSmooth,
  kKeepAspect,
  kKeepAspectSmooth,
};

// Window thread only (the X event filter runs there too).
struct WindowState {
  Renderer* renderer = nullptr;
  int window = 0;
  // The client area as the last resize reported it (asking the windowing library costs a round
  // trip to the X server).
  int width = kFrameWidth;
  int height = kFrameHeight;
  int mode = kWindowed;
  bool redrawNeeded = true;
  std::uint64_t publishedAtLastPresent = 0;  // the renderer's count when PresentFrame last ran
  std::optional<std::uint64_t> drawnSequence;
  std::optional<int> drawnSlot;
  GlImage image;
};

WindowState state;

// Alt+Enter arrives through KeyDown; the step is made at the next redraw.
std::atomic<int> pendingModeSteps{0};

// SetWindowTitle runs on the driver thread; the title is set on the window thread.
std::mutex titleMutex;
std::string pendingTitle;
bool titlePending = false;

void ApplyTitleLater(const char* title) {
  std::lock_guard lock(titleMutex);
  pendingTitle = title;
  titlePending = true;
}

void ApplyPendingTitle() {
  std::string title;
  {
    std::lock_guard lock(titleMutex);
    if (!titlePending) return;
    title.swap(pendingTitle);
    titlePending = false;
  }
  glutSetWindow(state.window);
  glutSetWindowTitle(title.c_str());
}

void ApplyModeSteps() {
  const int steps = pendingModeSteps.exchange(0, std::memory_order_relaxed);
  if (steps == 0) return;
  const bool wasWindowed = state.mode == kWindowed;
  state.mode = (state.mode + steps) % kDisplayModeCount;
  if (state.mode == kWindowed && !wasWindowed) {
    glutLeaveFullScreen();
    FixConsoleSize(kFrameWidth, kFrameHeight);
    glutReshapeWindow(kFrameWidth, kFrameHeight);
  } else if (state.mode != kWindowed && wasWindowed) {
    FreeConsoleSize();
    glutFullScreen();
  }
  state.redrawNeeded = true;
}

void DrawImage(int width, int height, int imageWidth, int imageHeight) {
  ClearToBlack(width, height);
  const bool smooth = state.mode == kStretchedSmooth || state.mode == kKeepAspectSmooth;
  switch (state.mode) {
    case kWindowed:
      state.image.Draw(0, height - imageHeight, imageWidth, imageHeight, false);
      break;
    case kStretched:
    case kStretchedSmooth:
      state.image.Draw(0, 0, width, height, smooth);
      break;
    default: {
      // The largest rectangle of the frame's proportions, black bars around it.
      const int drawWidth = std::min(width, height * imageWidth / imageHeight);
      const int drawHeight = drawWidth * imageHeight / imageWidth;
      state.image.Draw((width - drawWidth) / 2, (height - drawHeight) / 2, drawWidth, drawHeight,
                       smooth);
      break;
    }
  }
}

void PresentFrame() {
  state.publishedAtLastPresent = state.renderer->PublishedFrames();
  ApplyModeSteps();
  const int width = state.width;
  const int height = state.height;
  if (state.mode == kWindowed && (width != kFrameWidth || height != kFrameHeight)) {
    DropConsoleMaximize();
    glutReshapeWindow(kFrameWidth, kFrameHeight);
    state.redrawNeeded = true;
  }

  const std::optional<Frame> frame = state.renderer->TakeFrameToShow();
  if (!frame) {
    // Black until the first frame is ready.
    if (state.redrawNeeded) {
      ClearToBlack(width, height);
      glutSwapBuffers();
      state.redrawNeeded = false;
    }
    return;
  }
  const bool newFrame = frame->sequence != state.drawnSequence || frame->slot != state.drawnSlot;
  if (!newFrame && !state.redrawNeeded) return;
  if (newFrame) state.image.Upload(frame->pixels, frame->width, frame->height);
  DrawImage(width, height, frame->width, frame->height);
  glutSwapBuffers();
  state.drawnSequence = frame->sequence;
  state.drawnSlot = frame->slot;
  state.redrawNeeded = false;
}

void OnReshape(int width, int height) {
  state.width = width;
  state.height = height;
  state.redrawNeeded = true;
}

// A redraw is asked for only when there is something to show: a newer frame, a display-mode
// step, a resize or an uncovered window. An idle window then costs no redraws at all.
void RedrawTick(int) {
  if (state.redrawNeeded || pendingModeSteps.load(std::memory_order_relaxed) != 0 ||
      state.renderer->PublishedFrames() != state.publishedAtLastPresent) {
    glutPostWindowRedisplay(state.window);
  }
  TheClock().SleepMs(kRedrawSleepMs);
  glutTimerFunc(kRedrawPeriodMs, RedrawTick, 0);
}

KeyCode CharacterKey(unsigned char character) {
  const int modifiers = glutGetModifiers();
  return KeyCodeFromGlutCharacter(character, (modifiers & GLUT_ACTIVE_CTRL) != 0,
                                  (modifiers & GLUT_ACTIVE_SHIFT) != 0);
}

void OnKeyDown(unsigned char character, int, int) { KeyDown(CharacterKey(character)); }
void OnKeyUp(unsigned char character, int, int) { KeyUp(CharacterKey(character)); }

void OnSpecialDown(int key, int, int) {
  if (const auto code = KeyCodeFromGlutSpecial(key)) KeyDown(*code);
}
void OnSpecialUp(int key, int, int) {
  if (const auto code = KeyCodeFromGlutSpecial(key)) KeyUp(*code);
}

// The windowing library's fatal errors (no display to open, for one) end the process at once
// with status 1, without the exit handlers: the other threads are still running.
[[noreturn]] void WindowingFailed(const char* format, va_list arguments) {
  std::fputs("orvane: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  EndProcess(1);
}

void PumpOnce() {
  glutMainLoopEvent();
  ApplyPendingTitle();
  ServeDialogs();
}

}  // namespace

void InstallWindowDialogBox() {
  InstallDialogBox([] {
    PumpOnce();
    TheClock().SleepMs(kLoopSleepMs);
  });
}

void RunWindow(int argc, char** argv, Renderer& renderer) {
  state.renderer = &renderer;
  glutInitErrorFunc(WindowingFailed);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(kFrameWidth, kFrameHeight);
  if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
    std::fprintf(stderr, "orvane: the display offers no double-buffered RGBA mode with depth\n");
    EndProcess(1);
  }

  // Installed before the title is read, so a title set in between is applied by the loop.
  SetWindowTitleApplier(ApplyTitleLater);
  const std::string title = WindowTitle();
  ExpectConsoleWindow(kFrameWidth, kFrameHeight);
  state.window = glutCreateWindow(title.empty() ? "Untitled" : title.c_str());
  InstallXEventFilter([] { state.redrawNeeded = true; });
  glutDisplayFunc(PresentFrame);
  glutReshapeFunc(OnReshape);
  glutKeyboardFunc(OnKeyDown);
  glutKeyboardUpFunc(OnKeyUp);
  glutSpecialFunc(OnSpecialDown);
  glutSpecialUpFunc(OnSpecialUp);
  SetDisplayModeStepper([] { pendingModeSteps.fetch_add(1, std::memory_order_relaxed); });
  const GLenum loaded = glewInit();
  if (loaded != GLEW_OK) {
    ShowMessageBox("Alert", reinterpret_cast<const char*>(glewGetErrorString(loaded)),
                   BoxButtons::kOk);
  }

  glutTimerFunc(kFirstRedrawMs, RedrawTick, 0);
  for (;;) {
    PumpOnce();
    TheClock().SleepMs(kLoopSleepMs);
  }
}

}  // namespace orvane

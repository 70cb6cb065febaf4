#include "console/window/window.h"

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

#include "console/window/back_buffer_copy.h"
#include "console/window/dialog_window.h"
#include "console/window/frame_mirror.h"
#include "console/window/gl_image.h"
#include "console/input/keyboard.h"
#include "console/window/renderer.h"
#include "console/run_end.h"
#include "console/window/window_wake.h"
#include "console/window/wm_hints.h"
#include "console/window/x_event_filter.h"
#include "console/window/x_wait.h"
#include "support/message_box.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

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
  FrameMirror uploaded;  // what the texture holds, so a new frame sends only its changed rows
  BackBufferCopy backCopy;
  bool backHoldsDrawn = false;  // the back buffer still holds the frame drawn last, unscaled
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
  WakeWindowThread();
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
  const int width = state.width;
  const int height = state.height;

  const std::optional<Frame> frame = state.renderer->TakeFrameToShow();
  if (!frame) {
    // Black until the first frame is ready.
    if (state.redrawNeeded) {
      ClearToBlack(width, height);
      glutSwapBuffers();
      state.backHoldsDrawn = false;
      state.redrawNeeded = false;
    }
    return;
  }
  const bool newFrame = frame->sequence != state.drawnSequence || frame->slot != state.drawnSlot;
  if (!newFrame && !state.redrawNeeded) return;
  RowBand band{0, frame->height};
  if (newFrame) {
    band = state.uploaded.Update(frame->pixels, frame->width, frame->height);
    state.image.UploadRows(frame->pixels, frame->width, frame->height, band.first, band.count);
  }
  const bool unscaled =
      state.mode == kWindowed && width == frame->width && height == frame->height;
  if (unscaled && state.backHoldsDrawn && !state.redrawNeeded) {
    // Only the changed rows are drawn and copied to the window (a cursor blink is one row).
    if (band.count > 0) {
      const int bottom = height - band.first - band.count;
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, bottom, width, band.count);
      DrawImage(width, height, frame->width, frame->height);
      glDisable(GL_SCISSOR_TEST);
      state.backCopy.Show(0, bottom, width, band.count);
    }
  } else {
    DrawImage(width, height, frame->width, frame->height);
    if (unscaled && state.backCopy.Available()) {
      state.backCopy.Show(0, 0, width, height);
      state.backHoldsDrawn = true;
    } else {
      glutSwapBuffers();
      state.backHoldsDrawn = false;
    }
  }
  state.drawnSequence = frame->sequence;
  state.drawnSlot = frame->slot;
  state.redrawNeeded = false;
}

// The window always shows the frame unscaled: a border dragged to another size snaps back.
void OnReshape(int width, int height) {
  state.width = width;
  state.height = height;
  state.redrawNeeded = true;
  if (state.mode == kWindowed && (width != kFrameWidth || height != kFrameHeight)) {
    DropConsoleMaximize();
    glutReshapeWindow(kFrameWidth, kFrameHeight);
  }
}

// Status 1 unless a run that could not start is showing why (EndWithBox).
int windowingFailureStatus = 1;

// The windowing library's fatal errors (no display to open, for one) end the process at once,
// without the exit handlers: the other threads are still running.
[[noreturn]] void WindowingFailed(const char* format, va_list arguments) {
  std::fputs("orvane: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  EndProcess(windowingFailureStatus);
}

// One turn of the window thread. The first pass reads the X events and the console's keys go to
// the keyboard; the title and message boxes are served and a display-mode step is made; the
// second pass carries out what those asked the windowing library for (it defers window changes
// to its next pass) and draws a newer frame. Then the thread sleeps until X has an event or
// another thread wakes it (a new frame, a title, a message box), so an idle window costs no
// wake-ups. A callback of the second pass that leaves work for the first wakes the thread itself.
void Turn() {
  glutMainLoopEvent();
  DeliverConsoleKeys();
  ApplyPendingTitle();
  ServeDialogs();
  if (state.window != 0) {
    // The windowing library sends the full-screen request for its current window, not for the
    // one asked: after a dialog was closed there is none, unless the console is made current.
    glutSetWindow(state.window);
    ApplyModeSteps();
    if (state.redrawNeeded || state.renderer->PublishedFrames() != state.publishedAtLastPresent) {
      glutPostWindowRedisplay(state.window);
    }
  }
  glutMainLoopEvent();
  // Keys the second pass read would otherwise wait for the next event; any the wait reads itself
  // stay in Xlib's queue and end the wait.
  DeliverConsoleKeys();
  WaitForXEventOrWake();
}

}  // namespace

void InstallWindowDialogBox() { InstallDialogBox(Turn); }

void EndWithBox(int argc, char** argv, const std::string& caption, const std::string& text,
                int status) {
  windowingFailureStatus = status;
  glutInitErrorFunc(WindowingFailed);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  // The window loop turns without a console (there is none) until the box is answered.
  InstallWindowDialogBox();
  ShowMessageBox(caption, text, BoxButtons::kOk);
  EndProcess(status);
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
  // Created at (0, 0), not the library's (-1, -1), which some managers (Weston's) take as a
  // place asked for; the size hints ask for no position, so the manager places the window.
  glutInitWindowPosition(0, 0);
  ExpectConsoleWindow(kFrameWidth, kFrameHeight);
  state.window = glutCreateWindow(title.empty() ? "Untitled" : title.c_str());
  InstallXEventFilter([] { state.redrawNeeded = true; });
  state.backCopy.Find();
  glutDisplayFunc(PresentFrame);
  glutReshapeFunc(OnReshape);
  SetDisplayModeStepper([] {
    pendingModeSteps.fetch_add(1, std::memory_order_relaxed);
    WakeWindowThread();
  });
  const GLenum loaded = glewInit();
  if (loaded != GLEW_OK) {
    ShowMessageBox("Alert", reinterpret_cast<const char*>(glewGetErrorString(loaded)),
                   BoxButtons::kOk);
  }

  for (;;) Turn();
}

}  // namespace orvane

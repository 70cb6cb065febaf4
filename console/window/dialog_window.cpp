#include "console/window/dialog_window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <optional>
#include <thread>
#include <utility>

#include "console/screen/dialog_box.h"
#include "console/window/gl_image.h"
#include "console/window/wm_hints.h"
#include "console/window/window_wake.h"
#include "support/run_flags.h"

namespace orvane {
namespace {

struct OpenDialog {
  int window = 0;
  unsigned long xWindow = 0;
  BoxButtons buttons = BoxButtons::kOk;
  DialogLayout layout;
  GlImage image;
  bool uploaded = false;
};

// Window thread only, except the broker, which is the hand-over, and windowThread and
// pumpOnce, which are written before the handler is installed and never changed.
DialogBroker broker;
std::thread::id windowThread;
std::function<void()> pumpOnce;
std::optional<OpenDialog> openDialog;
std::optional<unsigned long> dismissedWindow;
bool consoleFocused = false;

void CloseDialog(BoxAnswer answer) {
  const int window = openDialog->window;
  openDialog.reset();
  glutDestroyWindow(window);
  broker.AnswerOpen(answer);
  // The window thread may itself be waiting for this answer.
  WakeWindowThread();
}

BoxAnswer EscapeAnswer(BoxButtons buttons) {
  return buttons == BoxButtons::kYesNo ? BoxAnswer::kNo : BoxAnswer::kOk;
}

void DrawDialog() {
  if (!openDialog) return;
  OpenDialog& dialog = *openDialog;
  if (!dialog.uploaded) {
    dialog.image.Upload(dialog.layout.pixels.data(), dialog.layout.Width(),
                        dialog.layout.Height());
    dialog.uploaded = true;
  }
  const int width = glutGet(GLUT_WINDOW_WIDTH);
  const int height = glutGet(GLUT_WINDOW_HEIGHT);
  ClearToBlack(width, height);
  // Pixel for pixel from the top left corner.
  dialog.image.Draw(0, height - dialog.layout.Height(), dialog.layout.Width(),
                    dialog.layout.Height(), false);
  glutSwapBuffers();
}

void DialogKey(unsigned char key, int, int) {
  // Alt+Enter switches the console's display mode; in the dialog it answers nothing.
  if (!openDialog || (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0) return;
  if (const auto answer = AnswerForKey(key, openDialog->buttons)) CloseDialog(*answer);
}

void DialogMouse(int button, int state, int x, int y) {
  if (!openDialog || button != GLUT_LEFT_BUTTON || state != GLUT_UP) return;
  if (const auto answer = AnswerForClick(openDialog->layout, x, y)) CloseDialog(*answer);
}

BoxAnswer AskWithDialog(const std::string& caption, const std::string& text,
                        BoxButtons buttons) {
  const auto ticket = broker.Submit({caption, text, buttons});
  WakeWindowThread();
  if (std::this_thread::get_id() != windowThread) return broker.Wait(ticket);
  for (;;) {
    if (const auto answer = broker.Answered(ticket)) return *answer;
    pumpOnce();
  }
}

}  // namespace

void InstallDialogBox(std::function<void()> pump) {
  windowThread = std::this_thread::get_id();
  pumpOnce = std::move(pump);
  SetMessageBoxHandler(AskWithDialog);
}

void ServeDialogs() {
  if (TheRunFlags().closeRequest.load(std::memory_order_acquire)) {
    // The close button ends the run, a box up or not: every box is answered as Escape answers
    // it, so the thread waiting in it goes on to the run's end.
    if (openDialog) CloseDialog(EscapeAnswer(openDialog->buttons));
    while (const auto request = broker.OpenNext()) broker.AnswerOpen(EscapeAnswer(request->buttons));
    return;
  }
  if (openDialog && dismissedWindow == openDialog->xWindow) {
    CloseDialog(EscapeAnswer(openDialog->buttons));
  }
  dismissedWindow.reset();
  if (openDialog && std::exchange(consoleFocused, false)) ActivateDialog(openDialog->xWindow);
  consoleFocused = false;
  if (openDialog) return;
  const auto request = broker.OpenNext();
  if (!request) return;

  OpenDialog dialog;
  dialog.buttons = request->buttons;
  dialog.layout = LayoutDialog(request->text, request->buttons, request->caption);
  glutInitWindowSize(dialog.layout.Width(), dialog.layout.Height());
  ExpectDialogWindow(dialog.layout.Width(), dialog.layout.Height());
  dialog.window = glutCreateWindow(request->caption.c_str());
  dialog.xWindow = glXGetCurrentDrawable();
  glutDisplayFunc(DrawDialog);
  glutKeyboardFunc(DialogKey);
  glutMouseFunc(DialogMouse);
  openDialog = std::move(dialog);
}

void ConsoleFocused() {
  consoleFocused = true;
  WakeWindowThread();
}

void DismissDialogWindow(unsigned long xWindow) {
  dismissedWindow = xWindow;
  WakeWindowThread();
}

}  // namespace orvane

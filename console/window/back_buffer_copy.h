#pragma once

namespace orvane {

// Copies a rectangle of the current window's back buffer to the window without swapping, where
// the GLX driver offers it (GLX_MESA_copy_sub_buffer, as Mesa's drivers do). The back buffer then
// keeps what was drawn, so a frame that changed a few rows needs only those rows drawn and shown.
// Window thread, with the window's context current.
class BackBufferCopy {
 public:
  // Looks the copy up for the current context's display; false when there is none.
  bool Find();
  bool Available() const { return copy_ != nullptr; }

  // Shows the rectangle (window pixels, origin at the bottom left); flushes the drawing first.
  void Show(int x, int y, int width, int height) const;

 private:
  void (*copy_)() = nullptr;  // glXCopySubBufferMESA, as GLX hands it out
};

}  // namespace orvane

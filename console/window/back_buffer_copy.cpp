/*
 * Finds the driver's call that copies part of the back buffer to the window, and calls it. Find
 * must succeed, with a context current, before Show, which calls the stored pointer on the current
 * display and drawable.
 */
#include "console/window/back_buffer_copy.h"

#include <GL/glx.h>

#include <cstring>

namespace orvane {
namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int x, int y, int width, int height);

}  // namespace

bool BackBufferCopy::Find() {
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return false;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  const char* name = "GLX_MESA_copy_sub_buffer";
  // A whole word of the space-separated list, not a prefix of a longer name.
  for (const char* at = extensions; at != nullptr && (at = std::strstr(at, name)) != nullptr;
       at += std::strlen(name)) {
    const bool starts = at == extensions || at[-1] == ' ';
    // For "GLX_MESA_copy_sub_buffer_x", end is '_', so that match is skipped and the search
    // resumes past it.
    const char end = at[std::strlen(name)];
    if (starts && (end == ' ' || end == '\0')) {
      copy_ = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
      break;
    }
  }
  return copy_ != nullptr;
}

void BackBufferCopy::Show(int x, int y, int width, int height) const {
  reinterpret_cast<CopySubBuffer>(copy_)(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y,
                                         width, height);
}

}  // namespace orvane

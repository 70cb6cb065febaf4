/*
 * Keeps one process-wide handler behind a mutex; every box is logged to stderr, then answered by
 * that handler or by a fixed default.
 */
#include "support/message_box.h"

#include <cstdio>
#include <mutex>

namespace orvane {
namespace {

std::mutex handlerMutex;
MessageBoxHandler installedHandler;

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(handlerMutex);
  installedHandler = std::move(handler);
}

BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                         BoxButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  MessageBoxHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    // The handler is copied under the lock and called outside it, so a box waiting for an answer
    // never blocks SetMessageBoxHandler.
    handler = installedHandler;
  }
  if (handler) return handler(caption, text, buttons);
  return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kNo;
}

}  // namespace orvane

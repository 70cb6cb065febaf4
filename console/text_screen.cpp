/*
 * Returns one process-wide TextScreen, built on the first call.
 */
#include "console/text_screen.h"

namespace orvane {

TextScreen& TheTextScreen() {
  static TextScreen screen;
  return screen;
}

}  // namespace orvane

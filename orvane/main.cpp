#include "console/console_app.h"
#include "orvane/conversion_driver.h"
#include "support/pending_removals.h"

int main(int argc, char** argv) {
  // Ended by a signal while it writes, the program leaves the result as it was. RunConsole then
  // ignores SIGPIPE and SIGXFSZ, which make a write fail with error 75 instead.
  orvane::RemovePendingFilesOnSignalsFromOutside();
  orvane::RunConsole(argc, argv, orvane::RunConversionDriver);
}

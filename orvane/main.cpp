#include "orvane/conversion_driver.h"
#include "console/console_app.h"

int main(int argc, char** argv) { orvane::RunConsole(argc, argv, orvane::RunConversionDriver); }

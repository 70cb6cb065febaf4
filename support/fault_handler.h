#pragma once

namespace orvane {

// Turns an arithmetic fault (SIGFPE) anywhere in the process into the critical error 11: the
// "Division by zero" box, then the process ends with status 0. The faulting thread never runs
// again. Called once by the driver at its start; later calls do nothing.
void InstallArithmeticFaultHandler();

}  // namespace orvane

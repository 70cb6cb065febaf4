#pragma once

namespace orvane {

// Ignores SIGPIPE and SIGXFSZ for the whole process. A write to a pipe or FIFO whose reader has
// gone, or past the file size limit, then fails with EPIPE or EFBIG, which the file service
// reports as ErrorNumber 75, instead of the signal killing the process with the run's files and
// window. Called once at start-up, before any thread exists.
void IgnoreWriteSignals();

}  // namespace orvane

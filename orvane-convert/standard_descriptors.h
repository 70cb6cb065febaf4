#pragma once

// Descriptors 0, 1 and 2 kept taken. A program started with one of them closed (`>&-`, as some
// daemons and job runners start programs) would otherwise hand that number to the next file it
// opens: a table would be read as standard input, a result written as standard output.
namespace orvane {

// Puts the null device on each of 0, 1 and 2 that is closed, opened for the other direction
// (standard input for writing, standard output and error for reading), so that using it still
// fails with EBADF as the closed descriptor would. Call it first, before any file is opened.
void TakeClosedStandardDescriptors();

}  // namespace orvane

#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace orvane {

// The stores the driver thread allocates, each with the critical code it raises when its memory
// cannot be obtained: the box "Out of memory" captioned "Critical Error #1" for 257 and
// "Critical Error #2" to "#18" for 502 to 518 (the code minus 500), then status 0.
enum class MemoryStore : std::int32_t {
  kFileTable = 257,         // the table of open files, grown on demand
  kLineText = 502,          // the line ReadLine gathers, up to kLongestLineBytes
  kReadAhead = 503,         // the read-ahead buffer of a file open for reading
  kFileName = 504,          // the copy of a name handed to the system by OpenFile
  kProgramVariables = 505,  // the driver's program-wide variables and its ValueTable
  kLineEditor = 506,        // the line being typed at a prompt
  kWindowTitle = 507,       // the copy of the window title
  kDriverTexts = 508,       // the texts the driver builds: names, notice lines, numbers
  kSoundBlocks = 509,       // the samples of a beep
  kDriverThread = 510,      // anything else the driver thread allocates
};

// Raises the store's critical code; never returns.
[[noreturn]] void OutOfMemory(MemoryStore store);

// Runs work; a std::bad_alloc thrown inside becomes OutOfMemory(store).
template <class Work>
decltype(auto) Allocating(MemoryStore store, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    OutOfMemory(store);
  }
}

}  // namespace orvane

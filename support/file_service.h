#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "support/text.h"

namespace orvane {

// Numbered sequential text files. A file is opened by name under a number (1 and up) for reading
// or for writing, read or written a line at a time through that number, and closed by number.
//
// No operation returns a failure: each raises an ErrorNumber and returns without its effect, and
// each does nothing at all while an ErrorNumber is pending.
//   52 bad or free number    53 file not found (and unmapped open failures)   54 writing to a
//   file open for reading    55 number already bound    62 read past the end    68 device
//   unavailable    70 permission denied, or another writer holds the result    75 read or write
//   failure    76 path not found, or a name too long
//
// Threads: the driver thread is the only user while it runs. The shutdown calls CloseAllFiles
// from the service loop once the driver has parked; a mutex around the file table makes that
// hand-over race-free without relying on how the parking is signalled.

enum class FileMode { kRead, kWrite };

// Bytes read from the system at once while reading lines. Lines may be longer.
inline constexpr std::size_t kReadAheadBytes = 64 * 1024;

// The longest line ReadLine gathers. No real table comes near it (a data line is under 100
// characters); a file that never ends a line (a device of zeros, a huge sparse file) reaches it
// within milliseconds instead of taking the machine's memory. Reaching it is running out of
// memory for the line's text (MemoryStore::kLineText in support/out_of_memory.h).
inline constexpr std::size_t kLongestLineBytes = 16 * 1024 * 1024;

// "/" and "\" both separate folders; a zero byte ends the name. A folder is refused in both
// modes. Reading looks at the first byte at once: a byte 26 there makes the file read as empty;
// the file is not locked, anyone may read it. Writing locks the name against a second writer
// (70 when another holds it) and writes to a file beside it (see support/staged_file.h): an
// existing file keeps its bytes until the number is closed, a new name holds an empty file.
void OpenFile(const Text& name, FileMode mode, std::int32_t number);

// Closing a number that is not open does nothing. Closing a file written without a failed write
// puts it in place, synced; that failing raises 70 (refused) or 75, and the target keeps its
// bytes. After a failed write the file is discarded.
void CloseFile(std::int32_t number);

// Replaces target with the next line. A line ends at CR LF, LF CR, a lone CR or a lone LF; byte
// 26 ends the file for good. At the end of the file target becomes empty and 62 is raised. A
// line longer than kLongestLineBytes, or one whose memory cannot be obtained, is the critical
// error 502. A FIFO or pipe without data yet is waited for; a stop request parks the driver.
void ReadLine(std::int32_t number, Text& target);

// Hands the line and CR LF to the system before returning; nothing is held back. A FIFO or pipe
// without room is waited for, and a stop request parks the driver meanwhile. A negative number
// is ignored.
void WriteLine(std::int32_t number, const Text& line);

// Closes every open number from 1 upward (the end of the run). Files being written are not put
// in place: their targets keep their bytes.
void CloseAllFiles();

// Closes every open number even while an ErrorNumber is pending (tests).
void ResetFileService();

// What the file table holds for a bound number.
struct FileStatus {
  FileMode mode;
  bool canRead;
  bool canWrite;
  std::uint64_t position;  // offset of the next byte the program reads or writes
};

// Nothing when number is free.
std::optional<FileStatus> DescribeFile(std::int32_t number);

}  // namespace orvane

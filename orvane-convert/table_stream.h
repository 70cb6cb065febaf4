#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conversion/conversion_core.h"

// A table read in one pass from whatever its name leads to: a file, a pipe, a FIFO, a device or
// standard input. The batch converter's reader; the window program keeps its file service.
namespace orvane {

// An open table. "-" is standard input, which is read but never closed.
class TableInput {
 public:
  // Opens name for reading. Like any reader it waits for a FIFO's writer. error() tells a
  // failure: the open's errno, or EISDIR for a folder.
  explicit TableInput(const std::string& name);
  ~TableInput();
  TableInput(const TableInput&) = delete;
  TableInput& operator=(const TableInput&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
};

// The lines of a table with the window program's line ends: CR LF, LF CR, a lone CR or a lone
// LF end a line, byte 26 ends the file, a last line without a line end counts. Reads only as far
// as the lines asked for (the byte after a line end is looked at when the next line is asked
// for), so a writer that keeps a pipe open after the table does not hold the reader. A
// descriptor that answers EAGAIN (opened non-blocking by someone else) is waited for.
class TableStream final : public TableLineSource {
 public:
  enum class Fault { kNone, kSystem, kLineTooLong };

  // longestLine: the most bytes a line may have; a longer one fails with kLineTooLong.
  TableStream(int fd, std::size_t longestLine);
  ~TableStream() override;
  TableStream(const TableStream&) = delete;
  TableStream& operator=(const TableStream&) = delete;

  Next NextLine(Text& line) override;

  Fault fault() const { return fault_; }
  int error() const { return error_; }  // kSystem: errno
  // Lines delivered so far; the failing line is the one after them.
  std::int64_t linesRead() const { return linesRead_; }

 private:
  enum class Fill { kByte, kEnd, kFailed };
  Fill MakeByteAvailable() { return next_ < end_ ? Fill::kByte : Refill(); }
  Fill Refill();
  Next Fail(Fault fault, int error);

  int fd_;
  std::size_t longestLine_;
  std::unique_ptr<char[]> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // end of the data or byte 26 met
  char partner_ = 0;    // CR or LF that would complete the last line end, when it comes next
  Fault fault_ = Fault::kNone;
  int error_ = 0;
  std::int64_t linesRead_ = 0;
  // Whether this stream holds the process's one turn for a line past 1 MB, until the next line is
  // asked for (or the stream ends): tables without line ends on every job then cost one long line,
  // not one per job. A turn may be given back by another thread than the one that took it.
  bool longLine_ = false;
};

}  // namespace orvane

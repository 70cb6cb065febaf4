/*
 * TableInput opens a name, or takes standard input without owning it, and keeps the errno of any
 * failure. TableStream reads the descriptor in 64 KiB chunks and hands out one line per NextLine
 * call. Reading ends at end of file or at kEndMarker, and a CR LF or LF CR pair counts as one line
 * stop. A line growing past 1 MiB takes a process-wide binary semaphore, so only one stream at a
 * time holds such a buffer. The turn is given back on the next NextLine call or on destruction.
 */
#include "orvane-convert/table_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <semaphore>

#include "orvane-convert/batch_options.h"
#include "support/line_stop.h"

namespace orvane {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// No table's line comes near this; a longer one waits for its turn to grow (see longLine_).
constexpr std::size_t kLongLineBytes = 1024 * 1024;
std::binary_semaphore longLineTurn(1);

}  // namespace

TableInput::TableInput(const std::string& name) {
  if (name == kStandardStream) {
    fd_ = STDIN_FILENO;
  } else {
    // open is retried while a signal interrupts it.
    do {
      fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    owned_ = true;
  }
  // fstat runs for standard input too, so a folder given as standard input is refused as well.
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    error_ = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error_ = EISDIR;
  }
}

TableInput::~TableInput() {
  if (owned_) ::close(fd_);
}

TableStream::TableStream(int fd, std::size_t longestLine)
    : fd_(fd),
      longestLine_(longestLine),
      buffer_(std::make_unique_for_overwrite<char[]>(kChunkBytes)) {}

TableStream::~TableStream() {
  if (longLine_) longLineTurn.release();
}

TableStream::Fill TableStream::Refill() {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer_.get(), kChunkBytes);
    if (count > 0) {
      next_ = 0;
      end_ = static_cast<std::size_t>(count);
      return Fill::kByte;
    }
    if (count == 0) return Fill::kEnd;
    if (errno == EINTR) continue;
    // A non-blocking descriptor is waited on with poll until readable, rather than failing.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd waitFor{fd_, POLLIN, 0};
      ::poll(&waitFor, 1, -1);
      continue;
    }
    error_ = errno;
    return Fill::kFailed;
  }
}

TableLineSource::Next TableStream::Fail(Fault fault, int error) {
  fault_ = fault;
  error_ = error;
  return Next::kFailed;
}

TableLineSource::Next TableStream::NextLine(Text& line) {
  line.clear();
  // The previous long line's memory is given back before its turn is released.
  if (longLine_) {
    line.shrink_to_fit();
    longLine_ = false;
    longLineTurn.release();
  }
  if (fault_ != Fault::kNone) return Next::kFailed;
  if (ended_) return Next::kEnd;
  Fill fill = MakeByteAvailable();
  // partner_ is the other half of the pair begun at the previous stop; it is skipped once, even
  // across a chunk boundary, so "a\r\nb" gives two lines, not three.
  if (fill == Fill::kByte && partner_ != 0 && buffer_[next_] == partner_) {
    ++next_;
    fill = MakeByteAvailable();
  }
  partner_ = 0;
  if (fill == Fill::kFailed) return Fail(Fault::kSystem, error_);
  if (fill == Fill::kEnd || buffer_[next_] == kEndMarker) {
    ended_ = true;
    return Next::kEnd;
  }

  for (;;) {
    const char* begin = buffer_.get() + next_;
    const char* last = buffer_.get() + end_;
    const char* stop = FindLineStop(begin, last);
    // The bound is checked before appending, and the line's memory is freed on refusal.
    if (line.size() + static_cast<std::size_t>(stop - begin) > longestLine_) {
      line.clear();
      line.shrink_to_fit();
      return Fail(Fault::kLineTooLong, 0);
    }
    if (!longLine_ && line.size() + static_cast<std::size_t>(stop - begin) > kLongLineBytes) {
      // This blocks while another stream holds a long line.
      longLineTurn.acquire();
      longLine_ = true;
      // Once, at its bound: growing by copies would hold two large blocks at a time.
      line.reserve(longestLine_);
    }
    line.append(begin, stop);
    next_ += static_cast<std::size_t>(stop - begin);
    // The stop found is the chunk's end, not a real stop: the line goes on into the next chunk.
    if (stop == last) {
      fill = MakeByteAvailable();
      // A failure inside a line loses the line.
      if (fill == Fill::kFailed) return Fail(Fault::kSystem, error_);
      if (fill == Fill::kEnd) {
        ended_ = true;
        break;
      }
      continue;
    }
    // The end marker ends the stream; every later call returns kEnd.
    if (*stop == kEndMarker) {
      ended_ = true;
    } else {
      partner_ = *stop == kCarriageReturn ? kLineFeed : kCarriageReturn;
      ++next_;
    }
    break;
  }
  // linesRead_ counts only lines returned, which ReadFailure uses to number the failing line.
  ++linesRead_;
  return Next::kLine;
}

}  // namespace orvane

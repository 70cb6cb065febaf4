#include "support/file_service.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "support/error_state.h"
#include "support/line_stop.h"
#include "support/out_of_memory.h"
#include "support/posix_file.h"
#include "support/run_flags.h"
#include "support/staged_file.h"

namespace orvane {
namespace {

constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};

// A FIFO, a pipe or a terminal may have no data or no room yet: the wait for it looks at the
// stop request this often, so that the close button and Ctrl+Break reach a driver waiting here.
constexpr int kStopPollMs = 10;

// A gathered line's storage up to this size is kept for the next line; a longer one is released
// once its line has been delivered.
constexpr std::size_t kKeptLineCapacity = kReadAheadBytes;

struct FileEntry {
  int handle = -1;
  FileMode mode = FileMode::kRead;
  bool canRead = false;
  bool canWrite = false;
  std::uint64_t position = 0;
  // Reading only: bytes taken from the system and not yet consumed are buffer[next, end).
  std::unique_ptr<char[]> buffer;
  std::size_t next = 0;
  std::size_t end = 0;
  bool markerMet = false;  // byte 26 seen: the file ends there for good
  Text gathered;           // the line being read; its storage is reused when small
  // Writing only: the result being written, put in place when the number is closed, unless a
  // write to it has failed.
  std::unique_ptr<StagedFile> result;
  bool writeFailed = false;
};

// What an operation leaves to do once the file table's lock is released: park the driver, end
// the run for lack of memory, or raise an ErrorNumber.
struct Outcome {
  bool stopped = false;
  std::optional<MemoryStore> noMemory = std::nullopt;
  int errorNumber = 0;

  void Report() const {
    if (stopped) ParkDriver();
    if (noMemory) OutOfMemory(*noMemory);
    if (errorNumber != 0) RaiseError(errorNumber);
  }
};

// Keyed by number and sorted, so CloseAllFiles goes from 1 upward. A map rather than a vector
// indexed by number: a large number then costs one entry, not memory for every smaller number.
std::mutex tableMutex;
std::map<std::int32_t, FileEntry> fileTable;

// Only the folder of the name tells a missing file (53) from a missing folder (76).
int OpenErrorNumber(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      std::size_t slash = path.rfind('/');
      std::string folder =
          slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
      return TheFileCalls().FolderExists(folder.c_str()) ? 53 : 76;
    }
    case ENOTDIR:
    case ENAMETOOLONG:  // the nearest this system has to a path the system cannot take
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
    case EWOULDBLOCK:  // another writer holds the result
      return 70;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 68;
    default:
      return 53;
  }
}

int TransferErrorNumber(int error) {
  return error == EACCES || error == EPERM ? 70 : 75;
}

// Waits until fd is ready for events; false when the run is being stopped meanwhile.
bool WaitUntilReady(int fd, short events) {
  for (;;) {
    if (StopRequested()) return false;
    const int ready = TheFileCalls().Poll(fd, events, kStopPollMs);
    // A failed poll is left to the next call, which reports what is wrong with the descriptor.
    if (ready != 0 && ready != -EINTR) return true;
  }
}

enum class Fill { kByte, kEnd, kFailed, kStopped };

// Makes the next unconsumed byte available at buffer[next], asking the system for at most size
// bytes when the buffer is used up and waiting for them when a stream has none yet. kEnd at the
// end of the file and at byte 26, which is left unconsumed so that every later read meets it
// again. The stop request is looked at before every read, so a huge line is no wall either.
Fill NextByte(FileEntry& entry, std::size_t size, int& error) {
  if (entry.markerMet) return Fill::kEnd;
  if (entry.next == entry.end) {
    ssize_t count;
    for (;;) {
      if (StopRequested()) return Fill::kStopped;
      count = TheFileCalls().Read(entry.handle, entry.buffer.get(), size);
      if (count == -EINTR) continue;
      if (count != -EAGAIN) break;
      if (!WaitUntilReady(entry.handle, POLLIN)) return Fill::kStopped;
    }
    if (count < 0) {
      error = static_cast<int>(-count);
      return Fill::kFailed;
    }
    entry.next = 0;
    entry.end = static_cast<std::size_t>(count);
    if (count == 0) return Fill::kEnd;
  }
  if (entry.buffer[entry.next] == kEndMarker) {
    entry.markerMet = true;
    return Fill::kEnd;
  }
  return Fill::kByte;
}

void Consume(FileEntry& entry, std::size_t count) {
  entry.next += count;
  entry.position += count;
}

FileEntry* BoundEntry(std::int32_t number) {
  auto found = fileTable.find(number);
  return found == fileTable.end() ? nullptr : &found->second;
}

Outcome OpenEntry(const Text& name, FileMode mode, std::int32_t number) {
  std::lock_guard lock(tableMutex);
  if (number < 1) return {.errorNumber = 52};
  if (BoundEntry(number) != nullptr) return {.errorNumber = 55};

  std::string path;
  try {
    path = name.c_str();  // a zero byte ends the name
  } catch (const std::bad_alloc&) {
    return {.noMemory = MemoryStore::kFileName};
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  FileEntry* entry = nullptr;
  try {
    entry = &fileTable[number];
  } catch (const std::bad_alloc&) {
    return {.noMemory = MemoryStore::kFileTable};
  }
  // Every failed open leaves the number free again.
  const auto unbound = [number](Outcome outcome) {
    fileTable.erase(number);
    return outcome;
  };

  const bool reading = mode == FileMode::kRead;
  // O_NONBLOCK: opening a FIFO that no program holds at its other end would block for good,
  // beyond the reach of every stop; with it the FIFO reads as empty, or refuses the writer (68).
  // Regular files do not notice it. Reads and writes then wait for a stream themselves.
  int fd;
  if (reading) {
    do {
      fd = TheFileCalls().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    } while (fd == -EINTR);
  } else {
    try {
      entry->result = std::make_unique<StagedFile>();
      do {
        fd = entry->result->Open(path, O_NONBLOCK);
      } while (fd == -EINTR);
    } catch (const std::bad_alloc&) {
      return unbound({.noMemory = MemoryStore::kFileName});
    }
    if (fd == 0) fd = entry->result->fd();
  }
  if (fd < 0) return unbound({.errorNumber = OpenErrorNumber(-fd, path)});
  entry->handle = fd;
  entry->mode = mode;
  entry->canRead = reading;
  entry->canWrite = !reading;
  if (!reading) return {};

  // Reading a folder succeeds on POSIX; it is refused like writing one.
  const int folder = TheFileCalls().IsFolder(fd);
  if (folder != 0) {
    TheFileCalls().Close(fd);
    return unbound({.errorNumber = folder > 0 ? 70 : OpenErrorNumber(-folder, path)});
  }
  try {
    entry->buffer = std::make_unique<char[]>(kReadAheadBytes);
  } catch (const std::bad_alloc&) {
    TheFileCalls().Close(fd);
    return unbound({.noMemory = MemoryStore::kReadAhead});
  }

  // The first byte is read at once; a failure here leaves the number bound to the open file.
  int error = 0;
  switch (NextByte(*entry, 1, error)) {
    case Fill::kFailed:
      return {.errorNumber = TransferErrorNumber(error)};
    case Fill::kStopped:
      return {.stopped = true};
    case Fill::kByte:
    case Fill::kEnd:
      return {};
  }
  return {};
}

// Hands the gathered line to target without copying it. target's old storage is kept for the
// next line unless it is large.
void Deliver(Text& line, Text& target) {
  target.swap(line);
  line.clear();
  if (line.capacity() > kKeptLineCapacity) Text().swap(line);
}

Outcome GatherLine(std::int32_t number, Text& target) {
  std::lock_guard lock(tableMutex);
  FileEntry* entry = number < 1 ? nullptr : BoundEntry(number);
  if (entry == nullptr) return {.errorNumber = 52};
  if (!entry->canRead) return {.errorNumber = 75};

  int error = 0;
  Fill fill = NextByte(*entry, kReadAheadBytes, error);
  if (fill == Fill::kStopped) return {.stopped = true};
  if (fill == Fill::kFailed) return {.errorNumber = TransferErrorNumber(error)};
  if (fill == Fill::kEnd) {
    target.clear();
    return {.errorNumber = 62};
  }

  Text& line = entry->gathered;
  line.clear();
  // The bytes gathered so far are dropped on every way out but a delivered line; a long line's
  // storage is released with them.
  const auto drop = [&line] { Text().swap(line); };
  try {
    for (;;) {
      const char* begin = entry->buffer.get() + entry->next;
      const char* last = entry->buffer.get() + entry->end;
      const char* stop = FindLineStop(begin, last);
      const auto piece = static_cast<std::size_t>(stop - begin);
      if (piece > kLongestLineBytes - line.size()) {
        drop();
        return {.noMemory = MemoryStore::kLineText};
      }
      line.append(begin, stop);
      Consume(*entry, piece);

      if (stop == last) {
        fill = NextByte(*entry, kReadAheadBytes, error);
        if (fill == Fill::kStopped) return {.stopped = true};
        // A failure inside a line loses the bytes gathered so far.
        if (fill == Fill::kFailed) {
          drop();
          return {.errorNumber = TransferErrorNumber(error)};
        }
        if (fill == Fill::kEnd) break;
        continue;
      }
      if (*stop == kEndMarker) {
        entry->markerMet = true;
        break;
      }

      // CR LF and LF CR end one line; the byte after a lone CR or LF begins the next line.
      const char partner = *stop == kCarriageReturn ? kLineFeed : kCarriageReturn;
      Consume(*entry, 1);
      fill = NextByte(*entry, kReadAheadBytes, error);
      if (fill == Fill::kStopped) return {.stopped = true};
      if (fill == Fill::kByte && entry->buffer[entry->next] == partner) Consume(*entry, 1);
      Deliver(line, target);
      // The line is complete, so it is delivered even when looking past its end failed.
      if (fill == Fill::kFailed) return {.errorNumber = TransferErrorNumber(error)};
      return {};
    }
  } catch (const std::bad_alloc&) {
    drop();
    return {.noMemory = MemoryStore::kLineText};
  }
  Deliver(line, target);
  return {};
}

// The pieces of the line and its line end that are still to be written, from offset done on.
int PiecesFrom(const Text& line, std::size_t done, std::array<iovec, 2>& pieces) {
  int count = 0;
  if (done < line.size()) {
    pieces[count++] = {const_cast<char*>(line.data() + done), line.size() - done};
    done = line.size();
  }
  const std::size_t endDone = done - line.size();
  pieces[count++] = {const_cast<char*>(kLineEnd + endDone), sizeof kLineEnd - endDone};
  return count;
}

Outcome WriteWholeLine(std::int32_t number, const Text& line) {
  std::lock_guard lock(tableMutex);
  FileEntry* entry = BoundEntry(number);
  if (entry == nullptr) return {.errorNumber = 52};
  if (!entry->canWrite) return {.errorNumber = 54};

  // The text and its line end go out together, so that a failure leaves nothing or part of the
  // line, never a line end without its text. A stream that takes part of it, or has no room
  // yet, gets the rest once it has room.
  const std::size_t total = line.size() + sizeof kLineEnd;
  std::size_t done = 0;
  while (done < total) {
    std::array<iovec, 2> pieces{};
    const int count = PiecesFrom(line, done, pieces);
    const ssize_t written = TheFileCalls().WriteV(entry->handle, pieces.data(), count);
    if (written == -EINTR) continue;
    if (written == -EAGAIN) {
      if (!WaitUntilReady(entry->handle, POLLOUT)) return {.stopped = true};
      continue;
    }
    if (written <= 0) {
      entry->writeFailed = true;
      return {.errorNumber = written == 0 ? 75 : TransferErrorNumber(static_cast<int>(-written))};
    }
    entry->position += static_cast<std::uint64_t>(written);
    done += static_cast<std::size_t>(written);
  }
  return {};
}

// A result not closed by its number is discarded: the run ended before it was complete.
void CloseEntry(FileEntry& entry) {
  if (entry.result) {
    entry.result->Discard();
  } else {
    TheFileCalls().Close(entry.handle);
  }
}

void CloseAllLocked() {
  for (auto& [number, entry] : fileTable) CloseEntry(entry);
  fileTable.clear();
}

// Closes a bound number; a complete result is put in place.
Outcome CloseNumber(std::int32_t number) {
  std::lock_guard lock(tableMutex);
  auto found = fileTable.find(number);
  if (number < 1 || found == fileTable.end()) return {};
  FileEntry entry = std::move(found->second);
  fileTable.erase(found);
  if (!entry.result || entry.writeFailed) {
    CloseEntry(entry);
    return {};
  }
  const int error = entry.result->Commit();
  if (error == 0) return {};
  return {.errorNumber = TransferErrorNumber(-error)};
}

}  // namespace

void OpenFile(const Text& name, FileMode mode, std::int32_t number) {
  if (ErrorPending()) return;
  OpenEntry(name, mode, number).Report();
}

void CloseFile(std::int32_t number) {
  if (ErrorPending()) return;
  CloseNumber(number).Report();
}

void ReadLine(std::int32_t number, Text& target) {
  if (ErrorPending()) return;
  GatherLine(number, target).Report();
}

void WriteLine(std::int32_t number, const Text& line) {
  if (ErrorPending() || number < 0) return;
  WriteWholeLine(number, line).Report();
}

void CloseAllFiles() {
  if (ErrorPending()) return;
  std::lock_guard lock(tableMutex);
  CloseAllLocked();
}

void ResetFileService() {
  std::lock_guard lock(tableMutex);
  CloseAllLocked();
}

std::optional<FileStatus> DescribeFile(std::int32_t number) {
  std::lock_guard lock(tableMutex);
  const FileEntry* entry = BoundEntry(number);
  if (entry == nullptr) return std::nullopt;
  return FileStatus{entry->mode, entry->canRead, entry->canWrite, entry->position};
}

}  // namespace orvane

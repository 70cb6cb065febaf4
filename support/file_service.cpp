#include "support/file_service.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "support/error_state.h"
#include "support/posix_file.h"

namespace orvane {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndMarker = 26;

constexpr std::array<bool, 256> kLineStops = [] {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(kCarriageReturn)] = true;
  stops[static_cast<unsigned char>(kLineFeed)] = true;
  stops[static_cast<unsigned char>(kEndMarker)] = true;
  return stops;
}();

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
  Text gathered;           // the line being read; kept to reuse its storage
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
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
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

enum class Fill { kByte, kEnd, kFailed };

// Makes the next unconsumed byte available at buffer[next], asking the system for at most size
// bytes when the buffer is used up. kEnd at the end of the file and at byte 26, which is left
// unconsumed so that every later read meets it again.
Fill NextByte(FileEntry& entry, std::size_t size, int& error) {
  if (entry.markerMet) return Fill::kEnd;
  if (entry.next == entry.end) {
    ssize_t count;
    do {
      count = TheFileCalls().Read(entry.handle, entry.buffer.get(), size);
    } while (count == -EINTR);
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

void CloseAllLocked() {
  for (auto& [number, entry] : fileTable) TheFileCalls().Close(entry.handle);
  fileTable.clear();
}

}  // namespace

void OpenFile(const Text& name, FileMode mode, std::int32_t number) {
  if (ErrorPending()) return;
  std::lock_guard lock(tableMutex);
  if (number < 1) return RaiseError(52);
  if (BoundEntry(number) != nullptr) return RaiseError(55);

  std::string path(name.c_str());  // a zero byte ends the name
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool reading = mode == FileMode::kRead;
  // O_NONBLOCK: opening a FIFO that no program holds at its other end would block for good,
  // beyond the reach of every stop; with it the FIFO reads as empty, or refuses the writer (68).
  // Regular files do not notice it.
  const int flags = reading ? O_RDONLY | O_CLOEXEC | O_NONBLOCK
                            : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK;
  int fd;
  do {
    fd = TheFileCalls().Open(path.c_str(), flags, 0666);
  } while (fd == -EINTR);
  if (fd < 0) return RaiseError(OpenErrorNumber(-fd, path));

  // Reading a folder succeeds on POSIX; it is refused like writing one.
  int folder = TheFileCalls().IsFolder(fd);
  if (folder != 0) {
    TheFileCalls().Close(fd);
    return RaiseError(folder > 0 ? 70 : OpenErrorNumber(-folder, path));
  }

  FileEntry& entry = fileTable[number];
  entry.handle = fd;
  entry.mode = mode;
  entry.canRead = reading;
  entry.canWrite = !reading;
  if (!reading) return;

  // The first byte is read at once; a failure here leaves the number bound to the open file.
  entry.buffer = std::make_unique<char[]>(kReadAheadBytes);
  int error = 0;
  if (NextByte(entry, 1, error) == Fill::kFailed) RaiseError(TransferErrorNumber(error));
}

void CloseFile(std::int32_t number) {
  if (ErrorPending()) return;
  std::lock_guard lock(tableMutex);
  auto found = fileTable.find(number);
  if (number < 1 || found == fileTable.end()) return;
  int fd = found->second.handle;
  fileTable.erase(found);
  TheFileCalls().Close(fd);
}

void ReadLine(std::int32_t number, Text& target) {
  if (ErrorPending()) return;
  std::lock_guard lock(tableMutex);
  FileEntry* entry = number < 1 ? nullptr : BoundEntry(number);
  if (entry == nullptr) return RaiseError(52);
  if (!entry->canRead) return RaiseError(75);

  int error = 0;
  Fill fill = NextByte(*entry, kReadAheadBytes, error);
  if (fill == Fill::kFailed) return RaiseError(TransferErrorNumber(error));
  if (fill == Fill::kEnd) {
    target.clear();
    return RaiseError(62);
  }

  Text& line = entry->gathered;
  line.clear();
  for (;;) {
    const char* begin = entry->buffer.get() + entry->next;
    const char* last = entry->buffer.get() + entry->end;
    const char* stop = std::find_if(
        begin, last, [](char byte) { return kLineStops[static_cast<unsigned char>(byte)]; });
    line.append(begin, stop);
    Consume(*entry, static_cast<std::size_t>(stop - begin));

    if (stop == last) {
      fill = NextByte(*entry, kReadAheadBytes, error);
      // A failure inside a line loses the bytes gathered so far.
      if (fill == Fill::kFailed) return RaiseError(TransferErrorNumber(error));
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
    if (fill == Fill::kByte && entry->buffer[entry->next] == partner) Consume(*entry, 1);
    target.assign(line);
    // The line is complete, so it is delivered even when looking past its end failed.
    if (fill == Fill::kFailed) RaiseError(TransferErrorNumber(error));
    return;
  }
  target.assign(line);
}

void WriteLine(std::int32_t number, const Text& line) {
  if (ErrorPending() || number < 0) return;
  std::lock_guard lock(tableMutex);
  FileEntry* entry = BoundEntry(number);
  if (entry == nullptr) return RaiseError(52);
  if (!entry->canWrite) return RaiseError(54);

  // One call for the text and its line end, so that a failure leaves nothing or part of the
  // line, never a line end without its text.
  static constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};
  std::array<iovec, 2> pieces{};
  int count = 0;
  if (!line.empty()) pieces[count++] = {const_cast<char*>(line.data()), line.size()};
  pieces[count++] = {const_cast<char*>(kLineEnd), sizeof kLineEnd};
  const std::size_t total = line.size() + sizeof kLineEnd;

  ssize_t written;
  do {
    written = TheFileCalls().WriteV(entry->handle, pieces.data(), count);
  } while (written == -EINTR);
  if (written < 0) return RaiseError(TransferErrorNumber(static_cast<int>(-written)));
  entry->position += static_cast<std::uint64_t>(written);
  if (static_cast<std::size_t>(written) < total) RaiseError(75);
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

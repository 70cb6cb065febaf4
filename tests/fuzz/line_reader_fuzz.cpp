// The file service's line splitting on arbitrary bytes. The bytes are written to a file and read
// back with OpenFile and ReadLine until ReadLine raises 62. Put back together with the line-end
// bytes each ReadLine consumed, the lines give the bytes up to the first byte 26 (or all of
// them), and the file position follows them. The file is read three times: in whole reads, and
// delivered by the system one byte and three bytes at a time, so that line ends straddle the
// read-ahead buffer's refills; all three readings must give the same lines.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/error_state.h"
#include "support/file_service.h"
#include "support/posix_file.h"

namespace {

constexpr std::int32_t kNumber = 1;
constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndMarker = 26;

std::string filePath;

// The POSIX calls, with reads cut to at most `piece` bytes.
class PieceCalls final : public orvane::FileCalls {
 public:
  explicit PieceCalls(std::size_t piece) : piece_(piece) {}
  int Open(const char* path, int flags, mode_t mode) override {
    return orvane::PosixFileCalls().Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return orvane::PosixFileCalls().Read(fd, buffer, std::min(size, piece_));
  }
  ssize_t WriteV(int fd, const iovec* pieces, int count) override {
    return orvane::PosixFileCalls().WriteV(fd, pieces, count);
  }
  int Poll(int fd, short events, int timeoutMs) override {
    return orvane::PosixFileCalls().Poll(fd, events, timeoutMs);
  }
  int IsFolder(int fd) override { return orvane::PosixFileCalls().IsFolder(fd); }
  bool FolderExists(const char* path) override {
    return orvane::PosixFileCalls().FolderExists(path);
  }
  void Close(int fd) override { orvane::PosixFileCalls().Close(fd); }

 private:
  std::size_t piece_;
};

[[noreturn]] void Fail(const char* what, std::size_t lineIndex, std::size_t offset,
                       std::size_t piece) {
  std::fprintf(stderr, "%s: line %zu, input offset %zu, read pieces of %zu bytes\n", what,
               lineIndex + 1, offset, piece);
  std::abort();
}

std::uint32_t Pending() {
  return orvane::TheErrorState().pendingError.load(std::memory_order_relaxed);
}

void WriteInput(const std::string& bytes) {
  const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) std::abort();
    done += static_cast<std::size_t>(count);
  }
  ::close(fd);
}

// Reads the file to its end, checking every line against the input; returns the lines.
std::vector<std::string> ReadAndCheck(const std::string& input, std::size_t piece) {
  const std::size_t prefixEnd = std::min(input.find(kEndMarker), input.size());
  std::vector<std::string> lines;
  orvane::TheErrorState().Reset();
  orvane::OpenFile(filePath, orvane::FileMode::kRead, kNumber);
  if (Pending() != 0) Fail("OpenFile failed", 0, 0, piece);

  std::size_t offset = 0;  // input bytes accounted for so far
  for (;;) {
    std::string line = "not replaced";
    orvane::ReadLine(kNumber, line);
    const std::uint32_t error = Pending();
    if (error == 62) {
      if (!line.empty()) Fail("62 left the target non-empty", lines.size(), offset, piece);
      if (offset != prefixEnd) Fail("62 before the end of the bytes", lines.size(), offset, piece);
      break;
    }
    if (error != 0) Fail("ReadLine raised an unexpected error", lines.size(), offset, piece);
    if (lines.size() > input.size()) Fail("more lines than bytes", lines.size(), offset, piece);
    if (offset >= prefixEnd) Fail("a line past the end", lines.size(), offset, piece);

    if (input.compare(offset, line.size(), line) != 0 || offset + line.size() > prefixEnd) {
      Fail("the line is not the next bytes", lines.size(), offset, piece);
    }
    offset += line.size();
    // The line must stop at a line end, at byte 26 or at the end of the bytes; a CR LF or LF CR
    // pair is one line end.
    if (offset < prefixEnd) {
      const char first = input[offset];
      if (first != kCr && first != kLf) Fail("the line stops early", lines.size(), offset, piece);
      ++offset;
      const char partner = first == kCr ? kLf : kCr;
      if (offset < prefixEnd && input[offset] == partner) ++offset;
    }
    const std::optional<orvane::FileStatus> status = orvane::DescribeFile(kNumber);
    if (!status || status->position != offset) {
      Fail("the position does not follow the bytes", lines.size(), offset, piece);
    }
    lines.push_back(std::move(line));
  }

  // The end is for good.
  orvane::TheErrorState().Reset();
  std::string again = "not replaced";
  orvane::ReadLine(kNumber, again);
  if (Pending() != 62 || !again.empty()) Fail("a read after the end", lines.size(), offset, piece);
  orvane::TheErrorState().Reset();
  orvane::CloseFile(kNumber);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/orvane-line-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr) std::abort();
  filePath = std::string(folder) + "/input.txt";
  // The folder holds one small file; it is removed at exit.
  std::atexit([] {
    ::unlink(filePath.c_str());
    ::rmdir(filePath.substr(0, filePath.rfind('/')).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteInput(input);
  const std::vector<std::string> whole = ReadAndCheck(input, orvane::kReadAheadBytes);
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}}) {
    PieceCalls calls(piece);
    orvane::SetFileCalls(&calls);
    const std::vector<std::string> pieces = ReadAndCheck(input, piece);
    orvane::SetFileCalls(nullptr);
    if (pieces != whole) Fail("the lines depend on how the system delivers the bytes", 0, 0, piece);
  }
  return 0;
}

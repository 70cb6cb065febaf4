// The file service where the system, not the file's contents, misbehaves: lines that never end,
// FIFOs whose other end is slow or gone, stops arriving while a read or write waits, and the
// signals of failed writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/error_state.h"
#include "support/file_service.h"
#include "support/out_of_memory.h"
#include "support/run_flags.h"
#include "support/write_signals.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::uint32_t TakeError() {
  const std::uint32_t code = TheErrorState().pendingError.load();
  TheErrorState().Reset();
  return code;
}

struct CriticalRaised {
  std::int32_t code;
};

// Bytes in use by the C library's allocator, both in its arenas and in mapped blocks.
std::size_t AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A FIFO in the test's folder. The test holds its other end as a plain descriptor.
class Fifo {
 public:
  explicit Fifo(fs::path path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  }
  const fs::path& path() const { return path_; }

  // A writing end that exists before the program opens the FIFO, as a writer that started first
  // and is blocked in its open would.
  int OpenWriter() const {
    const int placeholder = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    ::close(placeholder);
    return writer;
  }
  // A reading end that reads nothing until the test asks it to.
  int OpenReader() const { return ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

 private:
  fs::path path_;
};

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(count, 0);
    done += static_cast<std::size_t>(count);
  }
}

// Everything a non-blocking reading end delivers until its writer has closed.
std::string ReadUntilEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return bytes;
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else {
      std::this_thread::sleep_for(1ms);
    }
  }
}

class FileEdgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheErrorState().Reset();
    TheRunFlags().Reset();
    ResetFileService();
    SetCriticalErrorHandler([](std::int32_t code) { throw CriticalRaised{code}; });
  }
  void TearDown() override {
    ResetFileService();
    SetCriticalErrorHandler(nullptr);
    TheRunFlags().Reset();
    TheErrorState().Reset();
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // A file of `zeros` zero bytes (a hole, so it costs no disk) followed by `tail`.
  std::string SparseFile(const std::string& name, std::size_t zeros, const std::string& tail) {
    const std::string path = PathOf(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(zeros)),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
    return path;
  }

  // Sets the stop request after a moment. If the stop has not ended the waiting call within
  // ten seconds, `release` ends the wait another way, so that a failing test does not hang.
  std::thread StopLater(std::function<void()> release) {
    return std::thread([this, release = std::move(release)] {
      std::this_thread::sleep_for(100ms);
      TheRunFlags().stopRequest.store(true);
      for (int waited = 0; waited < 1000 && !callReturned_.load(); ++waited) {
        std::this_thread::sleep_for(10ms);
      }
      if (!callReturned_.load()) release();
    });
  }

  testing::TempDir dir_;
  std::atomic<bool> callReturned_{false};
};

// ---------------------------------------------------------------------------------------------
// Lines that never end.

TEST_F(FileEdgesTest, ALineLongerThanTheBoundIsRunningOutOfMemoryForItsText) {
  struct Case {
    std::size_t length;
    bool delivered;
  };
  for (Case c : {Case{kLongestLineBytes, true}, Case{kLongestLineBytes + 1, false}}) {
    SCOPED_TRACE(c.length);
    const std::string path = SparseFile("zeros.txt", c.length, "\nnext\n");
    OpenFile(path, FileMode::kRead, 1);
    ASSERT_EQ(TakeError(), 0u);
    Text line = "before";
    if (c.delivered) {
      ReadLine(1, line);
      EXPECT_EQ(TakeError(), 0u);
      EXPECT_EQ(line.size(), c.length);
      EXPECT_EQ(line.find_first_not_of('\0'), std::string::npos);
      ReadLine(1, line);
      EXPECT_EQ(line, "next");
    } else {
      try {
        ReadLine(1, line);
        ADD_FAILURE() << "the line was read";
      } catch (const CriticalRaised& raised) {
        EXPECT_EQ(raised.code, 502) << "Critical Error #2";
      }
      EXPECT_EQ(line, "before");
      EXPECT_EQ(TakeError(), 0u) << "nothing is left for the per-step check";
    }
    ResetFileService();
  }
}

TEST_F(FileEdgesTest, ALongLinesMemoryIsGivenBackOnceTheNextLineIsRead) {
  const std::size_t length = 8 * 1024 * 1024;
  const std::string path = SparseFile("long.txt", length, "\nshort\n");
  OpenFile(path, FileMode::kRead, 1);
  const std::size_t before = AllocatedBytes();
  Text line;
  ReadLine(1, line);
  ASSERT_EQ(line.size(), length);
  ReadLine(1, line);
  ASSERT_EQ(line, "short");
  EXPECT_LT(line.capacity(), 1024u);
  // Neither the target nor the file's own gathering keeps the long line's storage. (Under a
  // sanitizer's allocator the C library counts nothing and this holds trivially.)
  EXPECT_LT(AllocatedBytes(), before + 1024 * 1024);
}

// ---------------------------------------------------------------------------------------------
// FIFOs and pipes are streams: a read waits for data, a write for room.

TEST_F(FileEdgesTest, AFifoTableWithASlowWriterIsReadWhole) {
  Fifo fifo(dir_ / "table.fifo");
  const int writer = fifo.OpenWriter();
  ASSERT_GE(writer, 0);
  std::thread slowWriter([writer] {
    for (const char* piece : {"first\r\nsec", "ond\r", "\nthird\r\n"}) {
      std::this_thread::sleep_for(50ms);
      WriteAll(writer, piece);
    }
    ::close(writer);
  });
  OpenFile(fifo.path().string(), FileMode::kRead, 1);
  std::vector<Text> lines;
  for (Text line; TakeError() == 0;) {
    ReadLine(1, line);
    if (!ErrorPending())
      lines.push_back(line);
    else
      EXPECT_EQ(TheErrorState().pendingError.load(), 62u) << "the writer's close is the end";
  }
  slowWriter.join();
  EXPECT_EQ(lines, (std::vector<Text>{"first", "second", "third"}));
}

TEST_F(FileEdgesTest, AFifoResultWithALateReaderReceivesEveryByte) {
  Fifo fifo(dir_ / "result.fifo");
  const int reader = fifo.OpenReader();
  ASSERT_GE(reader, 0);
  OpenFile(fifo.path().string(), FileMode::kWrite, 2);
  ASSERT_EQ(TakeError(), 0u);

  std::string received;
  std::thread lateReader([&] {
    std::this_thread::sleep_for(200ms);
    received = ReadUntilEnd(reader);
    ::close(reader);
  });
  // Far more than a pipe holds, and one line longer than the pipe, which goes out in parts.
  std::string expected;
  const Text longLine(300 * 1024, 'L');
  for (int i = 0; i < 20000; ++i) {
    const Text line = i == 7000 ? longLine : "  -" + std::to_string(i);
    WriteLine(2, line);
    ASSERT_EQ(TakeError(), 0u) << "line " << i;
    expected += line + "\r\n";
  }
  CloseFile(2);
  lateReader.join();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST_F(FileEdgesTest, AStopReachesAReadWaitingForData) {
  Fifo fifo(dir_ / "table.fifo");
  const int writer = fifo.OpenWriter();
  std::thread firstLine([writer] {
    std::this_thread::sleep_for(50ms);
    WriteAll(writer, "one\r\n");
  });
  OpenFile(fifo.path().string(), FileMode::kRead, 1);
  firstLine.join();
  Text line;
  ReadLine(1, line);
  ASSERT_EQ(line, "one");

  // Without the stop, only the writer's close would end the wait (with 62).
  std::thread stopper = StopLater([writer] { ::close(writer); });
  EXPECT_THROW(ReadLine(1, line), DriverParked);
  callReturned_.store(true);
  stopper.join();
  EXPECT_EQ(line, "one");
}

TEST_F(FileEdgesTest, AStopReachesAWriteWaitingForRoom) {
  Fifo fifo(dir_ / "result.fifo");
  const int reader = fifo.OpenReader();
  OpenFile(fifo.path().string(), FileMode::kWrite, 2);

  // Without the stop, only a reader draining the FIFO would end the wait.
  std::thread stopper = StopLater([reader] { ReadUntilEnd(reader); });
  bool parked = false;
  try {
    while (!ErrorPending()) WriteLine(2, Text(1000, 'x'));
  } catch (const DriverParked&) {
    parked = true;
  }
  callReturned_.store(true);
  EXPECT_TRUE(parked) << "ended with " << TakeError();
  ResetFileService();
  stopper.join();
  ::close(reader);
}

// ---------------------------------------------------------------------------------------------
// The signals of failed writes, with the window program's own dispositions: each case runs in a
// child process that sets them as the program's start-up does, or leaves the defaults.

enum class Dispositions { kProgram, kDefault };

// The temporary file a result named path is written to until it is closed.
std::filesystem::path WrittenBeside(const std::filesystem::path& path) {
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().starts_with("." + path.filename().string() + ".")) {
      return entry.path();
    }
  }
  return {};
}

// Writes "abcdefghij" and "ABCDEFGHIJ" to a result after `arrange` has limited it, then ends with
// status 0 when only the second WriteLine raised 75 and the file written holds `kept`.
void WriteTwoLinesAndExit(Dispositions dispositions, const std::function<void()>& arrange,
                          const std::string& path, const std::string& kept) {
  if (dispositions == Dispositions::kProgram) IgnoreWriteSignals();
  OpenFile(path, FileMode::kWrite, 2);
  arrange();
  WriteLine(2, "abcdefghij");
  const std::uint32_t first = TakeError();
  WriteLine(2, "ABCDEFGHIJ");
  const std::uint32_t second = TakeError();
  // The death test's own record of stderr is a file under the same limit.
  rlimit unlimited{};
  ::getrlimit(RLIMIT_FSIZE, &unlimited);
  unlimited.rlim_cur = unlimited.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  const std::string onDisk = testing::ReadFile(WrittenBeside(path));
  std::fprintf(stderr, "first %u second %u kept %zu bytes\n", first, second, onDisk.size());
  std::_Exit(first == 0 && second == 75 && onDisk == kept ? 0 : 1);
}

class FileSignalsDeathTest : public FileEdgesTest {
 protected:
  void SetUp() override {
    FileEdgesTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(FileSignalsDeathTest, FileSizeLimitGives75AndKeepsWhatWasWritten) {
  // A limit on the first line end, and one inside the second line.
  for (auto [limit, kept] : {std::pair<rlim_t, std::string>{12, "abcdefghij\r\n"},
                             std::pair<rlim_t, std::string>{22, "abcdefghij\r\nABCDEFGHIJ"}}) {
    SCOPED_TRACE(limit);
    const std::string path = PathOf("limited" + std::to_string(limit) + ".txt");
    const auto lowerLimit = [limit = limit] {
      rlimit lowered{};
      ::getrlimit(RLIMIT_FSIZE, &lowered);
      lowered.rlim_cur = limit;
      if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) std::_Exit(2);
    };
    EXPECT_EXIT(WriteTwoLinesAndExit(Dispositions::kProgram, lowerLimit, path, kept),
                ::testing::ExitedWithCode(0), "second 75");
    EXPECT_EXIT(WriteTwoLinesAndExit(Dispositions::kDefault, lowerLimit, path, kept),
                ::testing::KilledBySignal(SIGXFSZ), "");
  }
}

TEST_F(FileSignalsDeathTest, AFifoResultWhoseReaderQuitGives75) {
  Fifo fifo(dir_ / "result.fifo");
  const std::string path = fifo.path().string();
  // The reader has gone before the first write.
  const auto quitFirst = [&] {
    const int reader = fifo.OpenReader();
    OpenFile(path, FileMode::kWrite, 3);
    ::close(reader);
  };
  EXPECT_EXIT(
      {
        IgnoreWriteSignals();
        quitFirst();
        WriteLine(3, "abc");
        const std::uint32_t error = TakeError();
        std::fprintf(stderr, "error %u\n", error);
        std::_Exit(error == 75 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "error 75");
  EXPECT_EXIT(
      {
        quitFirst();
        WriteLine(3, "abc");
        std::_Exit(1);
      },
      ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace orvane

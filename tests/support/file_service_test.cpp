/*
 * Tests a service that binds files to numbers: OpenFile, ReadLine, WriteLine, CloseFile and
 * CloseAllFiles report failures through a shared pending ErrorNumber rather than return values,
 * and every call tested does nothing while one is pending. The fixture resets the service and the
 * error state around each test, and ScriptedFileCalls, installed with SetFileCalls, cuts reads
 * into pieces and makes chosen reads, writes or opens fail. Reading tests check that lines come
 * out the same however the bytes arrive. Writing tests check that lines go to a temporary file
 * beside the result, which takes the result's name only when its number is closed. Further tests
 * map failed opens, bad numbers and refused permissions to ErrorNumbers, the last in an
 * unprivileged child process when run as root.
 */
#include "support/file_service.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/error_state.h"
#include "support/posix_file.h"
#include "tests/harness/device_node.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/forwarding_file_calls.h"
#include "tests/harness/line_cases.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads the pending error without clearing it, so the caller can still see it afterwards; the
// permission check turns this value into an exit code.
std::uint32_t Pending() {
  return TheErrorState().pendingError.load();
}

// The pending ErrorNumber, cleared as the per-step check would.
std::uint32_t TakeError() {
  std::uint32_t code = Pending();
  // The code is loaded before Reset, and Reset leaves nothing pending, so a check after each step
  // sees only what that step raised.
  TheErrorState().Reset();
  return code;
}

// The real calls, except that reads deliver at most pieceSize bytes and chosen reads, writes or
// opens fail with a chosen errno.
class ScriptedFileCalls final : public testing::ForwardingFileCalls {
 public:
  // The largest size_t lets reads through at their full size; 1 makes each read deliver a single
  // byte.
  std::size_t pieceSize = std::numeric_limits<std::size_t>::max();
  // The next readFailures reads that would deliver the byte at failOffset fail with readError.
  std::uint64_t failOffset = 0;
  // Errors are stored as positive errno values and returned negated, the way these calls report
  // failures.
  int readError = 0;
  int readFailures = 0;
  int writeError = 0;
  int writeFailures = 0;
  int openError = 0;
  int openFailures = 0;

  // An injected failure uses up one of openFailures and never reaches the system. A real open
  // resets the delivered count for its descriptor, since descriptor numbers are reused after a
  // close and a stale count would shift where failOffset falls.
  int Open(const char* path, int flags, mode_t mode) override {
    if (openFailures > 0) {
      --openFailures;
      return -openError;
    }
    int fd = ForwardingFileCalls::Open(path, flags, mode);
    if (fd >= 0) delivered_[fd] = 0;
    return fd;
  }
  // done counts the bytes already delivered on fd, so failOffset is an offset in the file. A read
  // fails only if the byte at failOffset lies in [done, done + want). Example: pieceSize 1 and
  // failOffset 5 let the reads at done 0 to 4 pass and fail the sixth; done stays 5, so the next
  // read delivers byte 5.
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    std::uint64_t& done = delivered_[fd];
    std::size_t want = std::min(size, pieceSize);
    if (readFailures > 0 && failOffset >= done && failOffset < done + want) {
      --readFailures;
      return -readError;
    }
    ssize_t count = ForwardingFileCalls::Read(fd, buffer, want);
    // Only a positive count moves done on; a zero read at the end or a failure leaves it.
    if (count > 0) done += static_cast<std::uint64_t>(count);
    return count;
  }
  // A scripted failure writes nothing at all, so a test can tell that a refused write left no
  // bytes.
  ssize_t WriteV(int fd, const iovec* pieces, int count) override {
    if (writeFailures > 0) {
      --writeFailures;
      return -writeError;
    }
    return ForwardingFileCalls::WriteV(fd, pieces, count);
  }

 private:
  // Keyed by descriptor; an entry is made by Open, or by operator[] on the first Read of a
  // descriptor that Open never saw.
  std::map<int, std::uint64_t> delivered_;
};

class FileServiceTest : public ::testing::Test {
 protected:
  // A test starts with no bound numbers and no pending error, whatever the test before it left.
  void SetUp() override {
    TheErrorState().Reset();
    ResetFileService();
  }
  void TearDown() override {
    ResetFileService();
    // Removes the pointer to scripted_, a member that is destroyed with the fixture, after the
    // service has been reset.
    SetFileCalls(nullptr);
    TheErrorState().Reset();
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Reads number 1 to its end: the lines, then checks that the end raises 62 with an emptied
  // target, and keeps doing so.
  std::vector<Text> ReadToEnd() {
    std::vector<Text> lines;
    // The guard stops a service that never reports the end after 1000 lines, so the test fails
    // instead of hanging.
    for (int guard = 0; guard < 1000; ++guard) {
      // The "junk" filling shows that the end empties the target rather than leaving it as it was.
      Text target = "junk";
      ReadLine(1, target);
      if (ErrorPending()) {
        EXPECT_EQ(TakeError(), 62u);
        EXPECT_EQ(target, "");
        break;
      }
      lines.push_back(target);
    }
    // One more read after the end checks that the end stays the end.
    Text target = "junk";
    ReadLine(1, target);
    EXPECT_EQ(TakeError(), 62u) << "the end of the file must stay the end";
    EXPECT_EQ(target, "");
    return lines;
  }

  // The one temporary file beside the result named name, where its lines are written until
  // the number is closed.
  fs::path TemporaryOf(const std::string& name) const {
    fs::path found;
    for (const std::string& entry : testing::FolderEntries(dir_.path())) {
      // Matches a name such as ".out.txt." followed by anything; exactly one such entry must
      // exist.
      if (!entry.starts_with("." + name + ".")) continue;
      EXPECT_TRUE(found.empty()) << "two temporary files for " << name;
      found = dir_ / entry;
    }
    EXPECT_FALSE(found.empty()) << "no temporary file for " << name;
    return found;
  }

  testing::TempDir dir_;
  ScriptedFileCalls scripted_;
};

// ---------------------------------------------------------------------------------------------
// Line rules: the same bytes must give the same lines however the system hands them over.

using testing::LineCase;

// Parameters are a line case and a piece size, where 0 means the real calls with nothing scripted.
class LineRulesTest : public FileServiceTest,
                      public ::testing::WithParamInterface<std::tuple<LineCase, std::size_t>> {};

TEST_P(LineRulesTest, ReadsTheLinesOfTheBytes) {
  const auto& [lineCase, pieceSize] = GetParam();
  WriteFile(dir_ / "table.txt", lineCase.bytes);
  // With piece size 0, scripted_ is not installed and the system hands over whole reads.
  if (pieceSize != 0) {
    scripted_.pieceSize = pieceSize;
    SetFileCalls(&scripted_);
  }
  OpenFile(PathOf("table.txt"), FileMode::kRead, 1);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadToEnd(), std::vector<Text>(lineCase.lines.begin(), lineCase.lines.end()));
}

// Each line case runs four times, named for example with the suffix _WholeReads or _Pieces2.
INSTANTIATE_TEST_SUITE_P(Deliveries, LineRulesTest,
                         ::testing::Combine(::testing::ValuesIn(testing::LineCases()),
                                            ::testing::Values(0u, 1u, 2u, 3u)),
                         [](const auto& info) {
                           std::size_t piece = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) +
                                  (piece == 0 ? "_WholeReads" : "_Pieces" + std::to_string(piece));
                         });

TEST_F(FileServiceTest, LineEndSplitAcrossReadAheadBuffers) {
  // The line end falls on every position around the first read-ahead boundary.
  for (std::size_t length = kReadAheadBytes - 3; length <= kReadAheadBytes + 3; ++length) {
    for (const char* lineEnd : {"\r\n", "\n\r"}) {
      SCOPED_TRACE(::testing::Message() << "length " << length << " end " << int(lineEnd[0]));
      const std::string first(length, 'x');
      WriteFile(dir_ / "long.txt", first + lineEnd + "next" + lineEnd);
      OpenFile(PathOf("long.txt"), FileMode::kRead, 1);
      ASSERT_EQ(TakeError(), 0u);
      EXPECT_EQ(ReadToEnd(), (std::vector<Text>{first, "next"}));
      // Frees number 1 for the next round's OpenFile, which would otherwise raise 55 because the
      // number is still bound.
      CloseFile(1);
    }
  }
}

TEST_F(FileServiceTest, LineLongerThanTheReadAheadBuffer) {
  std::string longLine;
  // A repeating digit pattern, so a piece put back in the wrong place changes the content and not
  // only the length.
  for (std::size_t i = 0; i < 3 * kReadAheadBytes + 17; ++i) {
    longLine.push_back(static_cast<char>('0' + i % 10));
  }
  // The first line ends with "\n", the second with "\r\n", and the third has no line end at all.
  WriteFile(dir_ / "long.txt", longLine + "\nshort\r\n" + longLine);
  OpenFile(PathOf("long.txt"), FileMode::kRead, 1);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadToEnd(), (std::vector<Text>{longLine, "short", longLine}));
}

TEST_F(FileServiceTest, ReadingAFileThatGrowsAfterItsEnd) {
  // Running out of bytes is not the end for good, unlike byte 26.
  WriteFile(dir_ / "grow.txt", "a\r\n");
  OpenFile(PathOf("grow.txt"), FileMode::kRead, 1);
  EXPECT_EQ(ReadToEnd(), std::vector<Text>{"a"});
  // The literal is split in two because "\x1ac" would be read as a single hex escape; the line
  // after the end byte must never be delivered.
  std::ofstream(dir_ / "grow.txt", std::ios::binary | std::ios::app) << "b\r\n\x1a"
                                                                        "c\r\n";
  EXPECT_EQ(ReadToEnd(), std::vector<Text>{"b"});
}

// ---------------------------------------------------------------------------------------------
// Read failures.

TEST_F(FileServiceTest, ReadFailureInsideALineDropsTheGatheredBytes) {
  struct Case {
    int error;
    std::uint32_t expected;
  };
  // EIO and EINVAL must give 75, and EACCES and EPERM must give 70.
  for (Case failure : {Case{EIO, 75}, Case{EINVAL, 75}, Case{EACCES, 70}, Case{EPERM, 70}}) {
    SCOPED_TRACE(failure.error);
    WriteFile(dir_ / "t.txt", "abc\ndef\n");
    scripted_.pieceSize = 1;
    scripted_.failOffset = 5;  // the "e" of the second line
    scripted_.readError = failure.error;
    scripted_.readFailures = 1;
    SetFileCalls(&scripted_);
    OpenFile(PathOf("t.txt"), FileMode::kRead, 1);
    Text target;
    ReadLine(1, target);
    EXPECT_EQ(target, "abc");
    // The failure falls while "d" is being gathered: the read raises the error, leaves the target
    // as it was and drops the "d".
    target = "keep";
    ReadLine(1, target);
    EXPECT_EQ(TakeError(), failure.expected);
    EXPECT_EQ(target, "keep");
    ASSERT_TRUE(DescribeFile(1).has_value()) << "the file stays open after a read failure";
    // Reading picks up at "e", and the dropped "d" is not read again, so the rest of the line is
    // "ef".
    EXPECT_EQ(ReadToEnd(), std::vector<Text>{"ef"});
    CloseFile(1);
  }
}

TEST_F(FileServiceTest, ReadFailureAfterALineEndStillDeliversTheLine) {
  WriteFile(dir_ / "t.txt", "abc\r\ndef");
  scripted_.pieceSize = 1;
  scripted_.failOffset = 4;  // the LF that would complete the line end
  scripted_.readError = EIO;
  scripted_.readFailures = 1;
  SetFileCalls(&scripted_);
  OpenFile(PathOf("t.txt"), FileMode::kRead, 1);
  Text target;
  ReadLine(1, target);
  // The CR alone already ended "abc", so this ReadLine both fills the target and leaves 75
  // pending.
  EXPECT_EQ(target, "abc");
  EXPECT_EQ(TakeError(), 75u);
  // The LF was never taken as part of the line end, so it now ends an empty line.
  EXPECT_EQ(ReadToEnd(), (std::vector<Text>{"", "def"}));
}

// failOffset 0 with full-size reads fails the first read, which OpenFile makes itself. The open
// still binds the number: a second open gives 55, and CloseFile frees it.
TEST_F(FileServiceTest, FailureOfTheOpeningReadLeavesTheNumberBound) {
  for (auto [error, expected] : {std::pair{EIO, 75u}, std::pair{EACCES, 70u}}) {
    WriteFile(dir_ / "t.txt", "abc\r\n");
    scripted_.failOffset = 0;
    scripted_.readError = error;
    scripted_.readFailures = 1;
    SetFileCalls(&scripted_);
    OpenFile(PathOf("t.txt"), FileMode::kRead, 1);
    EXPECT_EQ(TakeError(), expected);
    ASSERT_TRUE(DescribeFile(1).has_value());
    OpenFile(PathOf("t.txt"), FileMode::kRead, 1);
    EXPECT_EQ(TakeError(), 55u);
    CloseFile(1);
    EXPECT_FALSE(DescribeFile(1).has_value());
  }
}

// With 2-byte pieces, the read covering bytes 4 and 5 fails three times with EINTR and the open
// fails twice; all are retried, and no error is left pending.
TEST_F(FileServiceTest, InterruptedCallsAreRetried) {
  WriteFile(dir_ / "t.txt", "abc\r\ndef\r\n");
  scripted_.pieceSize = 2;
  scripted_.failOffset = 4;
  scripted_.readError = EINTR;
  scripted_.readFailures = 3;
  scripted_.openError = EINTR;
  scripted_.openFailures = 2;
  SetFileCalls(&scripted_);
  OpenFile(PathOf("t.txt"), FileMode::kRead, 1);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadToEnd(), (std::vector<Text>{"abc", "def"}));

  // scripted_ is still installed, so both writes go through it and fail with EINTR before the line
  // gets through.
  scripted_.writeError = EINTR;
  scripted_.writeFailures = 2;
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  WriteLine(2, "x");
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "x\r\n");
}

// ---------------------------------------------------------------------------------------------
// Writing.

TEST_F(FileServiceTest, EveryLineIsWithTheSystemWhenWriteLineReturns) {
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  ASSERT_EQ(TakeError(), 0u);
  // The temporary file exists from the moment of the open, before any line is written.
  const fs::path written = TemporaryOf("out.txt");
  // The expected bytes on disk add up step by step. The last line holds a zero byte, a CR and
  // other control or high bytes, and they must be written unchanged; the s suffix keeps the zero
  // byte inside the std::string.
  const std::vector<std::pair<Text, std::string>> steps = {
      {"abc", "abc\r\n"},
      {"", "abc\r\n\r\n"},
      {"  -8.58 ", "abc\r\n\r\n  -8.58 \r\n"},
      {"z\0\x1a\r\xff"s, "abc\r\n\r\n  -8.58 \r\nz\0\x1a\r\xff\r\n"s},
  };
  for (const auto& [line, onDisk] : steps) {
    WriteLine(2, line);
    EXPECT_EQ(TakeError(), 0u);
    EXPECT_EQ(ReadFile(written), onDisk) << "before the file is closed";
    // The position counts every byte written so far, line ends included.
    EXPECT_EQ(DescribeFile(2)->position, onDisk.size());
  }
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), steps.back().second);
  // After the close only the result is left; the temporary file is gone.
  EXPECT_EQ(testing::FolderEntries(dir_.path()), std::vector<std::string>{"out.txt"});
}

// A result is put in place whole when its number is closed; until then an existing file keeps
// its bytes and a new name holds an empty file. The end of the run before the close leaves the
// old file, or no file, and no temporary file.
TEST_F(FileServiceTest, AResultReplacesItsNameOnlyWhenClosed) {
  // umask can only be read by setting it, so it is set and put back; a new file's expected mode is
  // 0666 with these bits cleared.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string old(100, 'q');
  struct Case {
    const char* what;
    bool existed;
    bool closed;  // by its number, or by the end of the run
  };
  for (Case c : {Case{"old file, closed", true, true}, Case{"old file, run ended", true, false},
                 Case{"new name, closed", false, true}, Case{"new name, run ended", false, false}}) {
    SCOPED_TRACE(c.what);
    const fs::path result = dir_ / "out.txt";
    fs::remove(result);
    if (c.existed) {
      WriteFile(result, old);
      // 0640 differs from what a new file gets, so the final check shows the mode was carried
      // over.
      fs::permissions(result, fs::perms(0640));
    }
    OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
    WriteLine(2, "1.5");
    WriteLine(2, "2.5");
    ASSERT_EQ(TakeError(), 0u);
    EXPECT_EQ(ReadFile(result), c.existed ? old : "") << "while the result is written";
    EXPECT_EQ(ReadFile(TemporaryOf("out.txt")), "1.5\r\n2.5\r\n");

    if (c.closed) {
      CloseFile(2);
    } else {
      CloseAllFiles();
    }
    EXPECT_EQ(TakeError(), 0u);
    const std::vector<std::string> left = testing::FolderEntries(dir_.path());
    if (!c.closed) {
      EXPECT_EQ(ReadFile(result), c.existed ? old : "");
      // An unclosed new name leaves nothing behind, not even the empty file the open made.
      EXPECT_EQ(left, c.existed ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(ReadFile(result), "1.5\r\n2.5\r\n");
    EXPECT_EQ(left, std::vector<std::string>{"out.txt"});
    struct stat status {};
    ASSERT_EQ(::stat(result.c_str(), &status), 0);
    // A replacement keeps the old 0640; a new file gets 0666 less the umask, so umask 022 gives
    // 0644.
    EXPECT_EQ(status.st_mode & 0777, c.existed ? 0640u : 0666u & ~mask);
  }
}

TEST_F(FileServiceTest, WriteFailuresOfTheSystem) {
  struct Case {
    int error;
    std::uint32_t expected;
  };
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  // Installed after the open, which therefore goes to the real calls; only the writes below are
  // scripted.
  SetFileCalls(&scripted_);
  for (Case failure :
       {Case{EACCES, 70}, Case{EPERM, 70}, Case{ENOSPC, 75}, Case{EDQUOT, 75}, Case{EIO, 75}}) {
    SCOPED_TRACE(failure.error);
    scripted_.writeError = failure.error;
    scripted_.writeFailures = 1;
    WriteLine(2, "lost");
    EXPECT_EQ(TakeError(), failure.expected);
    WriteLine(2, "kept");
    // Every failure is followed by a write that succeeds, so five "kept" lines reach the temporary
    // file and no "lost" one does.
    EXPECT_EQ(TakeError(), 0u) << "the file stays open after a write failure";
  }
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += "kept\r\n";
  EXPECT_EQ(ReadFile(TemporaryOf("out.txt")), expected) << "a refused write leaves nothing";
  // A result that missed lines is never put in place.
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  // After a failed write, closing raises nothing and leaves neither a result nor a temporary file.
  EXPECT_EQ(testing::FolderEntries(dir_.path()), std::vector<std::string>{});
}

TEST_F(FileServiceTest, FullDeviceGives75) {
  const fs::path full = dir_ / "full";
  // Making a device node may be refused here, and then the test is skipped.
  if (!testing::MakeCharacterDevice(full, testing::kFullDeviceMajor, testing::kFullDeviceMinor)) {
    GTEST_SKIP() << "no device node can be made here";
  }
  OpenFile(full.string(), FileMode::kWrite, 2);
  ASSERT_EQ(TakeError(), 0u);
  WriteLine(2, "abc");
  // The line is refused once it reaches the device; that gives 75, and the number stays bound.
  EXPECT_EQ(TakeError(), 75u);
  EXPECT_TRUE(DescribeFile(2).has_value());
}

// ---------------------------------------------------------------------------------------------
// Opening: names and the ErrorNumbers of failed opens.

TEST_F(FileServiceTest, OpenFailuresOfTheFileSystem) {
  WriteFile(dir_ / "plain.txt", "x");
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string name;
    FileMode mode;
    std::uint32_t expected;
  };
  // A missing file gives 53 but a missing folder gives 76, as does a name below a plain file. A
  // folder gives 70 in either mode, an empty name 53 in either mode, and both a 5000-byte path and
  // a 256-byte final name 76.
  const Case cases[] = {
      {PathOf("missing.txt"), FileMode::kRead, 53},
      {PathOf("nofolder/missing.txt"), FileMode::kRead, 76},
      {PathOf("nofolder/missing.txt"), FileMode::kWrite, 76},
      {PathOf("no1/no2/missing.txt"), FileMode::kRead, 76},
      {PathOf("plain.txt/inner.txt"), FileMode::kRead, 76},
      {PathOf("folder"), FileMode::kRead, 70},
      {PathOf("folder"), FileMode::kWrite, 70},
      {PathOf("folder/"), FileMode::kRead, 70},
      {"", FileMode::kRead, 53},
      {"", FileMode::kWrite, 53},
      {PathOf(std::string(5000, 'n')), FileMode::kRead, 76},
      {PathOf(std::string(252, 'n') + ".txt"), FileMode::kWrite, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 200));
    OpenFile(c.name, c.mode, 1);
    EXPECT_EQ(TakeError(), c.expected);
    // None of these opens binds number 1.
    EXPECT_FALSE(DescribeFile(1).has_value()) << "the number stays free";
  }
  // The refused write open left the folder in place.
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

TEST_F(FileServiceTest, SocketGivesDeviceUnavailable) {
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = PathOf("sock");
  // The address was zeroed and copy writes no terminator, so the path must be shorter than
  // sun_path to stay zero-terminated.
  if (path.size() >= sizeof address.sun_path) GTEST_SKIP() << "temporary folder name too long";
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  OpenFile(path, FileMode::kRead, 1);
  // Opening a bound socket for reading must give 68.
  EXPECT_EQ(TakeError(), 68u);
  ::close(sock);
}

TEST_F(FileServiceTest, OpenErrorsReportedByTheSystem) {
  const std::pair<int, std::uint32_t> cases[] = {
      {ENOTDIR, 76}, {EACCES, 70},       {EPERM, 70},  {EROFS, 70},     {ETXTBSY, 70},
      {EISDIR, 70},  {ENXIO, 68},        {ENODEV, 68}, {ENOMEDIUM, 68}, {EMFILE, 53},
      {ENFILE, 53},  {ENAMETOOLONG, 76}, {ELOOP, 53},  {EINVAL, 53},
  };
  // Each case fails exactly one open with the chosen errno before it reaches the system.
  SetFileCalls(&scripted_);
  for (auto [error, expected] : cases) {
    SCOPED_TRACE(error);
    scripted_.openError = error;
    scripted_.openFailures = 1;
    OpenFile(PathOf("plain.txt"), FileMode::kWrite, 1);
    EXPECT_EQ(TakeError(), expected);
    EXPECT_FALSE(DescribeFile(1).has_value());
  }
}

TEST_F(FileServiceTest, NameRules) {
  fs::create_directory(dir_ / "sub");
  // A backslash separates folders like a slash.
  OpenFile(PathOf("sub") + "\\back.txt", FileMode::kWrite, 2);
  WriteLine(2, "1");
  CloseFile(2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(ReadFile(dir_ / "sub" / "back.txt"), "1\r\n");
  CloseFile(2);
  // A zero byte ends the name.
  OpenFile(PathOf("cut.txt") + "\0.more"s, FileMode::kWrite, 2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "cut.txt"));
  CloseFile(2);
  // Device-like names are ordinary names.
  OpenFile(PathOf("SCRN:"), FileMode::kWrite, 3);
  OpenFile(PathOf("com1:"), FileMode::kWrite, 4);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "SCRN:"));
  EXPECT_TRUE(fs::exists(dir_ / "com1:"));
}

// ---------------------------------------------------------------------------------------------
// Numbers.

TEST_F(FileServiceTest, NumberRules) {
  WriteFile(dir_ / "in.txt", "first\r\n");
  OpenFile(PathOf("in.txt"), FileMode::kRead, 1);
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  ASSERT_EQ(TakeError(), 0u);

  struct Case {
    const char* what;
    std::function<void()> call;
    std::uint32_t expected;
  };
  // Every read below must fail before it touches the target.
  Text target = "unchanged";
  // Number 0, negative numbers and free numbers give 52 for open, read and write, except that a
  // write to a negative number is ignored; a close ignores any number that is not bound. Reading a
  // writing file gives 75, and writing a reading file gives 54.
  const Case cases[] = {
      {"open 0", [] { OpenFile("x", FileMode::kRead, 0); }, 52},
      {"open -3", [] { OpenFile("x", FileMode::kWrite, -3); }, 52},
      {"open bound", [&] { OpenFile(PathOf("other.txt"), FileMode::kWrite, 1); }, 55},
      {"read 0", [&] { ReadLine(0, target); }, 52},
      {"read -1", [&] { ReadLine(-1, target); }, 52},
      {"read free", [&] { ReadLine(7, target); }, 52},
      {"read a writing file", [&] { ReadLine(2, target); }, 75},
      {"write 0", [] { WriteLine(0, "x"); }, 52},
      {"write free", [] { WriteLine(7, "x"); }, 52},
      {"write negative", [] { WriteLine(-1, "x"); }, 0},
      {"write a reading file", [] { WriteLine(1, "x"); }, 54},
      {"close free", [] { CloseFile(7); }, 0},
      {"close 0", [] { CloseFile(0); }, 0},
      {"close negative", [] { CloseFile(-2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    EXPECT_EQ(TakeError(), c.expected);
  }
  EXPECT_EQ(target, "unchanged");
  EXPECT_FALSE(fs::exists(dir_ / "other.txt"));
  EXPECT_EQ(ReadFile(dir_ / "in.txt"), "first\r\n");
  // Number 2 is still open, so out.txt is still the empty file made by its open.
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "");
  // The bound file was left untouched by the refused open.
  EXPECT_EQ(ReadToEnd(), std::vector<Text>{"first"});
}

TEST_F(FileServiceTest, LargeNumbersCostNoMoreThanSmallOnes) {
  // The largest int32 is used as a number and must behave like a small one.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  OpenFile(PathOf("big.txt"), FileMode::kWrite, big);
  WriteLine(big, "v");
  EXPECT_EQ(TakeError(), 0u);
  CloseFile(big);
  EXPECT_FALSE(DescribeFile(big).has_value());
  EXPECT_EQ(ReadFile(dir_ / "big.txt"), "v\r\n");
}

TEST_F(FileServiceTest, NothingHappensWhileAnErrorIsPending) {
  WriteFile(dir_ / "in.txt", "first\r\nsecond\r\n");
  OpenFile(PathOf("in.txt"), FileMode::kRead, 1);
  OpenFile(PathOf("out.txt"), FileMode::kWrite, 2);
  ASSERT_EQ(TakeError(), 0u);

  // With 53 pending, every call below is skipped, and TakeError returns 53 rather than a code
  // those calls would raise, such as 52 for number 0.
  RaiseError(53);
  OpenFile(PathOf("new.txt"), FileMode::kWrite, 3);
  OpenFile(PathOf("in.txt"), FileMode::kRead, 4);
  OpenFile("x", FileMode::kRead, 0);
  Text target = "unchanged";
  ReadLine(1, target);
  ReadLine(9, target);
  WriteLine(2, "x");
  WriteLine(9, "x");
  CloseFile(1);
  CloseAllFiles();
  EXPECT_EQ(TakeError(), 53u);

  EXPECT_EQ(target, "unchanged");
  EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
  EXPECT_FALSE(DescribeFile(4).has_value());
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "");
  ASSERT_TRUE(DescribeFile(2).has_value());
  // The skipped ReadLine did not move number 1 on, and the skipped closes did not unbind it.
  EXPECT_EQ(ReadToEnd(), (std::vector<Text>{"first", "second"}));
}

TEST_F(FileServiceTest, CloseAllFilesFromTheShutdownThread) {
  // The driver thread parks and says so through a relaxed flag alone: only the service's own
  // locking orders its file table against the shutdown's CloseAllFiles.
  std::atomic<bool> parked{false};
  std::thread driver([&] {
    OpenFile(PathOf("a.txt"), FileMode::kWrite, 1);
    OpenFile(PathOf("b.txt"), FileMode::kWrite, 5);
    WriteLine(1, "a");
    WriteLine(5, "b");
    parked.store(true, std::memory_order_relaxed);
  });
  while (!parked.load(std::memory_order_relaxed)) std::this_thread::yield();
  // The main thread closes numbers that another thread bound, so the file table is shared across
  // threads.
  CloseAllFiles();
  driver.join();
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_FALSE(DescribeFile(1).has_value());
  EXPECT_FALSE(DescribeFile(5).has_value());
  // Results never closed by their numbers are not put in place.
  EXPECT_EQ(testing::FolderEntries(dir_.path()), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// Permissions. Root passes every permission check, so there the check runs in a child process
// that has become the unprivileged user nobody.

constexpr int kCannotProduce = 201;

// Runs check where permission checks apply and returns its exit code, or kCannotProduce.
int RunUnprivileged(const std::function<int()>& check) {
  // Without root, permission checks already apply in this process.
  if (::geteuid() != 0) return check();
  // Forking keeps the change of user out of the test process; the child's exit code carries the
  // check's result.
  pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // setgroups and setgid need privilege, so they come before setuid gives it up.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kCannotProduce);
    }
    ::_exit(check());
  }
  int status = 0;
  // A failed fork, a failed wait or an exit by signal gives -1, which matches neither 70 nor
  // kCannotProduce.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileServiceTest, PermissionRefusedGives70) {
  WriteFile(dir_ / "readonly.txt", "keep\r\n");
  fs::permissions(dir_ / "readonly.txt", fs::perms(0444));
  WriteFile(dir_ / "secret.txt", "x\r\n");
  fs::permissions(dir_ / "secret.txt", fs::perms(0));
  struct Case {
    const char* name;
    FileMode mode;
    int rawFlags;
  };
  for (Case c : {Case{"readonly.txt", FileMode::kWrite, O_WRONLY},
                 Case{"secret.txt", FileMode::kRead, O_RDONLY}}) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    int result = RunUnprivileged([&] {
      // The raw open is tried first; if it still succeeds, the refusal cannot be produced here and
      // the case is skipped.
      int fd = ::open(path.c_str(), c.rawFlags);
      if (fd >= 0) {
        ::close(fd);
        return kCannotProduce;
      }
      TheErrorState().Reset();
      OpenFile(path, c.mode, 1);
      // The exit code carries the pending error plus 100 if number 1 is bound, so 70 means refused
      // and left free, and 170 means refused but bound.
      return static_cast<int>(Pending()) + (DescribeFile(1).has_value() ? 100 : 0);
    });
    if (result == kCannotProduce) GTEST_SKIP() << "permission checks cannot be made to fail";
    EXPECT_EQ(result, 70) << "70 with the number left free";
  }
  // The refused write open did not touch the read-only file.
  EXPECT_EQ(ReadFile(dir_ / "readonly.txt"), "keep\r\n");
}

}  // namespace
}  // namespace orvane

// orvane-convert itself, started as a shell starts it: what each kind of RESULT is afterwards,
// what each kind of TABLE source gives, and batches stopped by signals at random moments.

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/device_node.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/expected_summary.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"
#include "tests/orvane-convert/in_process_convert.h"

#ifndef ORVANE_CONVERT
#error "ORVANE_CONVERT must name the orvane-convert program"
#endif

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::FolderEntries;
using testing::ReadFile;
using testing::WriteFile;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

struct Ended {
  bool signaled = false;
  int code = -1;  // the exit status, or the number of the signal that ended it
  std::string out;
  std::string err;
};

// How the program is started. Its standard input is a pipe fed with `input` (in small pieces
// with pauses when slowInput); stdinFd replaces that pipe with a descriptor of the test's own.
struct Launch {
  std::vector<std::string> args;
  std::string input;
  bool slowInput = false;
  bool nonBlockingInput = false;  // the pipe is O_NONBLOCK, as a parent may leave it
  int stdinFd = -1;
  int fd3 = -1;           // given to the program as descriptor 3, as process substitution does
  std::string asNobody;   // run as the user nobody, from this copy of the program
  int ignoredSignal = 0;  // started with this signal ignored, as nohup does
  bool closed[3] = {};    // standard descriptors closed, as `<&-`, `>&-` and `2>&-` leave them
  int stdoutFd = -1;      // standard output on this descriptor instead of a pipe
  rlim_t openFiles = 0;   // a limit on open descriptors, as `ulimit -n` sets it
  std::string libraryPath;  // LD_LIBRARY_PATH: where the loader looks first for a library
  std::string fontconfigFile;  // FONTCONFIG_FILE: the fontconfig configuration read instead

  static Launch Of(std::vector<std::string> args) {
    Launch launch;
    launch.args = std::move(args);
    return launch;
  }
  Launch&& SlowInput(std::string bytes, bool nonBlocking = false) && {
    input = std::move(bytes);
    slowInput = true;
    nonBlockingInput = nonBlocking;
    return std::move(*this);
  }
  Launch&& Fd3(int fd) && {
    fd3 = fd;
    return std::move(*this);
  }
  // The copy must be where nobody can reach it: the build folder may be in a private home.
  Launch&& AsNobody(std::string copy) && {
    asNobody = std::move(copy);
    return std::move(*this);
  }
};

// A writer whose reader went away gets EPIPE instead of ending the test (the signal stays
// pending on this thread, which ends soon after).
void WriteSlowly(int fd, const std::string& bytes, bool slow) {
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
  const std::size_t piece = slow ? 4096 : bytes.size();
  for (std::size_t at = 0; at < bytes.size();) {
    if (slow) std::this_thread::sleep_for(200us);
    const ssize_t written = ::write(fd, bytes.data() + at, std::min(piece, bytes.size() - at));
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      break;  // the program stopped reading
    }
    at += static_cast<std::size_t>(written);
  }
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

// Started with the dispositions a shell gives (every signal default, none blocked, unless the
// launch ignores one); the test's own dispositions do not leak into the program.
pid_t Start(const Launch& launch, int in, int out, int err) {
  std::vector<std::string> storage{launch.asNobody.empty() ? ORVANE_CONVERT : launch.asNobody};
  storage.insert(storage.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The environment is made before the fork: the child only calls what is safe after it.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name(*variable);
    if ((launch.libraryPath.empty() || !name.starts_with("LD_LIBRARY_PATH=")) &&
        (launch.fontconfigFile.empty() || !name.starts_with("FONTCONFIG_FILE="))) {
      variables.emplace_back(name);
    }
  }
  if (!launch.libraryPath.empty()) variables.push_back("LD_LIBRARY_PATH=" + launch.libraryPath);
  if (!launch.fontconfigFile.empty()) {
    variables.push_back("FONTCONFIG_FILE=" + launch.fontconfigFile);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child != 0) return child;
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  if (launch.ignoredSignal != 0) ::signal(launch.ignoredSignal, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(in, 0);
  ::dup2(launch.stdoutFd >= 0 ? launch.stdoutFd : out, 1);
  ::dup2(err, 2);
  for (int fd = 0; fd <= 2; ++fd) {
    if (launch.closed[fd]) ::close(fd);
  }
  // SIGQUIT would leave a core file in the test's working folder.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (launch.openFiles != 0) {
    const rlimit files{launch.openFiles, launch.openFiles};
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  // dup2 onto itself would keep the close-on-exec flag.
  if (launch.fd3 == 3) ::fcntl(3, F_SETFD, 0);
  if (launch.fd3 >= 0 && launch.fd3 != 3) ::dup2(launch.fd3, 3);
  ::umask(022);
  if (!launch.asNobody.empty() &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    ::_exit(126);
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

Ended Wait(pid_t child) {
  Ended ended;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ended.signaled = WIFSIGNALED(status);
  ended.code = ended.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
  return ended;
}

Ended RunProgram(const Launch& launch) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  if (launch.nonBlockingInput) ::fcntl(in[0], F_SETFL, O_NONBLOCK);
  const pid_t child = Start(launch, launch.stdinFd >= 0 ? launch.stdinFd : in[0], out[1], err[1]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::thread writer([&] {
    WriteSlowly(in[1], launch.input, launch.slowInput);
    ::close(in[1]);
  });
  std::string errText;
  std::thread errReader([&] { errText = ReadAll(err[0]); });
  const std::string outText = ReadAll(out[0]);
  errReader.join();
  writer.join();
  ::close(out[0]);
  ::close(err[0]);
  Ended ended = Wait(child);
  ended.out = outText;
  ended.err = errText;
  return ended;
}

// A FIFO's other end, served by a thread while the program runs.
class FifoPeer {
 public:
  // Reads everything written to the FIFO at path.
  static FifoPeer Reader(const fs::path& path) {
    FifoPeer peer;
    peer.thread_ = std::thread([&bytes = *peer.bytes_, path] {
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0) return;
      bytes = ReadAll(fd);
      ::close(fd);
    });
    return peer;
  }
  // Writes bytes to the FIFO at path in small pieces with pauses.
  static FifoPeer SlowWriter(const fs::path& path, std::string bytes) {
    FifoPeer peer;
    peer.thread_ = std::thread([path, bytes = std::move(bytes)] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      WriteSlowly(fd, bytes, true);
      ::close(fd);
    });
    return peer;
  }
  // What a reader read; waits for the thread.
  std::string Finish() {
    if (thread_.joinable()) thread_.join();
    return *bytes_;
  }
  ~FifoPeer() {
    if (thread_.joinable()) thread_.join();
  }
  FifoPeer(FifoPeer&&) = default;

 private:
  FifoPeer() = default;
  std::unique_ptr<std::string> bytes_ = std::make_unique<std::string>();
  std::thread thread_;
};

class ConvertProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_ = testing::TableLines({});
    tableBytes_ = testing::JoinLines(lines_, testing::LineEnd::kCrLf);
    expected_ = testing::ExpectedResultBytes(lines_, ',');
    table_ = (dir_ / "table.txt").string();
    WriteFile(table_, tableBytes_);
  }

  testing::TempDir dir_;
  std::vector<std::string> lines_;
  std::string tableBytes_;
  std::string expected_;
  std::string table_;
};

TEST_F(ConvertProgramTest, EachKindOfResultIsWrittenWithoutReplacingWhatItIs) {
  const fs::path folder = dir_ / "results";
  struct Case {
    const char* what;
    std::string result;             // the RESULT argument
    std::function<bool()> prepare;  // false: the case cannot be made here
    std::function<void(const Ended&)> check;
    std::vector<std::string> entries;  // the folder afterwards
  };
  const auto mode = [](const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
  };
  const fs::path file = folder / "result.txt";
  std::optional<FifoPeer> reader;
  const Case cases[] = {
      {"a new name",
       file.string(),
       [] { return true; },
       [&](const Ended&) {
         EXPECT_TRUE(ReadFile(file) == expected_);
         EXPECT_EQ(mode(file).st_mode & 07777, 0644u);
       },
       {"result.txt"}},
      {"a regular file of mode 0600",
       file.string(),
       [&] {
         WriteFile(file, "old\r\n");
         return ::chmod(file.c_str(), 0600) == 0;
       },
       [&](const Ended&) {
         EXPECT_TRUE(ReadFile(file) == expected_);
         EXPECT_EQ(mode(file).st_mode & 07777, 0600u);
       },
       {"result.txt"}},
      {"a regular file of mode 0444 owned by another user",
       file.string(),
       [&] {
         WriteFile(file, "old\r\n");
         // Only root can give a file away; elsewhere the mode alone is checked.
         if (::geteuid() == 0 && ::chown(file.c_str(), kNobody, kNobody) != 0) return false;
         return ::chmod(file.c_str(), 0444) == 0;
       },
       [&](const Ended&) {
         EXPECT_TRUE(ReadFile(file) == expected_);
         EXPECT_EQ(mode(file).st_mode & 07777, 0444u);
         if (::geteuid() == 0) {
           EXPECT_EQ(mode(file).st_uid, kNobody);
           EXPECT_EQ(mode(file).st_gid, kNobody);
         }
       },
       {"result.txt"}},
      {"a symlink",
       (folder / "link.txt").string(),
       [&] {
         WriteFile(folder / "target.txt", "old\r\n");
         fs::create_symlink("target.txt", folder / "link.txt");
         return true;
       },
       [&](const Ended&) {
         EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
         EXPECT_EQ(fs::read_symlink(folder / "link.txt"), "target.txt");
         EXPECT_TRUE(ReadFile(folder / "target.txt") == expected_);
       },
       {"link.txt", "target.txt"}},
      {"a dangling symlink into a subfolder",
       (folder / "link.txt").string(),
       [&] {
         fs::create_directory(folder / "sub");
         fs::create_symlink("sub/new.txt", folder / "link.txt");
         return true;
       },
       [&](const Ended&) {
         EXPECT_EQ(fs::read_symlink(folder / "link.txt"), "sub/new.txt");
         EXPECT_TRUE(ReadFile(folder / "sub/new.txt") == expected_);
         EXPECT_EQ(FolderEntries(folder / "sub"), std::vector<std::string>{"new.txt"});
       },
       {"link.txt", "sub"}},
      {"a FIFO with a reader",
       (folder / "fifo").string(),
       [&] {
         if (::mkfifo((folder / "fifo").c_str(), 0644) != 0) return false;
         reader.emplace(FifoPeer::Reader(folder / "fifo"));
         return true;
       },
       [&](const Ended&) {
         EXPECT_TRUE(reader->Finish() == expected_);
         EXPECT_TRUE(S_ISFIFO(mode(folder / "fifo").st_mode));
       },
       {"fifo"}},
      {"a character device node",
       (folder / "null").string(),
       [&] {
         return testing::MakeCharacterDevice(folder / "null", testing::kNullDeviceMajor,
                                             testing::kNullDeviceMinor);
       },
       [&](const Ended&) {
         const struct stat status = mode(folder / "null");
         EXPECT_TRUE(S_ISCHR(status.st_mode));
         EXPECT_EQ(status.st_rdev, makedev(testing::kNullDeviceMajor, testing::kNullDeviceMinor));
       },
       {"null"}},
      {"- for standard output",
       "-",
       [] { return true; },
       [&](const Ended& ended) { EXPECT_TRUE(ended.out == expected_); },
       {}},
      // What /dev/stdout leads to, for a program whose standard output is a pipe.
      {"the link of standard output",
       "/proc/self/fd/1",
       [] { return true; },
       [&](const Ended& ended) { EXPECT_TRUE(ended.out == expected_); },
       {}},
  };
  std::string notPrepared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directory(folder);
    reader.reset();
    if (!c.prepare()) {
      notPrepared += std::string(notPrepared.empty() ? "" : ", ") + c.what;
      continue;
    }
    const Ended ended = RunProgram(Launch::Of({"-m", "comma", table_, c.result}));
    EXPECT_FALSE(ended.signaled);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    c.check(ended);
    EXPECT_EQ(FolderEntries(folder), c.entries);
  }
  if (!notPrepared.empty()) GTEST_SKIP() << "could not be set up here: " << notPrepared;
}

TEST_F(ConvertProgramTest, EachKindOfTableSourceIsReadOrRefusedWithItsReason) {
  const fs::path result = dir_ / "out/result.txt";
  fs::create_directory(dir_ / "out");
  fs::permissions(dir_ / "out", fs::perms::all);
  fs::create_directory(dir_ / "folder");
  const fs::path copy = dir_ / "orvane-convert";
  fs::copy_file(ORVANE_CONVERT, copy);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  WriteFile(dir_ / "secret.txt", tableBytes_);
  fs::permissions(dir_ / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);

  const auto damaged = [&](const char* name,
                           const std::function<void(std::vector<std::string>&)>& damage) {
    std::vector<std::string> lines = lines_;
    damage(lines);
    WriteFile(dir_ / name, testing::JoinLines(lines, testing::LineEnd::kCrLf));
    return (dir_ / name).string();
  };
  const int middle = testing::DataFileLine(98, 152);
  const std::string deleted =
      damaged("deleted.txt", [&](auto& l) { l.erase(l.begin() + middle - 1); });
  // A regular file with no line end within the bound: sparse, so it costs no disk.
  const std::string endless = (dir_ / "endless.txt").string();
  WriteFile(endless, "x");
  fs::resize_file(endless, 20 * 1024 * 1024);
  const bool zeroDevice = testing::MakeCharacterDevice(dir_ / "zero", testing::kZeroDeviceMajor,
                                                       testing::kZeroDeviceMinor);

  int substitution[2];
  ASSERT_EQ(::pipe2(substitution, O_CLOEXEC), 0);
  std::thread substitutionWriter;

  struct Case {
    const char* what;
    Launch launch;
    int status;
    std::string message;  // after "orvane-convert: TABLE: "; empty for success
    std::string tableName;
    std::function<void()> before = [] {};
  };
  std::optional<FifoPeer> writer;
  const std::string tooLong = "line 1 is longer than 16,777,216 bytes: not a table";
  std::vector<Case> cases = {
      {"a file", Launch::Of({table_}), 0, "", table_},
      {"- from a pipe", Launch::Of({"-"}).SlowInput(tableBytes_), 0, "", "-"},
      {"the link of standard input from a pipe",
       Launch::Of({"/proc/self/fd/0"}).SlowInput(tableBytes_), 0, "", "/proc/self/fd/0"},
      {"- from a non-blocking pipe", Launch::Of({"-"}).SlowInput(tableBytes_, true), 0, "", "-"},
      {"a FIFO with a slow writer", Launch::Of({(dir_ / "fifo").string()}), 0, "",
       (dir_ / "fifo").string(),
       [&] {
         ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
         writer.emplace(FifoPeer::SlowWriter(dir_ / "fifo", tableBytes_));
       }},
      {"process substitution", Launch::Of({"/proc/self/fd/3"}).Fd3(substitution[0]), 0, "",
       "/proc/self/fd/3",
       [&] {
         substitutionWriter = std::thread([&] {
           WriteSlowly(substitution[1], tableBytes_, true);
           ::close(substitution[1]);
         });
       }},
      {"a folder", Launch::Of({(dir_ / "folder").string()}), 3, "is a folder, not a table",
       (dir_ / "folder").string()},
      {"a missing name", Launch::Of({(dir_ / "missing.txt").string()}), 3,
       "cannot open the table: No such file or directory", (dir_ / "missing.txt").string()},
      {"an unreadable file", Launch::Of({(dir_ / "secret.txt").string()}).AsNobody(copy.string()),
       3, "cannot open the table: Permission denied", (dir_ / "secret.txt").string()},
      // One refusal of the reader, for its status and message; the reader's own test
      // (checked_table_test.cpp) holds every kind of damage.
      {"a line deleted", Launch::Of({deleted}), 5,
       "line 30,013: expected the data line of azimuth 152", deleted},
      {"an endless line in a file", Launch::Of({endless}), 5, tooLong, endless},
  };
  if (zeroDevice) {
    cases.push_back({"an endless line from a device", Launch::Of({(dir_ / "zero").string()}), 5,
                     tooLong, (dir_ / "zero").string()});
  }
  if (::geteuid() != 0) std::cout << "not root: the unreadable file is unreadable to its owner\n";
  if (::geteuid() != 0) fs::permissions(dir_ / "secret.txt", fs::perms::none);

  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(result, "keep\r\n");
    c.before();
    Launch launch = c.launch;
    launch.args.insert(launch.args.begin(), {"--mark=comma"});
    launch.args.push_back(result.string());
    const Ended ended = RunProgram(launch);
    if (launch.fd3 >= 0) ::close(launch.fd3);  // the program's copy is gone
    if (writer) writer->Finish();
    writer.reset();
    if (substitutionWriter.joinable()) substitutionWriter.join();
    EXPECT_FALSE(ended.signaled);
    EXPECT_EQ(ended.code, c.status) << ended.err;
    if (c.status == 0) {
      EXPECT_EQ(ended.err, "");
      EXPECT_TRUE(ReadFile(result) == expected_) << "the result differs";
    } else {
      EXPECT_EQ(ended.err, "orvane-convert: " + c.tableName + ": " + c.message + "\n");
      EXPECT_EQ(ReadFile(result), "keep\r\n");
    }
    EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{"result.txt"});
  }
}

// In a folder writable by all with the sticky bit, the program follows only the links the system
// itself would follow there, and replaces only the files it would let this user open for writing,
// whatever the machine's fs.protected_* settings.
TEST_F(ConvertProgramTest, ALinkOrFileOfAnotherUserInASharedFolderIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user (lchown)";
  const fs::path shared = dir_ / "shared";
  const fs::path open = dir_ / "open";
  const fs::path home = dir_ / "home";
  const fs::path target = home / "target.txt";
  const std::string old = "old\r\n";
  const auto foreign = [](const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
  };
  const std::string linkRule =
      " is a symlink owned by another user (uid 65534) in a folder writable by all with the "
      "sticky bit; the system follows such a link only for its owner or the folder's owner\n";
  const std::string fileRule =
      " is a file owned by another user (uid 65534) in a folder writable by all with the sticky "
      "bit; the system lets only its owner or the folder's owner replace it\n";
  const std::string fifoRule =
      " is a FIFO owned by another user (uid 65534) in a folder writable by all with the sticky "
      "bit; the system lets only its owner or the folder's owner open it for writing\n";
  const std::string notAPictureFile = "; a picture is written only as a file of its own\n";
  // A FIFO is read by the test without blocking: what the program wrote into it would be there.
  std::vector<int> fifoReaders;
  const auto fifo = [&](const fs::path& path, bool theirs) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    if (theirs) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    fifoReaders.push_back(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after --mark comma
    std::function<void()> prepare;
    int status;
    std::string message;
    fs::path end;  // the file at the end of the chain
  };
  const std::string result = (shared / "result.txt").string();
  const std::vector<Case> cases = {
      {"another user's link",
       {table_, result},
       [&] {
         fs::create_symlink(target, result);
         foreign(result);
       },
       6,
       "orvane-convert: " + result + ": the result is not written: " + result + linkRule,
       target},
      {"the user's own link",
       {table_, result},
       [&] { fs::create_symlink(target, result); },
       0,
       "",
       target},
      {"another user's link in a folder writable by all without the sticky bit",
       {table_, (open / "result.txt").string()},
       [&] {
         fs::create_symlink(target, open / "result.txt");
         foreign(open / "result.txt");
       },
       0,
       "",
       target},
      {"another user's file",
       {table_, result},
       [&] {
         WriteFile(result, old);
         foreign(result);
       },
       6,
       "orvane-convert: " + result + ": the result is not written: " + result + fileRule,
       result},
      {"the user's link to another user's link",
       {table_, result},
       [&] {
         fs::create_symlink(shared / "theirs.txt", result);
         fs::create_symlink(target, shared / "theirs.txt");
         foreign(shared / "theirs.txt");
       },
       6,
       "orvane-convert: " + result +
           ": the result is not written: " + (shared / "theirs.txt").string() + linkRule,
       target},
      {"another user's FIFO",
       {table_, result},
       [&] { fifo(result, true); },
       6,
       "orvane-convert: " + result + ": the result is not written: " + result + fifoRule,
       target},
      {"another user's FIFO at the picture's name",
       {"--plot", table_, result},
       [&] { fifo(shared / "result.svg", true); },
       6,
       "orvane-convert: " + (shared / "result.svg").string() +
           ": the picture is not written: " + (shared / "result.svg").string() + fifoRule,
       target},
      {"the user's own FIFO at the picture's name",
       {"--plot=pdf", table_, result},
       [&] { fifo(shared / "result.pdf", false); },
       6,
       "orvane-convert: " + (shared / "result.pdf").string() +
           ": the picture is not written: it is a FIFO" + notAPictureFile,
       target},
      {"another user's FIFO at a picture's name, in --out-dir",
       {"--plot", "--out-dir", shared.string(), table_},
       [&] { fifo(shared / "table.svg", true); },
       6,
       "orvane-convert: " + table_ + ": the picture " + (shared / "table.svg").string() +
           " is not written: " + (shared / "table.svg").string() + fifoRule,
       target},
      {"another user's link named after a table, in --out-dir",
       {"--out-dir", shared.string(), table_},
       [&] {
         fs::create_symlink(target, shared / "table.txt");
         foreign(shared / "table.txt");
       },
       6,
       "orvane-convert: " + table_ + ": the result file " + (shared / "table.txt").string() +
           " is not written: " + (shared / "table.txt").string() + linkRule,
       target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {shared, open, home}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    WriteFile(target, old);
    const std::vector<std::string> homeBefore = FolderEntries(home);
    const std::vector<std::string> sharedBefore = (c.prepare(), FolderEntries(shared));
    std::vector<std::string> args = {"--mark", "comma"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ended ended = RunProgram(Launch::Of(args));
    EXPECT_FALSE(ended.signaled);
    EXPECT_EQ(ended.code, c.status);
    EXPECT_EQ(ended.err, c.message);
    EXPECT_TRUE(ReadFile(c.end) == (c.status == 0 ? expected_ : old)) << "at " << c.end;
    std::vector<std::string> sharedAfter = FolderEntries(shared);
    // In --out-dir a new result is written; only its picture is refused.
    if (std::find(sharedBefore.begin(), sharedBefore.end(), "table.txt") == sharedBefore.end()) {
      std::erase(sharedAfter, "table.txt");
    }
    EXPECT_EQ(sharedAfter, sharedBefore);
    EXPECT_EQ(FolderEntries(home), homeBefore);
    for (const int reader : fifoReaders) {
      char byte;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "a FIFO received what was written";
      ::close(reader);
    }
    fifoReaders.clear();
  }
}

// The descriptors and names a shell really hands the program: closed standard descriptors, a
// table on standard input that is also the RESULT, an unset variable as RESULT, --summary into a
// full device, a low `ulimit -n`, names with a newline or a backslash, a table given twice.
TEST_F(ConvertProgramTest, DescriptorsAndNamesAsAShellHandsThem) {
  const fs::path in = dir_ / "in";
  const fs::path out = dir_ / "out";
  fs::create_directory(in);
  const std::string a = (in / "a.ff").string();
  const std::string b = (in / "b.ff").string();
  const std::string missing = (in / "missing.ff").string();
  const std::string newline = (in / "new\nline.ff").string();
  const std::string gone = (in / "gone\n.ff").string();
  const std::string backslash = (in / "back\\slash.ff").string();
  for (const std::string& table : {a, b, newline, backslash}) WriteFile(table, tableBytes_);
  std::vector<std::string> many;
  for (int k = 0; k < 40; ++k) {
    many.push_back((in / ("t" + std::to_string(k) + ".ff")).string());
    WriteFile(many.back(), tableBytes_);
  }
  const bool fullDevice = testing::MakeCharacterDevice(dir_ / "full", testing::kFullDeviceMajor,
                                                       testing::kFullDeviceMinor);
  const std::string summaryA = testing::ExpectedSummary((out / "a.txt").string(), lines_, ',');

  struct Case {
    const char* what;
    Launch launch;  // its args follow "--mark comma"
    int status;
    std::string err;
    std::map<std::string, std::string> results;  // every file in out afterwards, and its bytes
    std::string out = {};                        // standard output, when it is a pipe
    std::function<int()> stdinFd = [] { return -1; };
  };
  const auto closing = [](Launch launch, int fd) {
    launch.closed[fd] = true;
    return launch;
  };
  const auto from = [](const fs::path& path) {
    return [path] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); };
  };
  std::vector<std::string> manyArgs = {"-o", out.string()};
  manyArgs.insert(manyArgs.end(), many.begin(), many.end());
  std::map<std::string, std::string> manyResults;
  for (int k = 0; k < 40; ++k) manyResults["t" + std::to_string(k) + ".txt"] = expected_;
  Launch lowLimit = Launch::Of(manyArgs);
  lowLimit.openFiles = 16;
  std::vector<Case> cases = {
      {"standard output closed, with --summary",
       closing(Launch::Of({"-s", "-j1", "-o", out.string(), a, b}), 1),
       1,
       "orvane-convert: cannot write the summary: Bad file descriptor\n",
       {{"a.txt", expected_}, {"b.txt", expected_}}},
      {"standard error closed, a table missing",
       closing(Launch::Of({"-j1", "-o", out.string(), a, missing, b}), 2),
       3,
       "",
       {{"a.txt", expected_}, {"b.txt", expected_}}},
      {"standard input closed",
       closing(Launch::Of({"-o", out.string(), a, b}), 0),
       0,
       "",
       {{"a.txt", expected_}, {"b.txt", expected_}}},
      {"standard input closed, and read as -",
       closing(Launch::Of({"-o", out.string(), a, "-"}), 0),
       3,
       "orvane-convert: -: cannot read the table: Bad file descriptor\n",
       {{"a.txt", expected_}}},
      {"- onto the table it reads",
       Launch::Of({"-", a}),
       6,
       "orvane-convert: -: the result file " + a +
           " would replace an input given (a table or a NEC-2 output); it was not written\n",
       {},
       "",
       from(a)},
      {"--out-dir onto the table standard input reads",
       Launch::Of({"-o", out.string(), "-"}),
       6,
       "orvane-convert: -: the result file " + (out / "stdin.txt").string() +
           " would replace an input given (a table or a NEC-2 output); it was not written\n",
       {{"stdin.txt", tableBytes_}},
       "",
       from(out / "stdin.txt")},
      {"an empty RESULT",
       Launch::Of({a, ""}),
       2,
       "orvane-convert: the RESULT name is empty\nTry 'orvane-convert --help' for more "
       "information.\n",
       {}},
      {"ulimit -n 16 with many tables", lowLimit, 0, "", manyResults},
      {"names with a newline",
       Launch::Of({"-s", "-o", out.string(), newline, gone}),
       3,
       "orvane-convert: $'" + (in / "gone\\n.ff").string() +
           "': cannot open the table: No such file or directory\n",
       {{"new\nline.txt", expected_}},
       testing::ExpectedSummary("$'" + (out / "new\\nline.txt").string() + "'", lines_, ',')},
      {"a backslash in a table's name",
       Launch::Of({"-o", out.string(), backslash}),
       0,
       "",
       {{"back\\slash.txt", expected_}}},
      {"a table given twice",
       Launch::Of({"-o", out.string(), a, a}),
       6,
       "orvane-convert: " + a + ": the result file " + (out / "a.txt").string() +
           " has already been written in this run from the same input, given twice; it was "
           "not written again\n",
       {{"a.txt", expected_}}},
  };
  if (fullDevice) {
    Launch full = Launch::Of({"-s", "-o", out.string(), a});
    full.stdoutFd = ::open((dir_ / "full").c_str(), O_WRONLY | O_CLOEXEC);
    cases.push_back({"--summary into a full device",
                     full,
                     1,
                     "orvane-convert: cannot write the summary: No space left on device\n",
                     {{"a.txt", expected_}}});
  }
  for (const Case& c : cases) {
    // Which file takes a closed descriptor's number depends on the threads' timing: a few runs
    // let an unlucky order show.
    const int runs = std::ranges::any_of(c.launch.closed, std::identity()) ? 5 : 1;
    for (int run = 0; run < runs; ++run) {
      SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run + 1));
      fs::remove_all(out);
      fs::create_directory(out);
      if (c.results.contains("stdin.txt")) WriteFile(out / "stdin.txt", tableBytes_);
      Launch launch = c.launch;
      launch.args.insert(launch.args.begin(), {"--mark", "comma"});
      launch.stdinFd = c.stdinFd();
      const Ended ended = RunProgram(launch);
      if (launch.stdinFd >= 0) ::close(launch.stdinFd);
      EXPECT_FALSE(ended.signaled);
      EXPECT_EQ(ended.code, c.status);
      EXPECT_EQ(ended.err, c.err);
      EXPECT_EQ(ended.out, c.out);
      std::vector<std::string> names;
      for (const auto& [name, bytes] : c.results) {
        names.push_back(name);
        EXPECT_TRUE(ReadFile(out / name) == bytes) << name << " differs";
      }
      EXPECT_EQ(FolderEntries(out), names);
      for (const std::string& table : {a, b}) EXPECT_TRUE(ReadFile(table) == tableBytes_);
    }
  }
  for (const Case& c : cases) {
    if (c.launch.stdoutFd >= 0) ::close(c.launch.stdoutFd);
  }
}

// A RESULT whose path is a few bytes under the system's limit: the temporary file beside it has a
// longer name, and is reached through its folder, so the result is written all the same.
// On a machine where Cairo's library cannot be loaded (here the loader finds a file that is not
// one first), --plot=png and --plot=pdf are refused as wrong usage, nothing is written and nothing
// is read from a FIFO, while an SVG picture, which the program writes itself, and a call without
// --plot are written as before.
TEST_F(ConvertProgramTest, WithoutCairoPngAndPdfAreRefusedAndSvgAndConversionsWritten) {
  const fs::path library = dir_ / "no-cairo";
  fs::create_directories(library);
  WriteFile(library / "libcairo.so.2", "not a library\n");
  const fs::path result = dir_ / "result.txt";

  for (const std::string format : {"png", "pdf"}) {
    SCOPED_TRACE(format);
    Launch plot = Launch::Of({"--mark", "comma", "--plot=" + format, table_, result.string()});
    plot.libraryPath = library.string();
    const Ended refused = RunProgram(plot);
    EXPECT_EQ(refused.code, 2) << refused.err;
    EXPECT_TRUE(refused.err.starts_with("orvane-convert: --plot=" + format +
                                        " needs the Cairo and Pango libraries (--plot=svg "
                                        "does not): "))
        << refused.err;
    EXPECT_NE(refused.err.find("Try 'orvane-convert --help'"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(result));
  }
  Launch svg = Launch::Of({"--mark", "comma", "--plot", table_, result.string()});
  svg.libraryPath = library.string();
  const Ended drawn = RunProgram(svg);
  EXPECT_EQ(drawn.code, 0) << drawn.err;
  EXPECT_EQ(ReadFile(result), expected_);
  EXPECT_NE(ReadFile(dir_ / "result.svg").find("</svg>"), std::string::npos);
  fs::remove(result);
  fs::remove(dir_ / "result.svg");

  // Tables that are files are read while Cairo loads; a FIFO waits for it, and is not opened
  // when Cairo is not there. Here Cairo's library is a FIFO too, so that loading it lasts until
  // the test writes it, which it does once the program has read the table after the FIFO table:
  // the workers are past the FIFO table by then.
  const fs::path slowLibrary = dir_ / "slow-cairo";
  fs::create_directories(slowLibrary);
  ASSERT_EQ(::mkfifo((slowLibrary / "libcairo.so.2").c_str(), 0600), 0);
  const fs::path fifo = dir_ / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path later = dir_ / "later.txt";
  fs::copy_file(table_, later);
  const int readings = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(readings, 0);
  ASSERT_GE(::inotify_add_watch(readings, later.c_str(), IN_CLOSE_NOWRITE), 0);
  fs::create_directories(dir_ / "out");
  std::atomic<bool> programEnded = false;
  bool openedByTheProgram = false;
  bool laterTableRead = false;
  std::thread tableWriter([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    openedByTheProgram = !programEnded;
    if (fd >= 0) ::close(fd);
  });
  std::thread libraryWriter([&] {
    const int fd = ::open((slowLibrary / "libcairo.so.2").c_str(), O_WRONLY | O_CLOEXEC);
    // The time limit only ends the test should the table never be read.
    pollfd readingDone{readings, POLLIN, 0};
    laterTableRead = ::poll(&readingDone, 1, 30'000) == 1;
    if (fd >= 0) {
      WriteSlowly(fd, "not a library\n", false);
      ::close(fd);
    }
  });
  // Two workers, so that one is free to read the later table while the other waits.
  Launch batch = Launch::Of({"--mark", "comma", "--jobs", "2", "--plot=png", "--out-dir",
                             (dir_ / "out").string(), fifo.string(), later.string()});
  batch.libraryPath = slowLibrary.string();
  const Ended batchRefused = RunProgram(batch);
  programEnded = true;
  // Whatever the program left unopened is opened here, so that both writers end.
  const int tableReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int libraryReader =
      ::open((slowLibrary / "libcairo.so.2").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  tableWriter.join();
  libraryWriter.join();
  for (const int fd : {tableReader, libraryReader, readings}) {
    if (fd >= 0) ::close(fd);
  }
  EXPECT_EQ(batchRefused.code, 2) << batchRefused.err;
  EXPECT_TRUE(laterTableRead);
  EXPECT_FALSE(openedByTheProgram);
  EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{});

  Launch plain = Launch::Of({"--mark", "comma", table_, result.string()});
  plain.libraryPath = library.string();
  const Ended converted = RunProgram(plain);
  EXPECT_EQ(converted.code, 0) << converted.err;
  EXPECT_EQ(ReadFile(result), expected_);
}

// A damaged font file (an empty file where fontconfig's cache lists Nimbus Sans, here in a
// fontconfig configuration of the test's own) is told, naming the font, its file and why it cannot
// be read: with another face at hand the pictures are drawn in it; with none, PNG and PDF are
// refused before anything is written.
TEST_F(ConvertProgramTest, ADamagedFontFileIsToldAndAnotherFaceTakesItsPlace) {
  const fs::path fonts = dir_ / "fonts";
  fs::create_directories(fonts);
  const fs::path nimbus = fonts / "NimbusSans-Regular.otf";
  fs::copy_file("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", nimbus);
  const auto configuration = [&](const std::string& name, const std::string& otherFonts) {
    const fs::path file = dir_ / name;
    WriteFile(file, "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + fonts.string() + "</dir>\n" +
                        otherFonts + "<cachedir>" + (dir_ / "cache").string() +
                        "</cachedir>\n</fontconfig>\n");
    return file.string();
  };
  const std::string withOthers =
      configuration("others.conf", "<dir>/usr/share/fonts/truetype/dejavu</dir>\n");
  const std::string alone = configuration("alone.conf", "");
  // fontconfig's cache is made while the file is whole, as on a machine whose file was damaged
  // later; the file is then emptied in place, which leaves its folder's time, and so the cache, as
  // it was.
  Launch whole =
      Launch::Of({"--mark", "comma", "--plot=pdf", table_, (dir_ / "whole.txt").string()});
  for (const std::string& file : {withOthers, alone}) {
    whole.fontconfigFile = file;
    const Ended drawn = RunProgram(whole);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    ASSERT_EQ(drawn.err.find("Nimbus"), std::string::npos) << drawn.err;
  }
  const fs::file_time_type folderTime = fs::last_write_time(fonts);
  fs::resize_file(nimbus, 0);
  fs::last_write_time(fonts, folderTime);

  const std::string damaged = "the font Nimbus Sans cannot be read from " + nimbus.string() + " (";
  for (const std::string format : {"png", "pdf"}) {
    SCOPED_TRACE(format);
    const fs::path result = dir_ / (format + ".txt");
    const fs::path picture = dir_ / (format + "." + format);
    Launch plot = Launch::Of({"--mark", "comma", "--plot=" + format, table_, result.string()});
    plot.fontconfigFile = withOthers;
    const Ended drawn = RunProgram(plot);
    EXPECT_EQ(drawn.code, 0) << drawn.err;
    EXPECT_TRUE(drawn.err.starts_with("orvane-convert: " + damaged)) << drawn.err;
    EXPECT_NE(drawn.err.find("; the pictures' text is set in DejaVu"), std::string::npos)
        << drawn.err;
    EXPECT_EQ(ReadFile(result), expected_);
    EXPECT_GT(fs::file_size(picture), 1000u);
    if (format == "pdf") {
      const fs::path text = dir_ / "caption.txt";
      ASSERT_EQ(
          std::system(("pdffonts '" + picture.string() + "' > '" + text.string() + "'").c_str()),
          0);
      EXPECT_EQ(ReadFile(text).find("Nimbus"), std::string::npos) << ReadFile(text);
      EXPECT_NE(ReadFile(text).find("DejaVu"), std::string::npos) << ReadFile(text);
      ASSERT_EQ(
          std::system(("pdftotext '" + picture.string() + "' '" + text.string() + "'").c_str()), 0);
      EXPECT_NE(ReadFile(text).find("Front-to-back"), std::string::npos) << ReadFile(text);
    }

    plot.fontconfigFile = alone;
    fs::remove(result);
    fs::remove(picture);
    const Ended refused = RunProgram(plot);
    EXPECT_EQ(refused.code, 2) << refused.err;
    EXPECT_TRUE(refused.err.starts_with("orvane-convert: --plot=" + format +
                                        " cannot set the pictures' text: " + damaged))
        << refused.err;
    EXPECT_FALSE(fs::exists(result));
    EXPECT_FALSE(fs::exists(picture));
  }
}

// The defined function symbols that `nm -D --defined-only` lists for a file.
std::set<std::string> DefinedFunctions(const std::string& file) {
  std::set<std::string> functions;
  FILE* nm = ::popen(("nm -D --defined-only '" + file + "'").c_str(), "r");
  if (nm == nullptr) return functions;
  char line[1024];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    // "ADDRESS TYPE NAME[@VERSION]": T, W and i are functions; B, D and R data.
    char type = 0;
    char name[900] = {};
    if (std::sscanf(line, "%*s %c %899s", &type, name) != 2) continue;
    if (type != 'T' && type != 'W' && type != 'i') continue;
    std::string function = name;
    function = function.substr(0, function.find('@'));
    functions.insert(function);
  }
  ::pclose(nm);
  return functions;
}

// The program replaces no function of the C or maths library: none of theirs is among the
// functions it defines for the dynamic linker, so that every library it loads (Cairo and those
// it stands on) calls the system's own. The data the linker copies into the program, such as
// stdout or optind, are no functions. The sanitizers' builds put their own malloc and the like
// in place on purpose.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerRuntime = true;
#else
constexpr bool kSanitizerRuntime = false;
#endif

TEST_F(ConvertProgramTest, TheProgramDefinesNoFunctionOfTheCLibrary) {
  if (kSanitizerRuntime) {
    GTEST_SKIP() << "a sanitizer's runtime defines the C library's functions in the program";
  }
  std::set<std::string> system;
  for (const void* function : {reinterpret_cast<const void*>(&::snprintf),
                               reinterpret_cast<const void*>(&::cos)}) {
    Dl_info library{};
    ASSERT_NE(::dladdr(function, &library), 0);
    const std::set<std::string> defined = DefinedFunctions(library.dli_fname);
    system.insert(defined.begin(), defined.end());
  }
  // What the check is made of: the libraries' functions, and those the program once replaced.
  ASSERT_TRUE(system.contains("snprintf") && system.contains("__snprintf_chk") &&
              system.contains("cos"));
  for (const std::string& function : DefinedFunctions(ORVANE_CONVERT)) {
    EXPECT_FALSE(system.contains(function)) << function << " is the C library's";
  }
}

TEST_F(ConvertProgramTest, AResultPathJustUnderTheSystemLimitIsWritten) {
  const std::string name = "r.txt";
  const std::size_t length = PATH_MAX - 6;
  fs::path folder = dir_.path();
  // Folders of 250 characters, then one that brings the path to its length.
  while (length - folder.string().size() - 2 - name.size() > 251) {
    folder /= std::string(250, 'f');
  }
  folder /= std::string(length - folder.string().size() - 2 - name.size(), 'g');
  fs::create_directories(folder);
  const fs::path result = folder / name;
  ASSERT_EQ(result.string().size(), length);
  const Ended ended = RunProgram(Launch::Of({"--mark", "comma", table_, result.string()}));
  EXPECT_FALSE(ended.signaled);
  EXPECT_EQ(ended.code, 0);
  EXPECT_EQ(ended.err, "");
  EXPECT_TRUE(ReadFile(result) == expected_);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
}

// A later table that blocks (a FIFO whose writer has not come yet) does not keep the results
// before it from their place, and an interrupt then ends the program with them kept.
TEST_F(ConvertProgramTest, EarlierResultsAreInPlaceWhileALaterTableBlocksAndStayAfterAnInterrupt) {
  const fs::path out = dir_ / "out";
  const fs::path fifo = dir_ / "slow.ff";
  WriteFile(dir_ / "a.ff", tableBytes_);
  WriteFile(dir_ / "b.ff", tableBytes_);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    fs::remove_all(out);
    fs::create_directory(out);
    const Launch launch =
        Launch::Of({"--mark", "comma", "-j", jobs, "-o", out.string(), (dir_ / "a.ff").string(),
                    (dir_ / "b.ff").string(), fifo.string()});
    int none[2];
    ASSERT_EQ(::pipe2(none, O_CLOEXEC), 0);
    const pid_t child = Start(launch, none[0], STDOUT_FILENO, STDERR_FILENO);
    ::close(none[0]);
    ::close(none[1]);
    const std::vector<std::string> placed = {"a.txt", "b.txt"};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (FolderEntries(out) != placed && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(FolderEntries(out), placed) << "the earlier results wait for the later table";
    ::kill(child, SIGINT);
    const Ended ended = Wait(child);
    EXPECT_TRUE(ended.signaled);
    EXPECT_EQ(ended.code, SIGINT);
    EXPECT_EQ(FolderEntries(out), placed);
    for (const std::string& name : placed) EXPECT_TRUE(ReadFile(out / name) == expected_) << name;
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// --jobs far beyond the processors on tables that never end a line: each is refused, and the
// memory taken does not grow with the jobs asked for (about 34 MB a job when it did).
TEST_F(ConvertProgramTest, JobsAtTheirBoundOnEndlessLinesKeepMemoryBounded) {
  std::vector<std::string> args = {"--mark", "comma", "-j1024", "-o", (dir_ / "out").string()};
  std::vector<std::string> tables;
  for (int k = 0; k < 24; ++k) {
    tables.push_back((dir_ / ("endless" + std::to_string(k) + ".ff")).string());
    // Sparse: no disk taken, and no line end in its 20 MB.
    WriteFile(tables.back(), "x");
    fs::resize_file(tables.back(), 20 * 1024 * 1024);
    args.push_back(tables.back());
  }
  fs::create_directory(dir_ / "out");
  int none[2];
  ASSERT_EQ(::pipe2(none, O_CLOEXEC), 0);
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t child = Start(Launch::Of(args), none[0], STDOUT_FILENO, err[1]);
  ::close(none[0]);
  ::close(none[1]);
  ::close(err[1]);
  const std::string errText = ReadAll(err[0]);
  ::close(err[0]);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  std::string expectedErr;
  for (const std::string& table : tables) {
    expectedErr +=
        "orvane-convert: " + table + ": line 1 is longer than 16,777,216 bytes: not a table\n";
  }
  EXPECT_EQ(errText, expectedErr);
  EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{});
  if (kSanitized) {
    std::cout << "sanitized build: its shadow memory makes the peak no measure of the program's\n";
    return;
  }
  // One long line at a time (16 MB), the rest a few MB per job: well under this bound, far from
  // what a long line per job would take.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak resident KB";
}

// A batch stopped at a random moment: the program ends by the signal (or finished first), no
// temporary file is left, and every result, text or picture, is either the old file or the whole
// new one.
struct StopCase {
  const char* what;
  int tables;
  std::vector<std::string> options;
  bool pictures;  // --plot: the old files are pictures, and each table's picture is checked too
  std::vector<int> signals;
  int runsPerSignal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.what;
}

class BatchStoppedBySignals : public ConvertProgramTest,
                              public ::testing::WithParamInterface<StopCase> {};

TEST_P(BatchStoppedBySignals, LeavesNoTemporaryFileAndOnlyWholeResults) {
  const StopCase& c = GetParam();
  const fs::path in = dir_ / "in";
  const fs::path out = dir_ / "out";
  fs::create_directory(in);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--out-dir", out.string()});
  const auto named = [](int k, const char* extension) {
    return "t" + std::to_string(k) + extension;
  };
  for (int k = 0; k < c.tables; ++k) {
    WriteFile(in / named(k, ".txt"), tableBytes_);
    args.push_back((in / named(k, ".txt")).string());
  }
  const std::string old = "old\r\n";
  const auto reset = [&] {
    fs::remove_all(out);
    fs::create_directory(out);
    for (int k = 0; k < c.tables; k += 2) {
      WriteFile(out / named(k, c.pictures ? ".png" : ".txt"), old);
    }
  };

  // How long a whole batch takes here, to stop the others anywhere inside it.
  reset();
  const auto started = std::chrono::steady_clock::now();
  const Ended whole = RunProgram(Launch::Of(args));
  const auto duration = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(whole.code, 0) << whole.err;
  // The whole result of each table. Each picture's caption names its own result: the pictures
  // are those of the whole batch.
  std::map<std::string, std::string> wholes;
  for (int k = 0; k < c.tables; ++k) {
    wholes[named(k, ".txt")] = expected_;
    if (c.pictures) {
      std::string& picture = wholes[named(k, ".png")];
      picture = ReadFile(out / named(k, ".png"));
      ASSERT_TRUE(picture.starts_with("\x89PNG\r\n")) << named(k, ".png");
    }
  }
  const auto check = [&] {
    for (const std::string& entry : FolderEntries(out)) {
      EXPECT_FALSE(entry.starts_with(".")) << "left behind: " << entry;
      const std::string bytes = ReadFile(out / entry);
      const auto made = wholes.find(entry);
      EXPECT_TRUE((made != wholes.end() && bytes == made->second) || bytes == old)
          << entry << " is cut: " << bytes.size();
    }
  };
  check();

  std::mt19937 random(std::random_device{}());
  int stoppedBySignal = 0;
  for (const int signal : c.signals) {
    for (int run = 0; run < c.runsPerSignal; ++run) {
      reset();
      int none[2];
      ASSERT_EQ(::pipe2(none, O_CLOEXEC), 0);
      ::close(none[1]);
      const pid_t child = Start(Launch::Of(args), none[0], STDOUT_FILENO, STDERR_FILENO);
      ::close(none[0]);
      std::uniform_int_distribution<long> delay(
          0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      ::kill(child, signal);
      const Ended ended = Wait(child);
      SCOPED_TRACE("signal " + std::to_string(signal));
      if (ended.signaled) {
        EXPECT_EQ(ended.code, signal);
        ++stoppedBySignal;
      } else {
        EXPECT_EQ(ended.code, 0);
      }
      check();
    }
  }
  EXPECT_GT(stoppedBySignal, 0) << "no run was stopped before it ended";
}

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchStoppedBySignals,
    ::testing::Values(StopCase{"Results",
                               16,
                               {"--mark", "comma", "--jobs", "2"},
                               false,
                               {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM},
                               6},
                      // Pictures are written as results are.
                      StopCase{"Pictures",
                               8,
                               {"--mark", "comma", "--plot=png", "--jobs", "2"},
                               true,
                               {SIGINT, SIGTERM, SIGHUP, SIGPIPE},
                               3}),
    [](const auto& info) { return std::string(info.param.what); });

// Standard output whose reader has gone, as under "| head": the first summary line (a batch) or
// the first piece of the result ("- -") ends the program by SIGPIPE, which removes the temporary
// files being written and leaves only whole results.
TEST_F(ConvertProgramTest, AReaderThatHasGoneEndsTheProgramBySigpipeWithNoTemporaryFileLeft) {
  const fs::path in = dir_ / "in";
  const fs::path out = dir_ / "out";
  fs::create_directory(in);
  fs::create_directory(out);
  std::vector<std::string> batch = {"--mark", "comma", "--summary", "--jobs", "2", "-o",
                                    out.string()};
  for (int k = 0; k < 8; ++k) {
    const fs::path table = in / ("t" + std::to_string(k) + ".txt");
    WriteFile(table, tableBytes_);
    batch.push_back(table.string());
  }
  const struct {
    const char* what;
    Launch launch;
  } cases[] = {
      {"a batch with --summary", Launch::Of(batch)},
      {"- -", Launch::Of({"--mark", "comma", "-", "-"}).SlowInput(tableBytes_)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int input[2], output[2], err[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    ::close(output[0]);  // the reader has gone before the program writes
    const pid_t child = Start(c.launch, input[0], output[1], err[1]);
    ::close(input[0]);
    ::close(output[1]);
    ::close(err[1]);
    std::thread writer([&] {
      WriteSlowly(input[1], c.launch.input, c.launch.slowInput);
      ::close(input[1]);
    });
    const std::string errText = ReadAll(err[0]);
    writer.join();
    ::close(err[0]);
    const Ended ended = Wait(child);
    EXPECT_TRUE(ended.signaled) << "status " << ended.code << ": " << errText;
    EXPECT_EQ(ended.code, SIGPIPE);
    for (const std::string& entry : FolderEntries(out)) {
      EXPECT_FALSE(entry.starts_with(".")) << "left behind: " << entry;
      EXPECT_TRUE(ReadFile(out / entry) == expected_) << entry << " is not whole";
    }
  }
}

// Started with SIGHUP ignored (nohup), the program keeps ignoring it and finishes the batch.
TEST_F(ConvertProgramTest, ASignalIgnoredAtTheStartStaysIgnored) {
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  Launch launch = Launch::Of({"--mark", "comma", "-o", out.string(), "-"}).SlowInput(tableBytes_);
  launch.ignoredSignal = SIGHUP;
  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  const pid_t child = Start(launch, in[0], STDOUT_FILENO, STDERR_FILENO);
  ::close(in[0]);
  // The program is waiting for the rest of its table when the signal comes.
  WriteSlowly(in[1], tableBytes_.substr(0, tableBytes_.size() / 2), false);
  std::this_thread::sleep_for(100ms);
  ::kill(child, SIGHUP);
  WriteSlowly(in[1], tableBytes_.substr(tableBytes_.size() / 2), false);
  ::close(in[1]);
  const Ended ended = Wait(child);
  EXPECT_FALSE(ended.signaled);
  EXPECT_EQ(ended.code, 0);
  EXPECT_TRUE(ReadFile(out / "stdin.txt") == expected_);
}

}  // namespace
}  // namespace orvane

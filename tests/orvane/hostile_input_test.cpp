// Every answer the dialogue gives to what is typed and to the files it meets: each notice it can
// show, and tables and names no exporter writes and no careful user types (binary garbage, a
// 10 MB line, zero bytes, the end-of-file byte 26, every kind of line end, a UTF-16 file, folders,
// names that are long or hold blanks, quotes or backslashes). Each gets the answer the program's
// rules give it (the reader's line ends and checks, the error trap's notices) and nothing else:
// the rows and colours of the answer, nothing on screen below it, no box, no file open, no file
// but the result, and the dialogue goes on where the answer leads.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orvane/conversion_driver.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/device_node.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/open_descriptors.h"
#include "tests/harness/program_texts.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::ReadFile;
using testing::kInputPrompt;
using testing::kPressToContinue;
using testing::kPleaseClose;
using testing::kNotFound;
using testing::kResolution;
using testing::kFormat1;
using testing::kFormat2;
using testing::WriteFile;
namespace fs = std::filesystem;
using testing::HeadlessConsole;
using testing::Padded;
using Lines = std::vector<std::string>;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};

constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

// Every file below the folder with its size.
std::map<std::string, std::uintmax_t> Contents(const fs::path& folder) {
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    files[name] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

const Lines& GoodLines() {
  static const Lines lines = testing::TableLines(testing::TableOptions{});
  return lines;
}

std::string CrLf(const Lines& lines) {
  return testing::JoinLines(lines, testing::LineEnd::kCrLf);
}

// Line ends taken in turn from CR LF, LF, CR and LF CR. An empty line after a lone CR or LF gets
// the same lone end, since the other one would join it into a single line end.
std::string MixedLineEnds(const Lines& lines) {
  static constexpr const char* kEnds[] = {"\r\n", "\n", "\r", "\n\r"};
  std::string bytes;
  const char* previous = kEnds[0];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const char* end = kEnds[i % 4];
    if (lines[i].empty() && std::strlen(previous) == 1) end = previous;
    bytes += lines[i];
    bytes += end;
    previous = end;
  }
  return bytes;
}

// The one line end that is not read as written: a lone LF, then an empty line ended by CR, are
// one LF CR line end, so the empty first header line of the first block disappears.
std::string EmptyLineSwallowed(const Lines& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    bytes += i == 8 ? "\n" : i == 9 ? "\r" : "\r\n";
  }
  return bytes;
}

std::string Utf16WithMark(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Bytes of every value but those that begin a number (digits, signs, the point, the exponent
// letters, "&", blank and tab) and 26, with a line end now and then.
std::string Garbage() {
  std::string allowed;
  for (int byte = 0; byte < 256; ++byte) {
    if (std::strchr("0123456789+-.&EeDd \t\x1a\r\n", byte) == nullptr || byte == 0) {
      allowed += static_cast<char>(byte);
    }
  }
  std::mt19937 random(26);
  std::uniform_int_distribution<std::size_t> pick(0, allowed.size() - 1);
  std::uniform_int_distribution<int> lineLength(1, 120);
  std::string bytes = "\177ELF\2\1\1";
  for (int line = 0; line < 600; ++line) {
    for (int n = lineLength(random); n > 0; --n) bytes += allowed[pick(random)];
    bytes += line % 3 == 0 ? "\n" : "\r\n";
  }
  return bytes;
}

// A good table with zero bytes in the preamble, a block header, the columns before the field,
// and inside the fields of two data lines (slot 1, whose decimal mark is looked at, untouched).
Lines WithZeroBytes() {
  Lines lines = GoodLines();
  const auto line = [&lines](int fileLine) -> std::string& { return lines[fileLine - 1]; };
  line(3)[4] = '\0';
  line(testing::DataFileLine(120, 0) - 2)[0] = '\0';
  line(testing::DataFileLine(90, 5))[8] = '\0';
  line(testing::DataFileLine(90, 6))[29] = '\0';
  line(testing::DataFileLine(0, 360))[33] = '\0';
  return lines;
}

// The good table with one byte 26 put in front of a file line.
std::string EndMarkerBefore(int fileLine) {
  Lines lines = GoodLines();
  lines[static_cast<std::size_t>(fileLine - 1)].insert(0, 1, '\x1a');
  return CrLf(lines);
}

enum class Leads {
  kResult,        // the result file is written and the run ends
  kInputPrompt,   // a continue notice; the key leads to the input prompt on a cleared screen
  kOutputPrompt,  // a continue notice; the key leads to the output dialogue on a cleared screen
  kMenu,          // a continue notice; the key leads to the decimal-mark menu again
  kEndPrompt,     // a stop notice and EndProgram's prompt; the key ends the run
  kExit,          // the generic error message; the key ends the run without a prompt
};

struct ExpectedRow {
  int row;
  std::string text;
  int colour;  // -1: not looked at (empty lines)
};

struct AnswerCase {
  const char* name;
  std::function<void(const fs::path& folder)> prepare;
  std::vector<std::string> answers;  // each typed and followed by Enter
  Leads leads;
  // The answer's rows (the last one listed is the last one of the answer; rows between two
  // listed ones are not looked at).
  std::vector<ExpectedRow> rows;
  // kResult: the file written, and what it must hold.
  std::string resultFile = "result.txt";
  std::function<Lines()> valueLines = GoodLines;
  char mark = '.';
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
  *out << answer.name;
}

// The notices as they stand on screen, from their first row.
std::vector<ExpectedRow> ContinueNotice(int row, const char* message) {
  return {{row, "", -1}, {row + 1, message, 12}, {row + 2, "", -1}, {row + 3, kPressToContinue, 9}};
}
std::vector<ExpectedRow> StopNotice(int row, std::vector<const char*> messages) {
  std::vector<ExpectedRow> rows = {{row, "", -1}};
  for (const char* message : messages) rows.push_back({++row, message, 12});
  rows.insert(rows.end(), {{row + 1, "", -1}, {row + 2, kPleaseClose, 9}});
  return rows;
}
std::vector<ExpectedRow> GenericError(int row, const char* line) {
  return {{row, line, 12}, {row + 1, "", -1}, {row + 2, " Press any key to close the windows!", 9}};
}
// A table that ends in the middle of the extraction, below the extraction's message.
std::vector<ExpectedRow> FormatStop() {
  return {{12, " Extracting the 65,341 Tot_dB values from the FF Table,", 7},
          {13, " please, wait ...", 7},
          {14, "", -1},
          {15, kFormat1, 12},
          {16, kFormat2, 12},
          {17, "", -1},
          {18, kPleaseClose, 9}};
}

class Answers : public ::testing::TestWithParam<AnswerCase> {
 protected:
  void SetUp() override {
    previousFolder_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(previousFolder_); }

  testing::TempDir dir_;
  HeadlessConsole console_;
  fs::path previousFolder_;
};

TEST_P(Answers, AsTheRulesSayAndNothingElse) {
  const AnswerCase& answer = GetParam();
  answer.prepare(dir_.path());
  if (IsSkipped()) return;
  std::map<std::string, std::uintmax_t> expectedFiles = Contents(dir_.path());

  int descriptorsBefore = testing::OpenDescriptors();
  console_.Start([] { RunConversionDriver(); });
  ASSERT_TRUE(console_.WaitUntilBlocked());
  for (const std::string& typed : answer.answers) {
    ASSERT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kRunning)
        << "the run ended before " << typed;
    console_.Type(typed + "\r");
    ASSERT_TRUE(console_.WaitUntilBlocked()) << "after " << typed;
  }

  if (answer.leads == Leads::kResult) {
    ASSERT_TRUE(console_.WaitUntilEnded());
    EXPECT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kExited);
    EXPECT_EQ(console_.Row(1), Padded(" Saving and closing ..."));
    EXPECT_EQ(console_.Row(2), Padded(""));
    const std::string expected = testing::ExpectedResultBytes(answer.valueLines(), answer.mark);
    EXPECT_TRUE(ReadFile(dir_ / answer.resultFile) == expected)
        << answer.resultFile << " does not hold the expected result";
    expectedFiles[answer.resultFile] = expected.size();
  } else {
    ASSERT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kRunning);
    ASSERT_FALSE(answer.rows.empty());
    for (const ExpectedRow& expected : answer.rows) {
      EXPECT_EQ(console_.Row(expected.row), Padded(expected.text)) << "row " << expected.row;
      if (expected.colour >= 0) {
        EXPECT_EQ(console_.Attribute(expected.row, 2) & 15, expected.colour)
            << "row " << expected.row;
      }
    }
    const int last = answer.rows.back().row;
    for (int row = last + 1; row <= 24; ++row) EXPECT_EQ(console_.Row(row), Padded("")) << row;
    if (answer.leads == Leads::kEndPrompt) {
      EXPECT_EQ(console_.Row(25), Padded("Press any key to continue"));
      EXPECT_EQ(console_.CursorRow(), 25);
    } else {
      EXPECT_EQ(console_.Row(25), Padded(""));
      EXPECT_EQ(console_.CursorRow(), last) << "the cursor stays behind the answer's last row";
    }
    // Notices that resume and EndProgram leave no file open but the result the menu is asked
    // for (its new name held, empty, and the temporary file beside it that is written until the
    // end); the generic error message leaves open files to the shutdown.
    if (answer.leads != Leads::kExit) {
      EXPECT_FALSE(DescribeFile(1).has_value()) << "the table is left open";
      EXPECT_EQ(DescribeFile(2).has_value(), answer.leads == Leads::kMenu);
    }
    if (answer.leads == Leads::kMenu) {
      expectedFiles[answer.resultFile] = 0;
      for (const auto& [name, size] : Contents(dir_.path())) {
        if (name.starts_with("." + answer.resultFile + ".")) expectedFiles[name] = 0;
      }
      descriptorsBefore += 2;
    }

    console_.Type("x");
    ASSERT_TRUE(console_.WaitUntilBlocked());
    switch (answer.leads) {
      case Leads::kInputPrompt:
        EXPECT_EQ(console_.Row(1), Padded(kInputPrompt))
            << "the key that ended the pause is not echoed";
        EXPECT_EQ(console_.Row(2), Padded(""));
        break;
      case Leads::kOutputPrompt:
        EXPECT_EQ(console_.Row(1), Padded(" Please type name of file name for saving results to"));
        EXPECT_EQ(console_.Row(6), Padded(" Enter file name for Output? "));
        EXPECT_EQ(console_.Row(7), Padded(""));
        break;
      case Leads::kMenu:
        EXPECT_EQ(console_.Row(1), Padded(" Now choose the Tot_dB decimal mark in the output file:"));
        EXPECT_EQ(console_.Row(5), Padded(" Enter # =>? "));
        EXPECT_EQ(console_.Row(7), Padded(""));
        break;
      case Leads::kEndPrompt:
      case Leads::kExit:
        ASSERT_TRUE(console_.WaitUntilEnded());
        EXPECT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kExited);
        break;
      case Leads::kResult:
        break;
    }
  }

  // What the shutdown closes once the run has ended.
  if (console_.DriverOutcome() != HeadlessConsole::Outcome::kRunning) CloseAllFiles();
  EXPECT_EQ(testing::OpenDescriptors(), descriptorsBefore) << "a file was left open";
  EXPECT_TRUE(console_.Boxes().empty()) << "a box was shown: " << console_.Boxes()[0].caption;
  EXPECT_EQ(Contents(dir_.path()), expectedFiles) << "files were made or changed";
}

// Writes `bytes()` as `name` in the test's folder.
std::function<void(const fs::path&)> File(std::string name, std::function<std::string()> bytes) {
  return [name = std::move(name), bytes = std::move(bytes)](const fs::path& folder) {
    WriteFile(folder / name, bytes());
  };
}
std::function<void(const fs::path&)> Table(std::string name) {
  return File(std::move(name), [] { return CrLf(GoodLines()); });
}
std::function<void(const fs::path&)> Folder(std::string name) {
  return
      [name = std::move(name)](const fs::path& folder) { fs::create_directories(folder / name); };
}
std::function<void(const fs::path&)> Fifo(std::string name) {
  return [name = std::move(name)](const fs::path& folder) {
    ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
  };
}
void Nothing(const fs::path&) {}

const std::string kLongTableName = std::string(251, 't') + ".txt";  // 255 characters

INSTANTIATE_TEST_SUITE_P(
    Tables, Answers,
    ::testing::Values(
        // No number begins the azimuth columns of lines 13 and 14: both read as 0.
        AnswerCase{"BinaryGarbage",
                    File("table.txt", Garbage),
                    {"table.txt"},
                    Leads::kEndPrompt,
                    StopNotice(11, {kResolution})},
        // The whole file is line 1; line 2 is past the end.
        AnswerCase{"TenMegabyteLineAlone",
                    File("table.txt", [] { return std::string(kTenMegabytes, '7'); }),
                    {"table.txt"},
                    Leads::kExit,
                    GenericError(11, "Error 62 at line 107 ")},
        // Line 13 is the long one; line 14 is past the end.
        AnswerCase{
            "TenMegabyteLineThirteen",
            File("table.txt",
                 [] { return std::string(12, '\n') + "  0" + std::string(kTenMegabytes, ' '); }),
            {"table.txt"},
            Leads::kExit,
            GenericError(11, "Error 62 at line 112 ")},
        // Zero bytes are bytes like any other: they travel into the result where they stood.
        AnswerCase{"ZeroBytesInsideLines",
                    File("table.txt", [] { return CrLf(WithZeroBytes()); }),
                    {"table.txt", "result", "2"},
                    Leads::kResult,
                    {},
                    "result.txt",
                    WithZeroBytes,
                    ','},
        // Byte 26 ends the file where it stands.
        AnswerCase{"EndMarkerInThePreamble",
                    File("table.txt", [] { return EndMarkerBefore(5); }),
                    {"table.txt"},
                    Leads::kExit,
                    GenericError(11, "Error 62 at line 107 ")},
        AnswerCase{"EndMarkerAsFirstByte",
                    File("table.txt", [] { return EndMarkerBefore(1); }),
                    {"table.txt"},
                    Leads::kExit,
                    GenericError(11, "Error 62 at line 107 ")},
        AnswerCase{
            "EndMarkerInTheData",
            File("table.txt", [] { return EndMarkerBefore(testing::DataFileLine(178, 17)); }),
            {"table.txt"},
            Leads::kEndPrompt,
            FormatStop()},
        AnswerCase{"EndMarkerAfterTheTable",
                    File("table.txt", [] { return CrLf(GoodLines()) + "\x1a" + "garbage"; }),
                    {"table.txt", "result", "1"},
                    Leads::kResult,
                    {}},
        // CR alone, LF alone and LF CR each end a line as CR LF does.
        AnswerCase{"CrOnly",
                    File("table.txt",
                         [] { return testing::JoinLines(GoodLines(), testing::LineEnd::kCr); }),
                    {"table.txt", "result", "2"},
                    Leads::kResult,
                    {},
                    "result.txt",
                    GoodLines,
                    ','},
        AnswerCase{"LfOnly",
                    File("table.txt",
                         [] { return testing::JoinLines(GoodLines(), testing::LineEnd::kLf); }),
                    {"table.txt", "result", "1"},
                    Leads::kResult,
                    {}},
        AnswerCase{"MixedLineEnds",
                    File("table.txt", [] { return MixedLineEnds(GoodLines()); }),
                    {"table.txt", "result", "1"},
                    Leads::kResult,
                    {}},
        // One line short, the last data line is past the end of the file.
        AnswerCase{"LfThenEmptyLineEndedByCr",
                    File("table.txt", [] { return EmptyLineSwallowed(GoodLines()); }),
                    {"table.txt"},
                    Leads::kEndPrompt,
                    FormatStop()},
        // A FIFO that no program writes into reads as an empty file; one that no program reads
        // from cannot be opened for writing (68). Neither may block the driver.
        AnswerCase{"FifoAsTable",
                    Fifo("pipe.txt"),
                    {"pipe.txt"},
                    Leads::kExit,
                    GenericError(11, "Error 62 at line 107 ")},
        AnswerCase{"FifoAsResult",
                    [](const fs::path& folder) {
                      Table("table.txt")(folder);
                      Fifo("pipe.txt")(folder);
                    },
                    {"table.txt", "pipe"},
                    Leads::kExit,
                    GenericError(8, "Error 68 at line 216 ")},
        // Every character is followed by a zero byte: lines 13 and 14 begin with one, so both
        // azimuths read as 0.
        AnswerCase{"Utf16",
                    File("table.txt", [] { return Utf16WithMark(CrLf(GoodLines())); }),
                    {"table.txt"},
                    Leads::kEndPrompt,
                    StopNotice(11, {kResolution})}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Names, Answers,
    ::testing::Values(
        // A folder opens but cannot be read as a table: refused like a file in use.
        AnswerCase{"FolderAsTable",
                    Folder("folder.txt"),
                    {"folder.txt"},
                    Leads::kInputPrompt,
                    ContinueNotice(11, kNotFound)},
        AnswerCase{
            "CurrentFolderAsTable", Nothing, {"."}, Leads::kInputPrompt, ContinueNotice(11, kNotFound)},
        AnswerCase{
            "RootFolderAsTable", Nothing, {"/"}, Leads::kInputPrompt, ContinueNotice(11, kNotFound)},
        // The longest name the prompt takes; the file system takes it too.
        AnswerCase{"TableNameOf255Characters",
                    Table(kLongTableName),
                    {kLongTableName, "result", "1"},
                    Leads::kResult,
                    {}},
        // The result name gets ".txt": 251 characters make the longest name the file system
        // takes, 252 one it refuses as too long.
        AnswerCase{"ResultNameOf251Characters",
                    Table("table.txt"),
                    {"table.txt", std::string(251, 'r'), "1"},
                    Leads::kResult,
                    {},
                    std::string(251, 'r') + ".txt"},
        AnswerCase{"ResultNameOf252Characters",
                    Table("table.txt"),
                    {"table.txt", std::string(252, 'r')},
                    Leads::kOutputPrompt,
                    ContinueNotice(10, " Filename exceeds 222 characters!")},
        // Blanks are part of the name, leading and trailing ones too.
        AnswerCase{"BlanksInsideTheNames",
                    Table("my far field.txt"),
                    {"my far field.txt", "my result", "1"},
                    Leads::kResult,
                    {},
                    "my result.txt"},
        AnswerCase{"LeadingBlank",
                    Table("table.txt"),
                    {" table.txt"},
                    Leads::kInputPrompt,
                    ContinueNotice(11, kNotFound)},
        // A quoted name ends at its second quote: the keys typed after it are refused, so the
        // names are "big, " (the comma inside the quotes kept) and "res".
        AnswerCase{"QuotesTypedInsideQuotes",
                    Table("big, "),
                    {"\"big, \"best\" table.txt\"", "\"res\"ult\"", "1"},
                    Leads::kResult,
                    {},
                    "res.txt"},
        // A backslash separates folders as a slash does.
        AnswerCase{"Backslashes",
                    [](const fs::path& folder) {
                      fs::create_directory(folder / "in");
                      fs::create_directory(folder / "out");
                      WriteFile(folder / "in" / "table.txt", CrLf(GoodLines()));
                    },
                    {"in\\table.txt", "out\\result", "1"},
                    Leads::kResult,
                    {},
                    "out/result.txt"},
        AnswerCase{"BackslashIntoAMissingFolder",
                    Nothing,
                    {"nowhere\\table.txt"},
                    Leads::kInputPrompt,
                    ContinueNotice(11, kNotFound)}),
    [](const auto& info) { return std::string(info.param.name); });

// The notices of the dialogue itself, each reached the plain way.
void GoodTable(const fs::path& folder) {
  testing::WriteTable(folder / "table.txt", testing::TableOptions{});
}

std::function<void(const fs::path&)> TableWith(testing::TableOptions options) {
  return [options](const fs::path& folder) { testing::WriteTable(folder / "table.txt", options); };
}

testing::TableOptions LinesOnly(int count) {
  testing::TableOptions options;
  options.lineCount = count;
  return options;
}

testing::TableOptions LastLineOf(testing::LastLine last) {
  testing::TableOptions options;
  options.lastLine = last;
  return options;
}

testing::TableOptions TwoDegreeSteps() {
  testing::TableOptions options;
  options.stepDeg = 2;
  return options;
}

constexpr char kSpecial[] = " No special characters like  .  :  /  allowed in file name!";
constexpr char kOnlyOneOrTwo[] = " Enter only 1 or 2 for your choice!";

INSTANTIATE_TEST_SUITE_P(
    Notices, Answers,
    ::testing::Values(
        AnswerCase{"EmptyTableName", Nothing, {""}, Leads::kInputPrompt,
                   ContinueNotice(11, " You did not set any FFtab file name")},
        AnswerCase{"MissingTable", Nothing, {"nothere.txt"}, Leads::kInputPrompt,
                   ContinueNotice(11, kNotFound)},
        AnswerCase{"MissingTableFolder", Nothing, {"nofolder/table.txt"}, Leads::kInputPrompt,
                   ContinueNotice(11, kNotFound)},
        AnswerCase{"TwoDegreeTable", TableWith(TwoDegreeSteps()), {"table.txt"},
                   Leads::kEndPrompt, StopNotice(11, {kResolution})},
        AnswerCase{"ElevenLines", TableWith(LinesOnly(11)), {"table.txt"}, Leads::kExit,
                   GenericError(11, "Error 62 at line 107 ")},
        AnswerCase{"TwelveLines", TableWith(LinesOnly(12)), {"table.txt"}, Leads::kExit,
                   GenericError(11, "Error 62 at line 109 ")},
        AnswerCase{"ThirteenLines", TableWith(LinesOnly(13)), {"table.txt"}, Leads::kExit,
                   GenericError(11, "Error 62 at line 112 ")},
        AnswerCase{"EmptyTable", TableWith(LinesOnly(0)), {"table.txt"}, Leads::kExit,
                   GenericError(11, "Error 62 at line 107 ")},
        AnswerCase{"TableEndsDuringExtraction", TableWith(LinesOnly(5000)), {"table.txt"},
                   Leads::kEndPrompt, FormatStop()},
        AnswerCase{"LastLineShifted", TableWith(LastLineOf(testing::LastLine::kShifted)),
                   {"table.txt"}, Leads::kEndPrompt, FormatStop()},
        AnswerCase{"LastLineTooShort", TableWith(LastLineOf(testing::LastLine::kTwoCharacters)),
                   {"table.txt"}, Leads::kEndPrompt, FormatStop()},
        AnswerCase{"EmptyResultName", GoodTable, {"table.txt", ""}, Leads::kOutputPrompt,
                   {{6, " Enter file name for Output? ", 7},
                    {7, "", -1},
                    {8, " You did not set any file name", 12},
                    {9, "", -1},
                    {10, kPressToContinue, 9}}},
        AnswerCase{"ResultNameWithExtension", GoodTable, {"table.txt", "results.txt"},
                   Leads::kOutputPrompt, ContinueNotice(7, kSpecial)},
        AnswerCase{"ResultNameWithColon", GoodTable, {"table.txt", "C:out"},
                   Leads::kOutputPrompt, ContinueNotice(7, kSpecial)},
        AnswerCase{"ResultNameWithSlash", GoodTable, {"table.txt", "dir/out"},
                   Leads::kOutputPrompt, ContinueNotice(7, kSpecial)},
        AnswerCase{"ResultNameTooLongForTheSystem", GoodTable,
                   {"table.txt", std::string(255, 'n')}, Leads::kOutputPrompt,
                   ContinueNotice(10, " Filename exceeds 222 characters!")},
        AnswerCase{"ResultInUse",
                   [](const fs::path& folder) {
                     GoodTable(folder);
                     fs::create_directory(folder / "busy.txt");
                   },
                   {"table.txt", "busy"},
                   Leads::kOutputPrompt,
                   {{6, " Enter file name for Output? busy", 7},
                    {7, "", -1},
                    {8, " A file with the same name is already opened in another application!",
                     12},
                    {9, "", -1},
                    {10, kPressToContinue, 9}}},
        AnswerCase{"ResultFolderMissing", GoodTable, {"table.txt", "nofolder\\out"},
                   Leads::kOutputPrompt, ContinueNotice(7, " Filename exceeds 222 characters!")},
        AnswerCase{"MenuAnswerZero", GoodTable, {"table.txt", "result", "0"}, Leads::kMenu,
                   {{5, " Enter # =>? 0", 7},
                    {6, "", -1},
                    {7, kOnlyOneOrTwo, 12},
                    {8, "", -1},
                    {9, kPressToContinue, 9}}},
        AnswerCase{"MenuAnswerThree", GoodTable, {"table.txt", "result", "3"}, Leads::kMenu,
                   {{5, " Enter # =>? 3", 7}, {7, kOnlyOneOrTwo, 12}, {9, kPressToContinue, 9}}},
        AnswerCase{"MenuAnswerTwelve", GoodTable, {"table.txt", "result", "12"}, Leads::kMenu,
                   {{5, " Enter # =>? 12", 7}, {7, kOnlyOneOrTwo, 12}, {9, kPressToContinue, 9}}},
        AnswerCase{"DiskFullWhileSaving",
                   [](const fs::path& folder) {
                     GoodTable(folder);
                     if (!testing::MakeCharacterDevice(folder / "full.txt",
                                                       testing::kFullDeviceMajor,
                                                       testing::kFullDeviceMinor)) {
                       GTEST_SKIP() << "no device node can be made here";
                     }
                   },
                   {"table.txt", "full", "1"},
                   Leads::kExit,
                   {{1, " Saving and closing ...", 7},
                    {2, "Error 75 at line 305 ", 12},
                    {3, "", -1},
                    {4, " Press any key to close the windows!", 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane

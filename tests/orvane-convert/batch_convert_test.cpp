// orvane-convert, run in-process: the shared one-pass reader, results compared byte for byte with
// the ones built independently, every kind of failure with its message and exit status, many
// tables at once, and results that are never left half written.

#include "orvane-convert/batch_convert.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/conversion_core.h"
#include "conversion/value_table.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::FolderEntries;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;
using testing::DataFileLine;
using testing::ExpectedResultBytes;
using testing::LastLine;
using testing::TotField;
using testing::LineEnd;
using testing::TableLayout;
using testing::TableLines;
using testing::JoinLines;
using testing::TableBytes;
using testing::TableOptions;

// Tests the converter's batch entry point, RunBatchConvert, called in-process with string streams.
// Where process limits or another user are needed, it runs in a forked child that sends back its
// error text through a pipe. ReadValueTable is first fed lines from memory through a
// TableLineSource, to check the order of its refusals and the slot where it stores each field. The
// program tests then write generated tables into a per-test folder and compare the results with
// ExpectedResultBytes, the errors with Message and the exit statuses with the named constants.
// They also check that refused runs leave inputs, older results and folders as they were.
constexpr char kNotFound[] = "cannot open the table: No such file or directory";
constexpr char kNotOneDegree[] =
    "the FF Table must be of 1 deg. resolution but is not (lines 13 and 14 give azimuths 0 and 2)";

// The line orvane-convert writes to standard error for a failing table.
std::string Message(const std::string& table, const std::string& text) {
  // Program prefix, path, text and a newline; tests compare the whole error output with one or
  // more of these joined in input order.
  return "orvane-convert: " + table + ": " + text + "\n";
}

// ---------------------------------------------------------------------------------------------
// The shared reader, fed from memory.

class LinesInMemory final : public TableLineSource {
 public:
  // failAt is the index of the request that fails; SIZE_MAX lets every request be answered.
  explicit LinesInMemory(std::vector<std::string> lines, std::size_t failAt = SIZE_MAX)
      : lines_(std::move(lines)), failAt_(failAt) {}

  Next NextLine(Text& line) override {
    // The failure is checked before the end, so a failAt equal to the line count fails the request
    // that would otherwise have ended the table.
    if (read_ == failAt_) return Next::kFailed;
    if (read_ == lines_.size()) return Next::kEnd;
    // Copies the line and advances the count that Read reports.
    line = lines_[read_++];
    return Next::kLine;
  }
  // How many lines were handed out, which shows whether the reader stopped asking once the table
  // was complete.
  std::size_t Read() const { return read_; }

 private:
  std::vector<std::string> lines_;
  std::size_t failAt_;
  std::size_t read_ = 0;
};

// A fresh ValueTable for each call; only the outcome is returned.
TableOutcome ReadLines(std::vector<std::string> lines, std::size_t failAt = SIZE_MAX) {
  ValueTable values;
  LinesInMemory source(std::move(lines), failAt);
  return ReadValueTable(source, values);
}

std::vector<std::string> FirstLines(const std::vector<std::string>& lines, std::size_t count) {
  // count must not exceed lines.size().
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(ReadValueTable, ChecksInTheWindowProgramsOrder) {
  // TableLines({}) builds a full one-degree table with the default options.
  const std::vector<std::string> full = TableLines({});
  TableOptions twoDegrees;
  twoDegrees.stepDeg = 2;
  TableOptions shifted;
  shifted.lastLine = LastLine::kShifted;
  TableOptions twoCharacters;
  twoCharacters.lastLine = LastLine::kTwoCharacters;
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::size_t failAt;
    TableOutcome outcome;
  } cases[] = {
      {"whole table", full, SIZE_MAX, TableOutcome::kAccepted},
      {"empty", {}, SIZE_MAX, TableOutcome::kEndsBeforeStepCheck},
      {"13 lines", FirstLines(full, 13), SIZE_MAX, TableOutcome::kEndsBeforeStepCheck},
      {"14 lines", FirstLines(full, 14), SIZE_MAX, TableOutcome::kEndsEarly},
      {"one line short", FirstLines(full, full.size() - 1), SIZE_MAX, TableOutcome::kEndsEarly},
      {"2-degree steps", TableLines(twoDegrees), SIZE_MAX, TableOutcome::kNotOneDegree},
      // The step check comes before the length: a short 2-degree table is refused for its step.
      {"short 2-degree steps", FirstLines(TableLines(twoDegrees), 20), SIZE_MAX,
       TableOutcome::kNotOneDegree},
      {"last line \" 36\"", TableLines(shifted), SIZE_MAX, TableOutcome::kBadLastLine},
      {"last line \"36\"", TableLines(twoCharacters), SIZE_MAX, TableOutcome::kBadLastLine},
      {"read failure", full, 500, TableOutcome::kReadFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLines(c.lines, c.failAt), c.outcome) << c.what;
  }
}

TEST(ReadValueTable, StoresEachFieldInTheSlotOfItsDirectionAndStopsAfterTheLastDataLine) {
  std::vector<std::string> lines = TableLines({});
  const std::size_t tableLines = lines.size();
  // A line past the table, to show that the reader stops at the last data line rather than at the
  // end of the source.
  lines.push_back("extra line the reader must not ask for");
  ValueTable values;
  LinesInMemory source(lines);
  ASSERT_EQ(ReadValueTable(source, values), TableOutcome::kAccepted);
  EXPECT_EQ(source.Read(), tableLines);

  const struct {
    int theta;
    int azimuth;
  } directions[] = {{180, 0}, {180, 360}, {0, 0}, {0, 360}, {90, 45}};
  for (const auto& d : directions) {
    // DataFileLine counts lines from 1, the vector from 0.
    const std::string& line = lines[DataFileLine(d.theta, d.azimuth) - 1];
    // The slot chosen by azimuth and theta must hold exactly the field taken from that direction's
    // line.
    EXPECT_EQ(values.Slot(ValueTable::SlotOf(d.azimuth, d.theta))->View(), TotField(line))
        << "theta " << d.theta << ", azimuth " << d.azimuth;
  }
}

// ---------------------------------------------------------------------------------------------
// The program, in-process.

struct Outcome {
  // The exit status of RunBatchConvert, with what it wrote to standard output and standard error.
  int status;
  std::string out;
  std::string err;
};

Outcome Convert(const std::vector<std::string>& args) {
  // Views into args, which outlives the call.
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunBatchConvert(views, out, err);
  return {status, out.str(), err.str()};
}

// The status of a child that could not set up its conditions or could not send all its error text;
// every caller asserts that it was not returned.
constexpr int kCannotProduce = 201;

// Runs convert in a child process prepared by prepare (limits, another user) and returns the
// child's exit status and error text; kCannotProduce when prepare cannot make the conditions.
Outcome ConvertInChild(const std::function<bool()>& prepare, const std::vector<std::string>& args) {
  // The parent reads pipeEnds[0] and the child writes pipeEnds[1].
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {-1, "", "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent.
    if (!prepare()) ::_exit(kCannotProduce);
    const Outcome outcome = Convert(args);
    const std::string& text = outcome.err;
    // Only the error text crosses the pipe; standard output is dropped, so the returned out is
    // always empty.
    if (::write(pipeEnds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ::_exit(kCannotProduce);
    }
    ::_exit(outcome.status);
  }
  ::close(pipeEnds[1]);
  std::string err;
  char buffer[512];
  // The parent closed its write end first, so read returns 0 once the child has exited. Reading
  // everything before waitpid keeps a child with long error text from blocking on a full pipe.
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  // A failed fork, a failed wait or a death by signal all give status -1, with whatever text was
  // read.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return {-1, "", err};
  }
  return {WEXITSTATUS(status), "", err};
}

class BatchConvertTest : public ::testing::Test {
 protected:
  // Writes a table and returns its path.
  std::string Table(const std::string& name, const TableOptions& options = {}) {
    // Creates the parent folders, so names such as models/dipole.ff or a/yagi.txt work.
    fs::create_directories((dir_ / name).parent_path());
    testing::WriteTable(dir_ / name, options);
    return (dir_ / name).string();
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  testing::TempDir dir_;
};

TEST_F(BatchConvertTest, EveryLayoutAndMarkGivesTheExpectedResult) {
  struct Case {
    TableLayout layout;
    char tableMark;
    char wanted;
    // Defaults for the cases that give only a layout and two marks.
    LineEnd lineEnd = LineEnd::kCrLf;
    int decimals = 2;
    std::vector<testing::LineCut> cuts = {};
  };
  const Case cases[] = {
      {TableLayout::kEznec, '.', '.'},
      {TableLayout::kEznec, '.', ','},
      {TableLayout::kEznec, ',', '.'},
      {TableLayout::kEznec, ',', ','},
      {TableLayout::kFournec2, '.', '.'},
      {TableLayout::kFournec2, '.', ','},
      {TableLayout::kFournec2, ',', '.'},
      {TableLayout::kFournec2, ',', ','},
      // Three decimals put no mark at character 5 or 8 of slot 1: every mark is rewritten.
      {TableLayout::kEznec, '.', '.', LineEnd::kLf, 3},
      {TableLayout::kFournec2, ',', ',', LineEnd::kCr},
      // Values shorter than their field (slot 1 among them) give shorter result lines.
      {TableLayout::kEznec,
       '.',
       ',',
       LineEnd::kCrLf,
       2,
       {{DataFileLine(0, 0), 31},
        {DataFileLine(90, 200), 25},
        {DataFileLine(0, 360), 33}}},
  };
  const std::string result = PathOf("result.txt");
  // The result exists before the first case, so each run replaces an existing file.
  WriteFile(result, "an older result\r\n");
  ::umask(022);
  // With the umask of 022 set just above, each newly created file gets mode 0644, which the check
  // after the loop relies on; each case rewrites table.ff and result.txt.
  for (const Case& c : cases) {
    TableOptions options;
    options.layout = c.layout;
    options.mark = c.tableMark;
    options.lineEnd = c.lineEnd;
    options.decimals = c.decimals;
    options.cuts = c.cuts;
    const std::vector<std::string> lines = TableLines(options);
    const std::string table = PathOf("table.ff");
    WriteFile(table, testing::JoinLines(lines, c.lineEnd));
    SCOPED_TRACE(std::string("table mark ") + c.tableMark + ", wanted " + c.wanted +
                 (c.layout == TableLayout::kEznec ? ", EZNEC" : ", 4nec2"));

    // No option names the table's own mark, yet each of the four mark pairs must give the wanted
    // mark.
    const Outcome outcome = Convert({"--mark", c.wanted == '.' ? "dot" : "comma", table, result});
    EXPECT_EQ(outcome.status, kAllConverted);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFile(result), ExpectedResultBytes(lines, c.wanted));
  }
  // A new file replaced the old one: it has the mode any new file gets, not the temporary's.
  EXPECT_EQ(fs::status(result).permissions(), fs::perms(0644));
  // Only the two files remain: none of the eleven runs left a temporary file behind.
  EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"result.txt", "table.ff"}));
}

TEST_F(BatchConvertTest, ResultsInAFolderAreNamedAfterTheirTables) {
  TableOptions fournec2;
  fournec2.layout = TableLayout::kFournec2;
  fournec2.mark = ',';
  const std::string dipole = Table("models/dipole.ff");
  const std::string yagi = Table("yagi", fournec2);
  fs::create_directory(dir_ / "out");

  // Short -m with a separate value; each result takes its table's base name with .txt, whether the
  // table ended in .ff or had no extension.
  const Outcome outcome = Convert({"-m", "comma", "--out-dir", PathOf("out"), dipole, yagi});
  EXPECT_EQ(outcome.status, kAllConverted) << outcome.err;
  EXPECT_EQ(FolderEntries(dir_ / "out"), (std::vector<std::string>{"dipole.txt", "yagi.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "out/dipole.txt"), ExpectedResultBytes(TableLines({}), ','));
  EXPECT_EQ(ReadFile(dir_ / "out/yagi.txt"), ExpectedResultBytes(TableLines(fournec2), ','));
}

TEST_F(BatchConvertTest, EachFailingTableIsReportedWithItsStatusAndLeavesTheResultAlone) {
  TableOptions twoDegrees;
  twoDegrees.stepDeg = 2;
  TableOptions twelveLines;
  twelveLines.lineCount = 12;
  // A folder with a table's name, to be refused as a table.
  fs::create_directory(dir_ / "folder.txt");

  const struct {
    const char* what;
    std::string table;
    int status;
    std::string message;
  } cases[] = {
      {"missing", PathOf("missing.txt"), kTableNotRead, kNotFound},
      {"missing folder", PathOf("nowhere/table.txt"), kTableNotRead, kNotFound},
      {"a folder", PathOf("folder.txt"), kTableNotRead, "is a folder, not a table"},
      {"2-degree steps", Table("steps.txt", twoDegrees), kTableNotOneDegree, kNotOneDegree},
      {"12 lines", Table("twelve.txt", twelveLines), kTableWrongFormat,
       "the table ends at line 12; a full table has 65,893 lines"},
  };
  const std::string result = PathOf("result.txt");
  for (const auto& c : cases) {
    // Rewritten before each case, so any case that touched it would show.
    WriteFile(result, "keep\r\n");
    // The joined --mark=dot form; each kind of refusal keeps its own exit status.
    const Outcome outcome = Convert({"--mark=dot", c.table, result});
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.err, Message(c.table, c.message)) << c.what;
    EXPECT_EQ(ReadFile(result), "keep\r\n") << c.what;
  }
}

TEST_F(BatchConvertTest, OptionsFollowGnuConventions) {
  const std::string table = Table("table.txt");
  const std::string result = PathOf("result.txt");
  const std::string expected = ExpectedResultBytes(TableLines({}), ',');
  // Accepted spellings: joined and separate values, the short option with an attached or a
  // separate value, two shortened forms of --mark, options after the operands, and -- ending the
  // options.
  const std::vector<std::string> spellings[] = {
      {"--mark", "comma", table, result}, {"--mark=comma", table, result},
      {"-mcomma", table, result},         {"-m", "comma", table, result},
      {"--mar=comma", table, result},     {"--m", "comma", table, result},
      {table, result, "-m", "comma"},     {"-j1", "--mark", "comma", "--", table, result},
  };
  for (const auto& args : spellings) {
    // Removed first, so each spelling must write the result itself.
    std::filesystem::remove(result);
    const Outcome outcome = Convert(args);
    EXPECT_EQ(outcome.status, kAllConverted) << args[0] << " " << outcome.err;
    EXPECT_EQ(ReadFile(result), expected) << args[0];
  }
}

// A NEC-2 model (the engine's input) and compressed data are no tables: each is refused as a table
// in the wrong format, with the step that makes it readable. Only a refused table is told so: a
// table whose first line looks like a card is converted.
TEST_F(BatchConvertTest, InputsThatAreNoTableAreRefusedWithTheStepToTake) {
  const std::string model =
      "this is a NEC-2 model, not its output: run nec2c -i MODEL -o OUTPUT and convert OUTPUT";
  // The message names the tool that decompresses each format.
  const auto compressed = [](const char* tool) {
    return "compressed: decompress it first, e.g. " + std::string(tool) +
           " FILE | orvane-convert ... -";
  };
  std::vector<std::string> cardFirst = TableLines({});
  // A CM card in front of a real table's first line; the table is still accepted and converted.
  cardFirst[0] = "CM " + cardFirst[0];
  std::vector<std::string> cardFirstTwoDegrees = TableLines({.stepDeg = 2});
  // A card as the first line of a table that would also fail its step check: the model message
  // takes the place of the step message.
  cardFirstTwoDegrees[0] = "GW 1 21 0 0 0";
  const std::string table = TableBytes({});
  // A card at the start of the first line that is not blank marks a model, even when a tab follows
  // it. Three letters or lower case are not a card and give the short-table message. Each
  // compressed case puts a format's leading bytes before a full table, and the std::string length
  // argument keeps the bytes after an embedded '\0'. BZh alone is not taken as compressed.
  const struct {
    const char* what;
    std::string bytes;
    std::string message;  // empty: converted
  } cases[] = {
      {"a model", "CM dipole\r\nCE\r\nGW 1 21 0 -5.3 0 0 5.3 0 0.001\r\nGE 0\r\nEN\r\n", model},
      {"blank lines, then a card alone", "\r\n  \t\r\nCE\nEN\n", model},
      {"a card and a tab", "RP\t0 181 361 1000 0 0 1 1\n", model},
      {"a card in steps of 2 degrees", JoinLines(cardFirstTwoDegrees, LineEnd::kCrLf), model},
      {"no card: three letters", "CMX dipole\r\nEN\r\n",
       "the table ends at line 2; a full table has 65,893 lines"},
      {"no card: lower case", "gw 1 21 0 0 0\r\n",
       "the table ends at line 1; a full table has 65,893 lines"},
      {"gzip", std::string("\x1f\x8b\x08\x00\r\n", 6) + table, compressed("zcat")},
      {"bzip2", "BZh91AY&SY\x1a" + table, compressed("bzcat")},
      {"xz", std::string("\xfd" "7zXZ\0\0\x04\xe6\xd6\xb4\x46\r\n", 14) + table,
       compressed("xzcat")},
      {"zstd", std::string("\x28\xb5\x2f\xfd\x24\n", 6) + table, compressed("zstdcat")},
      {"BZh without a block size", "BZh table\r\n",
       "the table ends at line 1; a full table has 65,893 lines"},
      {"a table whose first line starts with a card", JoinLines(cardFirst, LineEnd::kCrLf), ""},
  };
  const std::string path = PathOf("input");
  const std::string result = PathOf("result.txt");
  for (const auto& c : cases) {
    WriteFile(path, c.bytes);
    std::filesystem::remove(result);
    const Outcome outcome = Convert({"--mark=dot", path, result});
    // The one converted case: its result equals the expected bytes of the card-first table.
    if (c.message.empty()) {
      EXPECT_EQ(outcome.status, kAllConverted) << c.what << ": " << outcome.err;
      EXPECT_EQ(ReadFile(result), ExpectedResultBytes(cardFirst, '.')) << c.what;
      continue;
    }
    EXPECT_EQ(outcome.status, kTableWrongFormat) << c.what;
    EXPECT_EQ(outcome.err, Message(path, c.message)) << c.what;
    // A refused input creates no result.
    EXPECT_FALSE(fs::exists(result)) << c.what;
  }
}

TEST_F(BatchConvertTest, WrongUsageConvertsNothing) {
  const std::string table = Table("table.txt");
  const std::string result = PathOf("result.txt");
  // Each case gives only the start of its message; all must also carry the --help hint and write
  // nothing to standard output.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{table, result}, "--mark dot or --mark comma is required"},
      {{"--mark", "point", table, result}, "the mark is dot or comma, not 'point'"},
      {{table, result, "--mark"}, "option '--mark' needs a value"},
      {{table, result, "--ma"}, "option '--mark' needs a value"},
      {{table, result, "-m"}, "option '-m' needs a value"},
      {{"--mark", "dot", "--verbose", table, result}, "unrecognized option '--verbose'"},
      {{"--mark", "dot", "-x", table, result}, "invalid option '-x'"},
      {{"--mark", "dot", "--version=2", table, result}, "option '--version' takes no value"},
      {{"--mark", "dot", "--jobs", "0", table, result}, "--jobs takes a whole number"},
      {{"--mark", "dot", "-j2x", table, result}, "--jobs takes a whole number"},
      {{"--mark", "dot", table}, "give a TABLE and its RESULT"},
      {{"--mark", "dot", table, table, result}, "give a TABLE and its RESULT"},
      {{"--mark", "dot", "--", "-m", table, result}, "give a TABLE and its RESULT"},
      {{"--mark", "dot", "--out-dir", PathOf("")}, "no table given"},
      {{"--mark", "dot", "--out-dir=", table}, "--out-dir needs a folder"},
      {{"--mark", "dot", "-o", PathOf(""), "-", table, "-"},
       "standard input ('-') can be read only once"},
      // The report's file is never a separate word: this one would be a table.
      {{"--mark", "dot", "--report", PathOf("page.html"), table, result},
       "--report alone writes DIR/index.html with --out-dir DIR"},
      {{"--mark", "dot", "--z0=50", table, result}, "--z0 goes with --report"},
      {{"--mark", "dot", "--report=" + PathOf("page.html"), "--z0=0", table, result},
       "--z0 takes the line's impedance in ohms from 1 to 1000000"},
      {{"--mark", "dot", "--report=" + PathOf("page.html"), "--z0=0.999", table, result},
       "--z0 takes the line's impedance in ohms from 1 to 1000000"},
      {{"--mark", "dot", "--report=" + PathOf("page.html"), "--z0=1000000.5", table, result},
       "--z0 takes the line's impedance in ohms from 1 to 1000000"},
      {{"--mark", "dot", "--report=" + PathOf("page.html"), "--z0=5e1", table, result},
       "--z0 takes the line's impedance in ohms from 1 to 1000000"},
      {{"--mark", "dot", "--report=-", table, "-"},
       "the result and the report cannot both go to standard output"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, kUsageError) << c.says;
    EXPECT_TRUE(outcome.err.starts_with("orvane-convert: " + c.says)) << outcome.err;
    EXPECT_NE(outcome.err.find("\nTry 'orvane-convert --help'"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
  // No case created the result.
  EXPECT_FALSE(fs::exists(result));
}

// A table has no feed point and no frequency: the page says so and draws no chart. The page is
// a file written like a result: it may not replace a table given.
TEST_F(BatchConvertTest, ReportOfTables) {
  // A name with < and >, to check that the page escapes it.
  const std::string table = Table("dipole <1>.ff");
  const std::string page = PathOf("page.html");
  fs::create_directories(PathOf("out"));
  // One table is converted and one is missing: the run takes the missing table's status, and the
  // page still lists both.
  const Outcome written = Convert({"--mark", "dot", "--report=" + page, "--out-dir", PathOf("out"),
                                   table, PathOf("missing.txt")});
  EXPECT_EQ(written.status, kTableNotRead) << written.err;
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("<tr class=\"result\""), std::string::npos);
  EXPECT_NE(html.find("dipole &lt;1&gt;.txt"), std::string::npos);
  // The raw name never appears, only its escaped form.
  EXPECT_EQ(html.find("dipole <1>"), std::string::npos);
  EXPECT_NE(html.find("a table has no feed point"), std::string::npos);
  EXPECT_NE(html.find("<tr class=\"refused\"><td class=\"name\" title=\"" + PathOf("missing.txt")),
            std::string::npos);
  // No chart is drawn for tables, which lack a feed point and a frequency.
  EXPECT_EQ(html.find("class=\"chart\""), std::string::npos);

  const std::string before = ReadFile(table);
  // A report aimed at the table itself is refused with kResultNotWritten, and the table's bytes
  // are unchanged.
  const Outcome refused =
      Convert({"--mark", "dot", "--report=" + table, "--out-dir", PathOf("out"), table});
  EXPECT_EQ(refused.status, kResultNotWritten) << refused.err;
  EXPECT_NE(refused.err.find("the report"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(table), before);
}

// The page's links are made from its real folder: written through a linked folder, they still
// lead to the results when the page is opened by its real path.
TEST_F(BatchConvertTest, ReportLinksFromThePagesRealFolder) {
  const std::string table = Table("dipole.ff");
  fs::create_directories(PathOf("real/sub"));
  fs::create_directories(PathOf("out"));
  // lnk points to real/sub, and the page is given through lnk.
  fs::create_directory_symlink(PathOf("real/sub"), PathOf("lnk"));
  const Outcome written = Convert({"--mark", "dot", "--report=" + PathOf("lnk/page.html"),
                                   "--out-dir", PathOf("out"), table});
  ASSERT_EQ(written.status, kAllConverted) << written.err;
  const std::string html = ReadFile(PathOf("real/sub/page.html"));
  // From real/sub, two levels up reach the test folder and then out; a link made relative to lnk
  // would go up only one level and miss from the real path.
  EXPECT_NE(html.find("href=\"../../out/dipole.txt\""), std::string::npos);
}

TEST_F(BatchConvertTest, HelpAndVersionGoToStandardOutput) {
  // --help wins over an invalid mark and over the missing operands, with kAllConverted and nothing
  // on standard error.
  const Outcome help = Convert({"--mark", "nonsense", "--help"});
  EXPECT_EQ(help.status, kAllConverted);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"--out-dir=DIR", "RESULT \"-\" standard output", "6  a result",
                           "see orvane-convert(1)"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // A card that fits a terminal, its options on the first screen.
  std::istringstream lines(help.out);
  // optionsAt keeps the 1-based number of the first line of the options list.
  int count = 0;
  int optionsAt = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    EXPECT_LE(line.size(), 80u) << "line " << count << ": " << line;
    if (optionsAt == 0 && line.starts_with("  -m, --mark")) optionsAt = count;
  }
  EXPECT_LE(count, 60);
  EXPECT_GT(optionsAt, 0);
  EXPECT_LT(optionsAt, 15);
  const Outcome version = Convert({"-V"});
  EXPECT_EQ(version.status, kAllConverted);
  EXPECT_TRUE(version.out.starts_with("orvane-convert (Orvane) ")) << version.out;
}

TEST_F(BatchConvertTest, NoArgumentsGiveTheUsageLines) {
  const Outcome bare = Convert({});
  EXPECT_EQ(bare.status, kUsageError);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err,
            "Usage: orvane-convert --mark dot|comma [OPTION]... TABLE RESULT\n"
            "       orvane-convert --mark dot|comma --out-dir DIR [OPTION]... TABLE...\n"
            "Try 'orvane-convert --help' for more information.\n");
}

TEST_F(BatchConvertTest, HelpThatCannotBeWrittenIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    std::ostream nowhere(nullptr);  // every write fails
    std::ostringstream err;
    // RunBatchConvert is called directly so that it can be handed the failing stream.
    const std::string_view args[] = {option};
    // A failed write of the help or version text gives kMixedFailures and a write error message.
    EXPECT_EQ(RunBatchConvert(args, nowhere, err), kMixedFailures) << option;
    EXPECT_TRUE(err.str().starts_with("orvane-convert: write error")) << err.str();
  }
}

TEST_F(BatchConvertTest, OneBadTableAmongSeveralDoesNotStopTheOthers) {
  TableOptions twoDegrees;
  twoDegrees.stepDeg = 2;
  const std::string first = Table("first.txt");
  const std::string bad = Table("bad.txt", twoDegrees);
  const std::string last = Table("last.txt");
  fs::create_directory(dir_ / "out");

  // The bad table sits between two good ones, which are both still converted.
  const Outcome outcome =
      Convert({"--mark", "comma", "--out-dir", PathOf("out"), first, bad, last});
  EXPECT_EQ(outcome.status, kTableNotOneDegree);
  EXPECT_EQ(outcome.err, Message(bad, kNotOneDegree));
  EXPECT_EQ(FolderEntries(dir_ / "out"), (std::vector<std::string>{"first.txt", "last.txt"}));
  const std::string expected = ExpectedResultBytes(TableLines({}), ',');
  EXPECT_EQ(ReadFile(dir_ / "out/first.txt"), expected);
  EXPECT_EQ(ReadFile(dir_ / "out/last.txt"), expected);

  // Failures of different kinds give their own status.
  const Outcome mixed =
      Convert({"--mark", "comma", "--out-dir", PathOf("out"), PathOf("gone.txt"), bad, last});
  // A missing table and a table with the wrong step are different kinds, so the run gives
  // kMixedFailures, with the messages in input order.
  EXPECT_EQ(mixed.status, kMixedFailures);
  EXPECT_EQ(mixed.err, Message(PathOf("gone.txt"), kNotFound) + Message(bad, kNotOneDegree));
}

TEST_F(BatchConvertTest, NoResultReplacesATableOrAnotherResultOfTheRun) {
  const std::string table = Table("dipole.txt");
  const std::string original = ReadFile(table);
  const std::string inA = Table("a/yagi.txt");
  TableOptions fournec2;
  fournec2.layout = TableLayout::kFournec2;
  const std::string inB = Table("b/yagi.ff", fournec2);

  // The table as its own result, by the same or by another name.
  fs::create_symlink(table, dir_ / "link.txt");
  // The same file named directly, through a symbolic link and through ./; each is recognised as
  // the table.
  for (const std::string& result : {table, PathOf("link.txt"), PathOf("./dipole.txt")}) {
    const Outcome outcome = Convert({"--mark", "comma", table, result});
    EXPECT_EQ(outcome.status, kResultNotWritten) << result;
    EXPECT_EQ(outcome.err, Message(table, "the result file " + result +
                                              " would replace an input given (a table or a NEC-2 output); it was not "
                                              "written"));
  }
  EXPECT_EQ(ReadFile(table), original);

  // In a folder: the table's own folder, and two tables of the same name.
  const Outcome outcome =
      Convert({"--mark", "comma", "--out-dir", dir_.path().string(), table, inA, inB});
  EXPECT_EQ(outcome.status, kResultNotWritten);
  EXPECT_EQ(outcome.err, Message(table, "the result file " + PathOf("dipole.txt") +
                                            " would replace an input given (a table or a NEC-2 output); it was not "
                                            "written") +
                             Message(inB, "the result file " + PathOf("yagi.txt") +
                                              " has already been written in this run from "
                                              "another input; it was not written again"));
  EXPECT_EQ(ReadFile(table), original);
  // The written yagi.txt comes from a/yagi.txt, the table with default options.
  EXPECT_EQ(ReadFile(dir_ / "yagi.txt"), ExpectedResultBytes(TableLines({}), ','));

  // A table given that does not exist yet keeps its name free: results are put in place while
  // later tables are still being read, and the later table must not read an earlier result.
  const std::string missing = PathOf("out/dipole.txt");
  fs::create_directory(dir_ / "out");
  const Outcome early =
      Convert({"--mark", "comma", "--jobs", "1", "--out-dir", PathOf("out"), table, missing});
  EXPECT_EQ(early.status, kMixedFailures);
  EXPECT_EQ(early.err, Message(table, "the result file " + missing +
                                          " would replace an input given (a table or a NEC-2 output); it was not "
                                          "written") +
                           Message(missing, kNotFound));
  // Nothing was created under the absent input's name.
  EXPECT_FALSE(fs::exists(missing));
}

// A result folder holding an older result, away from the table's folder.
// A socket cannot be opened as a file: the result is reported as not written, and the socket is
// left as it is, with nothing made beside it.
TEST_F(BatchConvertTest, ASocketAsResultIsReportedAndLeftAsItIs) {
  const std::string table = Table("tables/dipole.txt");
  fs::create_directory(dir_ / "out");
  const std::string socketPath = PathOf("out/result.sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path plus the zero byte after it, which is already there because
  // address was zero-initialised.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);

  // Opening a socket path as a file fails with ENXIO, whose text appears in the message.
  const Outcome outcome = Convert({"--mark", "comma", table, socketPath});
  ::close(listener);
  EXPECT_EQ(outcome.status, kResultNotWritten);
  EXPECT_EQ(outcome.err, Message(table, "the result file " + socketPath +
                                            " has not been written (opening: No such device or "
                                            "address)"));
  EXPECT_TRUE(fs::is_socket(socketPath));
  // No temporary file was left beside the socket.
  EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{"result.sock"});
}

class ResultFolderTest : public BatchConvertTest {
 protected:
  void SetUp() override {
    // Each test has its table under tables/ and a result folder holding an older result, kept to
    // show that nothing replaces it.
    table_ = Table("tables/table.txt");
    fs::create_directory(dir_ / "out");
    WriteFile(dir_ / "out/result.txt", "keep\r\n");
  }
  std::string table_;
};

TEST_F(ResultFolderTest, AFullDiskLeavesNoTemporaryFileAndTheOldResult) {
  const Outcome outcome = ConvertInChild(
      [] {
        // Far below the result's 784,092 bytes: the write fails with EFBIG.
        const rlimit limit{100 * 1024, 100 * 1024};
        // Ignoring SIGXFSZ makes a write past the limit return EFBIG instead of ending the child
        // by a signal.
        return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      {"--mark", "comma", table_, PathOf("out/result.txt")});
  ASSERT_NE(outcome.status, kCannotProduce);
  EXPECT_EQ(outcome.status, kResultNotWritten);
  EXPECT_EQ(outcome.err, Message(table_, "the result file " + PathOf("out/result.txt") +
                                             " has not been written (writing: File too large); a "
                                             "file of that name is left as it was"));
  // The old result survives and no temporary file is left.
  EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{"result.txt"});
  EXPECT_EQ(ReadFile(dir_ / "out/result.txt"), "keep\r\n");
}

TEST_F(ResultFolderTest, AFolderThatRefusesFilesIsFoundBeforeAnyTableIsRead) {
  // Root passes every permission check: there the child becomes the user nobody.
  fs::permissions(dir_ / "out", fs::perms(0755));
  // 0555 takes write permission away from an owner who is not root; root becomes nobody instead,
  // who cannot write under 0755 because the folder is not theirs.
  if (::geteuid() != 0) fs::permissions(dir_ / "out", fs::perms(0555));
  const auto asNobody = [] {
    constexpr uid_t kNobody = 65534;
    // setgroups and setgid come before setuid, since after setuid the process may no longer change
    // them.
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
  };
  // A table that cannot be read would give its own message if anything were read.
  const std::string missing = PathOf("missing.txt");
  // Most cases also name a missing table, which would bring its own message if any reading began;
  // only the message about the folder or file may appear.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--mark", "comma", table_, PathOf("out/result.txt")},
       PathOf("out/result.txt") + ": cannot write the result there: Permission denied"},
      {{"--mark", "comma", "-o", PathOf("out"), table_, missing, table_},
       PathOf("out") + ": cannot write results into this folder: Permission denied"},
      {{"--mark", "comma", "-o", PathOf("nowhere"), table_, missing, table_},
       PathOf("nowhere") + ": cannot write results into this folder: No such file or directory"},
      {{"--mark", "comma", "-o", table_, table_, missing},
       table_ + ": cannot write results into this folder: Not a directory"},
      {{"--mark", "comma", table_, PathOf("out")},
       PathOf("out") + ": is a folder; give the result file's name, or use --out-dir"},
      {{"--mark", "comma", table_, PathOf("nowhere/result.txt")},
       PathOf("nowhere/result.txt") + ": cannot write the result there: No such file or directory"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = ConvertInChild(asNobody, c.args);
    ASSERT_NE(outcome.status, kCannotProduce);
    EXPECT_EQ(outcome.status, kResultNotWritten) << c.message;
    EXPECT_EQ(outcome.err, "orvane-convert: " + c.message + "\n");
  }
  // Restores the owner's write permission taken away at the start.
  fs::permissions(dir_ / "out", fs::perms(0755));
  EXPECT_EQ(FolderEntries(dir_ / "out"), std::vector<std::string>{"result.txt"});
  EXPECT_EQ(ReadFile(dir_ / "out/result.txt"), "keep\r\n");
}

// The processes and threads of the user uid, as the kernel counts them against RLIMIT_NPROC.
rlim_t TasksOf(uid_t uid) {
  rlim_t tasks = 0;
  std::error_code error;
  // The error_code keeps an unreadable /proc from throwing; the iterator is then empty.
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    // Only the numbered entries: /proc/self would count the caller twice.
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Each thread is an entry under task, and its status file gives the real uid as the first
    // number after Uid:.
    for (const auto& task : fs::directory_iterator(process.path() / "task", error)) {
      std::ifstream status(task.path() / "status");
      std::string key;
      for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        uid_t real = 0;
        // A task that has gone away leaves its stream unreadable and adds nothing.
        if (fields >> key && key == "Uid:" && fields >> real && real == uid) ++tasks;
      }
    }
  }
  return tasks;
}

TEST_F(BatchConvertTest, ABatchIsConvertedWhenNoThreadCanBeStarted) {
  // Root is not held to RLIMIT_NPROC: the child becomes the user nobody, allowed a number of
  // threads beyond those it has.
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    rlim_t moreThreads;
  };
  const std::vector<Case> cases = {
      // The worker of --jobs 1 starts (or a sanitizer's own thread takes its place); no sync
      // gets a thread of its own.
      {"one thread more", 1},
#ifndef __SANITIZE_THREAD__  // ThreadSanitizer needs a thread of its own
      // No worker either: the tables are converted on the main thread.
      {"no thread more", 0},
#endif
  };
  fs::create_directory(dir_ / "out");
  // perms::all lets nobody write results in out.
  fs::permissions(dir_ / "out", fs::perms::all);
  const std::vector<std::string> tables = {Table("a.txt"), Table("b.txt"), Table("c.txt")};
  std::vector<std::string> args = {"--mark", "comma", "--jobs", "1", "--out-dir", PathOf("out")};
  args.insert(args.end(), tables.begin(), tables.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's results are removed, so each case must write all three.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) fs::remove(dir_ / "out" / name);
    const Outcome outcome = ConvertInChild(
        [&c] {
          if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                   ::setuid(kNobody) != 0)) {
            return false;
          }
          // Counted after becoming nobody, so the limit allows exactly moreThreads tasks beyond
          // those the user already has.
          const rlim_t tasks = TasksOf(::geteuid());
          const rlimit limit{tasks + c.moreThreads, tasks + c.moreThreads};
          // The child itself is one of the user's tasks, so a count of 0 means /proc could not be
          // read and the conditions cannot be made.
          return tasks >= 1 && ::setrlimit(RLIMIT_NPROC, &limit) == 0;
        },
        args);
    ASSERT_NE(outcome.status, kCannotProduce);
    // All three tables are converted under the thread limit, each with the same expected bytes.
    EXPECT_EQ(outcome.status, kAllConverted) << outcome.err;
    EXPECT_EQ(FolderEntries(dir_ / "out"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      EXPECT_EQ(ReadFile(dir_ / "out" / name), ExpectedResultBytes(TableLines({}), ',')) << name;
    }
  }
}

}  // namespace
}  // namespace orvane

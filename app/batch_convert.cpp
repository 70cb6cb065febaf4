#include "app/batch_convert.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/conversion_core.h"
#include "app/result_file.h"
#include "app/value_table.h"
#include "support/error_state.h"
#include "support/error_trap.h"
#include "support/file_service.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif

namespace orvane {
namespace {

constexpr std::string_view kProgram = "orvane-convert";
constexpr std::int32_t kTableFile = 1;

constexpr std::string_view kHelp =
    R"(Usage: orvane-convert --mark dot|comma TABLE RESULT
       orvane-convert --mark dot|comma --out-dir DIR TABLE...

Converts far-field tables (the "FF Table" text export of EZNEC or 4nec2 for the full sphere in
1-degree steps) into one-column text files of the 65,341 Tot_dB values, for each azimuth 0 to
360 degrees the 181 values from theta 0 to 180, every line ending in CR LF: the file the Orvane
window program writes for the same table and decimal mark.

Options:
  -m, --mark dot|comma  the decimal mark of the written values (required)
  -o, --out-dir DIR     write the result of each TABLE into the folder DIR, named after the
                        table: its name without folders, with its last extension replaced by
                        .txt (or .txt added), e.g. models/dipole.ff -> DIR/dipole.txt
  -h, --help            show this help and exit
  -V, --version         show the version and exit

RESULT is used as given; nothing is appended to it. A result is written to a temporary file in
its folder and renamed over RESULT only once complete, so an existing RESULT is replaced
atomically, and kept unchanged when the conversion fails. A result that would replace one of the
tables given, or a result written earlier in the same run, is refused.

Every failure is reported on standard error, prefixed by the table's name; the other tables are
still converted. Nothing is printed on success.

Exit status:
  0  every table converted
  1  tables failed for different reasons (each one is reported)
  2  wrong usage; nothing converted
  3  a table not found or not readable
  4  a table not in 1-degree steps
  5  a table not in the right format (number of lines and/or content of lines)
  6  a result not written (folder not writable, disk full, would replace a table...)
)";

constexpr std::string_view kNotFound = " The FF Table file has not been found!";
constexpr std::string_view kNotOneDegree = " The FF Table must be of 1 deg. resolution but is not!";
constexpr std::string_view kWrongFormat =
    " The FF Table file is not in accordance with the right format (number of lines and/or "
    "content of lines).";

struct Failure {
  BatchStatus status;
  std::string message;  // begins with a blank, follows the table's name and a colon
};

struct Options {
  char mark = 0;
  std::optional<std::string> outDir;
  std::vector<std::string> names;
};

struct UsageError {
  std::string what;
};

// Takes the pending ErrorNumber, leaving the error state clear for the next file operation.
std::uint32_t TakeError() {
  const std::uint32_t number = TheErrorState().pendingError.load(std::memory_order_relaxed);
  TheErrorState().Reset();
  return number;
}

// The table's lines through the file service, with the window program's line ends.
class FileServiceLines final : public TableLineSource {
 public:
  Next NextLine(Text& line) override {
    ReadLine(kTableFile, line);
    error_ = TakeError();
    if (error_ == 0) return Next::kLine;
    return error_ == 62 ? Next::kEnd : Next::kFailed;
  }
  std::uint32_t Error() const { return error_; }

 private:
  std::uint32_t error_ = 0;
};

std::string CannotRead(std::uint32_t errorNumber) {
  return " The FF Table file cannot be read: " + std::string(ErrorMessage(errorNumber)) + ".";
}

std::optional<Failure> ReadTableFile(const std::string& table, ValueTable& values) {
  OpenFile(table, FileMode::kRead, kTableFile);
  std::uint32_t error = TakeError();
  TableOutcome outcome = TableOutcome::kReadFailed;
  if (error == 0) {
    FileServiceLines lines;
    outcome = ReadValueTable(lines, values);
    error = lines.Error();
  }
  // A failed first read leaves the number bound to the open file.
  CloseFile(kTableFile);
  TakeError();

  switch (outcome) {
    case TableOutcome::kAccepted:
      return std::nullopt;
    case TableOutcome::kNotOneDegree:
      return Failure{kTableNotOneDegree, std::string(kNotOneDegree)};
    case TableOutcome::kEndsBeforeStepCheck:
    case TableOutcome::kEndsEarly:
    case TableOutcome::kBadLastLine:
      return Failure{kTableWrongFormat, std::string(kWrongFormat)};
    case TableOutcome::kReadFailed:
      break;
  }
  if (error == 53 || error == 76) return Failure{kTableNotRead, std::string(kNotFound)};
  return Failure{kTableNotRead, CannotRead(error)};
}

// DIR/ and the table's name without its folders, its last extension replaced by ".txt". Both
// "/" and "\" separate folders, as when the table is opened.
std::string ResultPathIn(const std::string& folder, const std::string& table) {
  std::string name = table.substr(table.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return folder + (folder.ends_with('/') ? "" : "/") + name + ".txt";
}

class BatchRun {
 public:
  BatchRun(char mark, const std::vector<std::string>& tables) : mark_(mark) {
    for (const std::string& table : tables) {
      if (auto id = IdentifyFile(table)) tableIds_.insert(*id);
    }
  }

  std::optional<Failure> Convert(const std::string& table, const std::string& result) {
    if (auto failure = ReadTableFile(table, *values_)) return failure;
    const std::optional<FileId> existing = IdentifyFile(result);
    if (existing && tableIds_.contains(*existing)) {
      return Failure{kResultNotWritten,
                     " The result file " + result +
                         " would replace an FF Table file given; it was not written."};
    }
    if (existing && resultIds_.contains(*existing)) {
      return Failure{kResultNotWritten, " The result file " + result +
                                            " has already been written in this run from another"
                                            " FF Table; it was not written again."};
    }
    SetDecimalMark(*values_, mark_);
    if (auto failure = ReplaceFile(result, ResultBytes(*values_))) {
      return Failure{kResultNotWritten, " The result file " + result + " has not been written (" +
                                            failure->step + ": " +
                                            std::generic_category().message(failure->error) +
                                            "); a file of that name is left as it was."};
    }
    if (auto id = IdentifyFile(result)) resultIds_.insert(*id);
    return std::nullopt;
  }

 private:
  char mark_;
  std::unique_ptr<ValueTable> values_ = std::make_unique<ValueTable>();
  std::set<FileId> tableIds_;
  std::set<FileId> resultIds_;
};

char MarkNamed(std::string_view name) {
  if (name == "dot") return '.';
  if (name == "comma") return ',';
  throw UsageError{"the mark is dot or comma, not '" + std::string(name) + "'"};
}

// Nothing when help or version was shown. Either is shown wherever it stands before "--", even
// after a wrong option.
std::optional<Options> ParseOptions(std::span<const std::string_view> args, std::ostream& out) {
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") {
      out << kHelp;
      return std::nullopt;
    }
    if (arg == "-V" || arg == "--version") {
      out << kProgram << " (Orvane) " << ORVANE_VERSION << '\n';
      return std::nullopt;
    }
  }
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.names.emplace_back(arg);
      continue;
    }
    // "--name=value" or "--name value" / "-n value".
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const auto value = [&]() -> std::string_view {
      if (equals != std::string_view::npos) return arg.substr(equals + 1);
      if (i + 1 >= args.size()) throw UsageError{std::string(name) + " needs a value"};
      return args[++i];
    };
    if (arg == "--") {
      optionsEnded = true;
    } else if (name == "-m" || name == "--mark") {
      options.mark = MarkNamed(value());
    } else if (name == "-o" || name == "--out-dir") {
      options.outDir = std::string(value());
      if (options.outDir->empty()) throw UsageError{"--out-dir needs a folder"};
    } else {
      throw UsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (options.mark == 0) throw UsageError{"--mark dot or --mark comma is required"};
  if (options.names.empty()) throw UsageError{"no table given"};
  if (!options.outDir && options.names.size() != 2) {
    throw UsageError{"give a TABLE and its RESULT, or --out-dir DIR and the tables"};
  }
  return options;
}

}  // namespace

int RunBatchConvert(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::optional<Options> options;
  try {
    options = ParseOptions(args, out);
  } catch (const UsageError& usage) {
    err << kProgram << ": " << usage.what << "\nTry '" << kProgram
        << " --help' for more information.\n";
    return kUsageError;
  }
  if (!options) return kAllConverted;

  TheErrorState().Reset();
  std::vector<std::string> tables = options->names;
  std::vector<std::string> results;
  if (options->outDir) {
    for (const std::string& table : tables) {
      results.push_back(ResultPathIn(*options->outDir, table));
    }
  } else {
    results.push_back(tables.back());
    tables.pop_back();
  }

  BatchRun run(options->mark, tables);
  std::set<BatchStatus> failures;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (auto failure = run.Convert(tables[i], results[i])) {
      err << tables[i] << ':' << failure->message << '\n';
      failures.insert(failure->status);
    }
  }
  if (failures.empty()) return kAllConverted;
  return failures.size() == 1 ? *failures.begin() : kMixedFailures;
}

}  // namespace orvane

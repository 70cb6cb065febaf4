#include "orvane-convert/batch_convert.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "orvane-convert/batch_options.h"
#include "orvane-convert/conversion_pool.h"
#include "orvane-convert/nec_conversion.h"
#include "conversion/pattern_summary.h"
#include "orvane-convert/noise_report.h"
#include "orvane-convert/result_file.h"
#include "orvane-convert/table_conversion.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif

namespace orvane {
namespace {

constexpr std::string_view kProgram = "orvane-convert";

// Results waiting for the sync under way to end: bounded, so that a long batch on a slow disk keeps
// neither too many descriptors open nor too much disk taken by temporary files.
constexpr std::size_t kMostWaitingFiles = 128;
constexpr std::size_t kMostWaitingBytes = 256 * 1024 * 1024;

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

// Help and version are the output asked for: failing to write them is a failure.
int WriteRequested(std::string_view text, std::ostream& out, std::ostream& err) {
  errno = 0;
  out << text;
  out.flush();
  if (out) return kAllConverted;
  const int error = errno;
  err << kProgram << ": write error";
  if (error != 0) err << ": " << SystemReason(error);
  err << '\n';
  return kMixedFailures;
}

unsigned OnlineProcessors() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::string InFolder(const std::string& folder, const std::string& fileName) {
  return folder + (folder.ends_with('/') ? "" : "/") + fileName;
}

// errno when no file can be made in folder ("" is the working folder), 0 when one can.
int FolderRefusal(const std::string& folder) {
  const std::string name = folder.empty() ? "." : folder;
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  if (::faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What must be true before any table is read: the result folder can take files, a single RESULT
// is not a folder. The message, without the program's name, when it is not.
std::optional<std::string> UpFrontRefusal(const BatchOptions& options) {
  if (options.outDir) {
    if (const int error = FolderRefusal(*options.outDir)) {
      return *options.outDir + ": cannot write results into this folder: " + SystemReason(error);
    }
    return std::nullopt;
  }
  if (*options.result == kStandardStream) return std::nullopt;
  const ResultTarget target = ResolveResult(*options.result);
  switch (target.kind) {
    case ResultTarget::Kind::kFolder:
      return *options.result + ": is a folder; give the result file's name, or use --out-dir";
    case ResultTarget::Kind::kUnresolved:
      return *options.result + ": cannot write the result there: " + SystemReason(target.error);
    case ResultTarget::Kind::kRefused:
      return *options.result + ": the result is not written: " + target.refusal;
    case ResultTarget::Kind::kNewFile:
    case ResultTarget::Kind::kRegularFile:
      if (const int error = FolderRefusal(FolderOf(target.path))) {
        return *options.result + ": cannot write the result there: " + SystemReason(error);
      }
      return std::nullopt;
    case ResultTarget::Kind::kInPlace:
      return std::nullopt;
  }
  return std::nullopt;
}

// Writes the results in the order of their tables and reports in that order: a table's messages
// wait until the replacements made before them are in place (or failed).
class ResultWriter {
 public:
  ResultWriter(const BatchOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {
    for (const std::string& table : options.tables) {
      if (table == kStandardStream) continue;
      if (auto id = IdentifyFile(table)) tableIds_.insert(*id);
      tableNames_.insert(NameKey(table));
    }
  }

  void Refused(const std::string& table, BatchFailure failure) {
    reports_.push_back({table, std::move(failure), {}, {}, std::nullopt});
  }

  void Write(const std::string& table, const ConvertedResult& result) {
    const std::string name =
        options_.outDir ? InFolder(*options_.outDir, result.fileName) : *options_.result;
    Report written{table, std::nullopt, {}, {}, std::nullopt};
    if (options_.summary) written.lines = SummaryLine(name, FindPeak(result.bytes));
    if (options_.noise) {
      NoiseReport noise = NoiseReportOf(name, result.bytes, *options_.noise);
      written.lines += noise.lines;
      written.notice = std::move(noise.refusal);
    }
    if (name == kStandardStream) {
      if (WriteToStandardOutput(table, result.bytes)) Written(std::move(written));
      return;
    }

    const ResultTarget target = ResolveResult(name);
    if (auto refusal = Refusal(name, target)) return Refused(table, std::move(*refusal));
    if (target.kind == ResultTarget::Kind::kInPlace) {
      if (auto failure = WriteInPlace(target, result.bytes)) {
        return Refused(table, NotWritten(name, *failure, ""));
      }
      return Written(std::move(written));
    }
    if (auto failure = replacements_.Add(target, result.bytes)) {
      return Refused(table, NotWritten(name, *failure, "; a file of that name is left as it was"));
    }
    written.replacement = name;
    reports_.push_back(std::move(written));
    if (replacements_.waitingFiles() >= kMostWaitingFiles ||
        replacements_.waitingBytes() >= kMostWaitingBytes) {
      Settle(ReplacementBatch::Wait::kOneGroup);
    }
  }

  // Puts in place the replacements whose sync has ended and writes the messages that waited for
  // them; with kAll, every one.
  void Settle(ReplacementBatch::Wait wait) {
    for (std::optional<WriteFailure>& failure : replacements_.Settle(wait)) {
      settled_.push_back(std::move(failure));
    }
    while (!reports_.empty() && (reports_.front().replacement.empty() || !settled_.empty())) {
      Report& report = reports_.front();
      if (!report.replacement.empty()) {
        if (settled_.front()) {
          report.failure = NotWritten(report.replacement, *settled_.front(),
                                      "; a file of that name is left as it was");
        }
        settled_.pop_front();
      }
      if (report.failure) {
        Fail(report.table, *report.failure);
      } else {
        // Standard output holds the result itself when RESULT is "-".
        (options_.result == kStandardStream ? err_ : out_) << report.lines;
        if (report.notice) Fail(report.table, *report.notice);
      }
      reports_.pop_front();
    }
    out_.flush();
    err_.flush();
  }

  const std::set<BatchStatus>& statuses() const { return statuses_; }

 private:
  struct Report {
    std::string table;
    std::optional<BatchFailure> failure;
    std::string replacement;             // the result's name while its replacement is not settled
    std::string lines;                   // the --summary and --gt lines once the result is written
    std::optional<BatchFailure> notice;  // what --gt could not do once the result is written
  };

  void Fail(const std::string& table, const BatchFailure& failure) {
    err_ << kProgram << ": " << table << ": " << failure.message << '\n';
    statuses_.insert(failure.status);
  }

  // The folder and the name identify a file that does not exist yet as well as one that does.
  static std::pair<FileId, std::string> NameKey(const std::string& path) {
    const std::string folder = FolderOf(path);
    return {IdentifyFile(folder.empty() ? std::string(".") : folder).value_or(FileId{}),
            path.substr(folder.size())};
  }

  void Written(Report report) {
    if (!report.lines.empty() || report.notice) reports_.push_back(std::move(report));
  }

  static BatchFailure NotWritten(const std::string& name, const WriteFailure& failure,
                                 std::string_view consequence) {
    return {kResultNotWritten, "the result file " + name + " has not been written (" +
                                   failure.step + ": " + SystemReason(failure.error) + ")" +
                                   std::string(consequence)};
  }

  // A result must not replace a table given or a result of this run, whatever name leads there.
  // Results are put in place while later tables are read: a table's name that does not exist
  // yet must not be taken by a result either.
  std::optional<BatchFailure> Refusal(const std::string& name, const ResultTarget& target) {
    const std::string refused = " would replace an FF Table file given; it was not written";
    switch (target.kind) {
      case ResultTarget::Kind::kFolder:
        return BatchFailure{kResultNotWritten, "the result file " + name + " is a folder"};
      case ResultTarget::Kind::kUnresolved:
        return BatchFailure{kResultNotWritten, "the result file " + name + " cannot be written: " +
                                                   SystemReason(target.error)};
      case ResultTarget::Kind::kRefused:
        return BatchFailure{kResultNotWritten,
                            "the result file " + name + " is not written: " + target.refusal};
      case ResultTarget::Kind::kRegularFile:
        if (tableIds_.contains({target.existing.st_dev, target.existing.st_ino})) {
          return BatchFailure{kResultNotWritten, "the result file " + name + refused};
        }
        break;
      case ResultTarget::Kind::kNewFile:
      case ResultTarget::Kind::kInPlace:
        break;
    }
    const auto key = NameKey(target.path);
    if (target.kind == ResultTarget::Kind::kNewFile && tableNames_.contains(key)) {
      return BatchFailure{kResultNotWritten, "the result file " + name + refused};
    }
    if (!writtenResults_.insert(key).second) {
      return BatchFailure{kResultNotWritten, "the result file " + name +
                                                 " has already been written in this run from "
                                                 "another FF Table; it was not written again"};
    }
    return std::nullopt;
  }

  bool WriteToStandardOutput(const std::string& table, std::string_view bytes) {
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (out_) return true;
    const int error = errno;
    Refused(table, {kResultNotWritten, "the result has not been written to standard output" +
                                           (error != 0 ? ": " + SystemReason(error) : "")});
    return false;
  }

  const BatchOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::set<FileId> tableIds_;
  std::set<std::pair<FileId, std::string>> tableNames_;
  std::set<std::pair<FileId, std::string>> writtenResults_;
  ReplacementBatch replacements_;
  std::deque<Report> reports_;
  std::deque<std::optional<WriteFailure>> settled_;  // outcomes not yet reported, in order
  std::set<BatchStatus> statuses_;
};

}  // namespace

int RunBatchConvert(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const BatchCommand command = ParseBatchCommand(args);
  switch (command.action) {
    case BatchAction::kShowHelp:
      return WriteRequested(kBatchHelp, out, err);
    case BatchAction::kShowVersion:
      return WriteRequested(std::string(kProgram) + " (Orvane) " + ORVANE_VERSION + "\n", out, err);
    case BatchAction::kUsageError:
      err << kProgram << ": " << command.usageError << "\nTry '" << kProgram
          << " --help' for more information.\n";
      return kUsageError;
    case BatchAction::kConvert:
      break;
  }
  const BatchOptions& options = command.options;
  if (auto refusal = UpFrontRefusal(options)) {
    err << kProgram << ": " << *refusal << '\n';
    return kResultNotWritten;
  }

  ResultWriter writer(options, out, err);
  {
    ConversionPool pool(options.tables, options.mark,
                        options.jobs != 0 ? options.jobs : OnlineProcessors());
    for (std::size_t i = 0; i < options.tables.size(); ++i) {
      const std::string& table = options.tables[i];
      const ConvertedInput converted = pool.Take(i);
      if (converted.failure) {
        writer.Refused(table, *converted.failure);
      } else if (converted.engineOutput) {
        converted.engineOutput->Convert(
            !options.outDir,
            [&](const ConvertedResult& result) {
              writer.Write(table, result);
              writer.Settle(ReplacementBatch::Wait::kNone);
            },
            [&](BatchFailure failure) { writer.Refused(table, std::move(failure)); });
      } else {
        for (const ConvertedResult& result : converted.results) writer.Write(table, result);
      }
      // After the last table the final settling syncs on this thread, without starting another.
      if (i + 1 < options.tables.size()) writer.Settle(ReplacementBatch::Wait::kNone);
    }
  }
  writer.Settle(ReplacementBatch::Wait::kAll);
  const std::set<BatchStatus>& failures = writer.statuses();
  if (failures.empty()) return kAllConverted;
  return failures.size() == 1 ? *failures.begin() : kMixedFailures;
}

}  // namespace orvane

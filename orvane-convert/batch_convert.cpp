#include "orvane-convert/batch_convert.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "conversion/pattern_summary.h"
#include "orvane-convert/array_conversion.h"
#include "orvane-convert/batch_options.h"
#include "orvane-convert/cairo_picture.h"
#include "orvane-convert/conversion_pool.h"
#include "orvane-convert/html_report.h"
#include "orvane-convert/pattern_picture.h"
#include "orvane-convert/nec_conversion.h"
#include "orvane-convert/noise_report.h"
#include "orvane-convert/quoted_name.h"
#include "orvane-convert/result_file.h"
#include "orvane-convert/result_output.h"
#include "orvane-convert/result_place_rules.h"
#include "orvane-convert/table_conversion.h"
#include "orvane-convert/temporary_files.h"
#include "support/file_replacement.h"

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

// Tables converted at once: as asked, but at most kJobsPerProcessor per online processor. Each
// job holds a table and its results being made (a few MB): more jobs than that only take memory,
// while a few per processor keep the processors busy when tables come from slow sources.
unsigned BoundedJobs(unsigned asked) {
  const unsigned bound = kJobsPerProcessor * OnlineProcessors();
  return asked == 0 ? OnlineProcessors() : std::min(asked, bound);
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

// A picture needs a file to stand beside: "/dev/null.svg" is no place for one.
std::optional<std::string> PictureRefusal(const BatchOptions& options) {
  if (!options.plot) return std::nullopt;
  if (options.outDir || *options.result == kStandardStream) return std::nullopt;
  if (ResolveResult(*options.result).kind != ResultTarget::Kind::kInPlace) return std::nullopt;
  return QuotedName(*options.result) +
         ": --plot writes a picture beside each result: give a result file or --out-dir, not a "
         "device or a FIFO";
}

// Whether anything asked for is told from a result's pattern.
bool PatternWanted(const BatchOptions& options) {
  return options.summary || options.noise || options.plot || options.report;
}

// What stands at a name that is neither a folder nor a regular file.
std::string_view KindOfFile(const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  return "a device";
}

// A picture is only ever written as a file of its own: a FIFO, a device or a socket at its name
// is not opened, so that nobody else's reader receives it and no run waits for one.
std::string NotAPictureFile(const ResultTarget& target) {
  return "is " + std::string(KindOfFile(target.existing)) +
         "; a picture is written only as a file of its own";
}

// The picture of a result, under the name the caption gives it.
std::optional<std::string> PictureOf(const BatchOptions& options, const ConvertedResult& result,
                                     const AnalysedPattern& pattern) {
  const std::string& name = options.outDir ? result.fileName : *options.result;
  PictureTitle title{name.substr(name.rfind('/') + 1), result.frequencyMhz};
  if (result.array) title.array = ArrayCaption(*result.array);
  return DrawPatternPicture(pattern, title, *options.plot);
}

// Cairo's library, loaded on a thread of its own when PNG or PDF pictures are asked for (an SVG
// needs none): loading it and the libraries it stands on takes some 6 ms, while the first tables
// can already be read. The load starts once the workers are there: no thread can be started while
// a library is being loaded (both take the loader's lock), so workers started after it would only
// wait for it.
class CairoLoading {
 public:
  explicit CairoLoading(std::optional<PictureFormat> plot)
      : wanted_(plot && *plot != PictureFormat::kSvg),
        option_(plot ? "--plot=" + std::string(PictureExtension(*plot).substr(1)) : "") {}

  // Starts the load, once; any thread may call it.
  void Start() {
    std::call_once(started_, [this] {
      if (!wanted_) return;
      const auto load = [] {
        std::string why;
        CairoCanDraw(why);
        return why;
      };
      try {
        // The thread makes no temporary files: an ending signal must reach the thread that does.
        const EndingSignalsHeld held;
        why_ = std::async(std::launch::async, load).share();
      } catch (const std::system_error&) {
        // No thread to be had (a limit on processes): loaded here instead.
        std::promise<std::string> here;
        here.set_value(load());
        why_ = here.get_future().share();
      }
    });
  }

  // Once Cairo is loaded or has failed to load (starting the load if need be): the refusal of
  // --plot when it failed, none when it loaded or was not wanted. Any thread may ask.
  std::optional<std::string> Refusal() {
    Start();
    if (!why_.valid() || why_.get().empty()) return std::nullopt;
    return option_ + " " + why_.get();
  }

  // Once loaded: why the pictures' text is not in the face first found, to be told; empty when
  // it is, or when nothing was loaded.
  std::string FontNotice() { return wanted_ && !Refusal() ? CairoFontNotice() : std::string(); }

 private:
  const bool wanted_;
  const std::string option_;  // as the messages name it
  std::once_flag started_;
  std::shared_future<std::string> why_;  // why Cairo could not be loaded; empty when it was
};

// What must be true before any table is read: the result folder can take files, a single RESULT
// is not a folder. The message, without the program's name, when it is not.
std::optional<std::string> UpFrontRefusal(const BatchOptions& options) {
  if (options.outDir) {
    if (const int error = FolderRefusal(*options.outDir)) {
      return QuotedName(*options.outDir) +
             ": cannot write results into this folder: " + SystemReason(error);
    }
    return std::nullopt;
  }
  if (*options.result == kStandardStream) return std::nullopt;
  const std::string result = QuotedName(*options.result);
  const ResultTarget target = ResolveResult(*options.result);
  switch (target.kind) {
    case ResultTarget::Kind::kFolder:
      return result + ": is a folder; give the result file's name, or use --out-dir";
    case ResultTarget::Kind::kUnresolved:
      return result + ": cannot write the result there: " + SystemReason(target.error);
    case ResultTarget::Kind::kRefused:
      return result + ": the result is not written: " + target.refusal;
    case ResultTarget::Kind::kNewFile:
    case ResultTarget::Kind::kRegularFile:
      if (const int error = FolderRefusal(FolderOf(target.path))) {
        return result + ": cannot write the result there: " + SystemReason(error);
      }
      return std::nullopt;
    case ResultTarget::Kind::kInPlace:
      return std::nullopt;
  }
  return std::nullopt;
}

// The single RESULT's picture, checked as the result is before any table is read.
std::optional<std::string> UpFrontPictureRefusal(const BatchOptions& options) {
  if (!options.plot || options.outDir || *options.result == kStandardStream) return std::nullopt;
  const std::string name = PictureName(*options.result, *options.plot);
  const std::string picture = QuotedName(name);
  const ResultTarget target = ResolveResult(name);
  switch (target.kind) {
    case ResultTarget::Kind::kFolder:
      return picture + ": the picture is not written: it is a folder";
    case ResultTarget::Kind::kInPlace:
      return picture + ": the picture is not written: it " + NotAPictureFile(target);
    case ResultTarget::Kind::kUnresolved:
      return picture + ": cannot write the picture there: " + SystemReason(target.error);
    case ResultTarget::Kind::kRefused:
      return picture + ": the picture is not written: " + target.refusal;
    case ResultTarget::Kind::kNewFile:
    case ResultTarget::Kind::kRegularFile:
      return std::nullopt;
  }
  return std::nullopt;
}

// The report is written as a result is: its name must be free of folders' refusals before any
// table is read.
std::optional<std::string> ReportRefusal(const BatchOptions& options) {
  if (!options.report || options.report->path == kStandardStream) return std::nullopt;
  const std::string report = QuotedName(options.report->path);
  const ResultTarget target = ResolveResult(options.report->path);
  switch (target.kind) {
    case ResultTarget::Kind::kFolder:
      return report + ": is a folder; give the report's file name, or --report alone with --out-dir";
    case ResultTarget::Kind::kUnresolved:
      return report + ": cannot write the report there: " + SystemReason(target.error);
    case ResultTarget::Kind::kRefused:
      return report + ": the report is not written: " + target.refusal;
    case ResultTarget::Kind::kNewFile:
    case ResultTarget::Kind::kRegularFile:
      if (const int error = FolderRefusal(FolderOf(target.path))) {
        return report + ": cannot write the report there: " + SystemReason(error);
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
  // synced is called on the sync thread when a group's sync has ended (see ReplacementBatch).
  // output, when given, is told of every result written and every refusal.
  ResultWriter(const BatchOptions& options, std::ostream& out, std::ostream& err,
               std::function<void()> synced, ResultOutput* output)
      : options_(options),
        out_(out),
        err_(err),
        rules_(options.tables),
        replacements_(std::move(synced)),
        output_(output) {}

  void Refused(const std::string& table, BatchFailure failure) {
    if (output_) output_->Refused(table, failure);
    reports_.push_back({table, std::move(failure), std::nullopt, {}, std::nullopt});
  }

  void Write(const std::string& table, const ConvertedResult& result) {
    const std::string name =
        options_.outDir ? InFolder(*options_.outDir, result.fileName) : *options_.result;
    Report written{table, std::nullopt, std::nullopt, {}, std::nullopt};
    // An engine's sections are read here, on the writing thread; a table's pattern comes read.
    std::shared_ptr<const AnalysedPattern> pattern = result.pattern;
    if (!pattern && PatternWanted(options_)) {
      pattern = std::make_shared<const AnalysedPattern>(result.bytes, result.radiatedShare);
    }
    if (result.array) written.lines = ArrayLine(QuotedName(name), *result.array);
    if (options_.summary) written.lines += SummaryLine(QuotedName(name), pattern->figures);
    std::optional<NoiseReport> noise;
    if (options_.noise) {
      noise = NoiseReportOf(name, *pattern, *options_.noise);
      written.lines += noise->lines;
      written.notice = noise->refusal;
    }
    const auto told = [&] {
      if (output_) output_->Written({table, name, result, *pattern, noise ? &*noise : nullptr});
    };
    if (name == kStandardStream) {
      if (WriteToStandardOutput(table, result.bytes)) {
        Written(std::move(written));
        told();
      }
      return;
    }

    if (!Place(name, "result file", result.bytes, std::move(written))) return;
    told();
    if (!options_.plot) return;
    const std::string pictureName = PictureName(name, *options_.plot);
    const std::optional<std::string> picture =
        result.picture ? result.picture : PictureOf(options_, result, *pattern);
    if (!picture) {
      WriteFailure failure;
      failure.step = "drawing";
      failure.error = ENOMEM;
      return Refused(table, NotWritten(pictureName, failure, "", "picture"));
    }
    Place(pictureName, "picture", *picture, Report{table, std::nullopt, std::nullopt, {}, {}});
  }

  // Puts in place the replacements whose sync has ended and writes the messages that waited for
  // them; with kAll, every one.
  void Settle(ReplacementBatch::Wait wait) {
    for (std::optional<WriteFailure>& failure : replacements_.Settle(wait)) {
      settled_.push_back(std::move(failure));
    }
    // Standard output holds a result or the page: the lines go to standard error.
    const bool outputTaken = options_.result == kStandardStream ||
                             (options_.report && options_.report->path == kStandardStream);
    std::ostream& summaries = outputTaken ? err_ : out_;
    errno = 0;
    bool summarised = false;
    while (!reports_.empty() && (!reports_.front().replacement || !settled_.empty())) {
      Report& report = reports_.front();
      if (report.replacement) {
        if (settled_.front()) {
          report.failure = NotWritten(*report.replacement, *settled_.front(),
                                      "; a file of that name is left as it was", report.kind);
        }
        settled_.pop_front();
      }
      if (report.failure) {
        Fail(report.table, *report.failure);
      } else {
        if (!report.lines.empty()) {
          summaries << report.lines;
          summarised = true;
        }
        if (report.notice) Fail(report.table, *report.notice);
      }
      reports_.pop_front();
    }
    out_.flush();
    const int error = errno;
    err_.flush();
    if (summarised && !summaries && !summaryFailed_) {
      // Once, as for --help: the lines asked for could not be written.
      summaryFailed_ = true;
      err_ << kProgram << ": cannot write the summary";
      if (error != 0) err_ << ": " << SystemReason(error);
      err_ << '\n';
      err_.flush();
      statuses_.insert(kMixedFailures);
    }
  }

  const std::set<BatchStatus>& statuses() const { return statuses_; }

  // Writes a file made from every result (kind "report") as a result is written, reported under
  // its own name.
  void WriteWhole(const std::string& name, std::string_view kind, std::string_view bytes) {
    if (name == kStandardStream) {
      WriteToStandardOutput(name, bytes, kind);
      return;
    }
    Place(name, kind, bytes, Report{name, std::nullopt, std::nullopt, {}, std::nullopt});
  }

 private:
  struct Report {
    std::string table;
    std::optional<BatchFailure> failure;
    std::optional<std::string> replacement;  // the result's name while it is not settled
    std::string lines;  // the --summary and --gt lines once the result is written
    std::optional<BatchFailure> notice;  // what --gt could not do once the result is written
    std::string kind = "result file";    // of the replacement: "result file" or "picture"
  };

  // Writes a result file or a picture (kind) named name, and reports it as `written` says once in
  // place; false when it is refused or fails at once.
  bool Place(const std::string& name, std::string_view kind, std::string_view bytes,
             Report written) {
    const std::string& table = written.table;
    const ResultTarget target = ResolveResult(name);
    if (auto refusal = rules_.Refusal(table, name, target, kind)) {
      Refused(table, std::move(*refusal));
      return false;
    }
    if (target.kind == ResultTarget::Kind::kInPlace) {
      if (kind == "picture") {
        Refused(table, {kResultNotWritten,
                        "the picture " + QuotedName(name) + " " + NotAPictureFile(target)});
        return false;
      }
      if (auto failure = WriteInPlace(target, bytes)) {
        Refused(table, NotWritten(name, *failure, "", kind));
        return false;
      }
      Written(std::move(written));
      return true;
    }
    std::optional<WriteFailure> failure = replacements_.Add(target, bytes);
    if (failure && (failure->error == EMFILE || failure->error == ENFILE) && replacements_.busy()) {
      // Descriptors ran short: the results waiting are put in place, which frees theirs.
      Settle(ReplacementBatch::Wait::kAll);
      failure = replacements_.Add(target, bytes);
    }
    if (failure) {
      Refused(table, NotWritten(name, *failure, "; a file of that name is left as it was", kind));
      return false;
    }
    written.replacement = name;
    written.kind = std::string(kind);
    reports_.push_back(std::move(written));
    if (replacements_.waitingFiles() >= kMostWaitingFiles ||
        replacements_.waitingBytes() >= kMostWaitingBytes) {
      Settle(ReplacementBatch::Wait::kOneGroup);
    }
    return true;
  }

  void Fail(const std::string& table, const BatchFailure& failure) {
    err_ << kProgram << ": " << QuotedName(table) << ": " << failure.message << '\n';
    statuses_.insert(failure.status);
  }

  void Written(Report report) {
    if (!report.lines.empty() || report.notice) reports_.push_back(std::move(report));
  }

  static BatchFailure NotWritten(const std::string& name, const WriteFailure& failure,
                                 std::string_view consequence,
                                 std::string_view kind = "result file") {
    std::string message = "the " + std::string(kind) + " " + QuotedName(name) + " has not been written (" +
                          failure.step + ": " + SystemReason(failure.error) + ")" +
                          std::string(consequence);
    if (!failure.leftBehind.empty()) {
      message += "; its temporary file " + QuotedName(failure.leftBehind) +
                 " could not be removed: " + SystemReason(failure.removalError);
    }
    return {kResultNotWritten, std::move(message)};
  }

  bool WriteToStandardOutput(const std::string& table, std::string_view bytes,
                             std::string_view kind = "result") {
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (out_) return true;
    const int error = errno;
    Refused(table, {kResultNotWritten, "the " + std::string(kind) +
                                           " has not been written to standard output" +
                                           (error != 0 ? ": " + SystemReason(error) : "")});
    return false;
  }

  const BatchOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  ResultPlaceRules rules_;
  ReplacementBatch replacements_;
  ResultOutput* output_;
  std::deque<Report> reports_;
  std::deque<std::optional<WriteFailure>> settled_;  // outcomes not yet reported, in order
  std::set<BatchStatus> statuses_;
  bool summaryFailed_ = false;
};

}  // namespace

int RunBatchConvert(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const BatchCommand command = ParseBatchCommand(args);
  switch (command.action) {
    case BatchAction::kShowHelp:
      return WriteRequested(kBatchHelp, out, err);
    case BatchAction::kShowVersion:
      return WriteRequested(std::string(kProgram) + " (Orvane) " + ORVANE_VERSION + "\n", out, err);
    case BatchAction::kShowUsage:
      err << kBatchUsage << "Try '" << kProgram << " --help' for more information.\n";
      return kUsageError;
    case BatchAction::kUsageError:
      err << kProgram << ": " << command.usageError << "\nTry '" << kProgram
          << " --help' for more information.\n";
      return kUsageError;
    case BatchAction::kConvert:
      break;
  }
  const BatchOptions& options = command.options;
  CairoLoading cairo(options.plot);
  const auto usageError = [&err](const std::string& refusal) {
    err << kProgram << ": " << refusal << "\nTry '" << kProgram
        << " --help' for more information.\n";
    return kUsageError;
  };
  // Without Cairo, --plot is refused first, whatever else would be.
  if (auto refusal = PictureRefusal(options)) return usageError(cairo.Refusal().value_or(*refusal));
  std::optional<std::string> refusal = UpFrontRefusal(options);
  if (!refusal) refusal = UpFrontPictureRefusal(options);
  if (!refusal) refusal = ReportRefusal(options);
  if (refusal) {
    if (auto withoutCairo = cairo.Refusal()) return usageError(*withoutCairo);
    err << kProgram << ": " << *refusal << '\n';
    return kResultNotWritten;
  }
  // The patterns of tables are read, and their pictures drawn, by the workers, beside the
  // conversions.
  ConversionPool::Finish analyse;
  // An array is made from the result on this thread, and its pattern read there.
  if (PatternWanted(options) && !options.array) {
    analyse = [&options](ConvertedResult& result) {
      result.pattern = std::make_shared<const AnalysedPattern>(result.bytes);
      if (options.plot) result.picture = PictureOf(options, result, *result.pattern);
    };
  }

  // The pool outlives the writer, whose sync thread wakes it: each group of results is put in
  // place as soon as its sync has ended, even while a later table keeps the pool waiting.
  // While Cairo loads, the tables that are files are read; any other waits for it, so that
  // without Cairo nothing is read from a FIFO, a device or standard input.
  ConversionPool::Gate readable;
  if (options.plot && *options.plot != PictureFormat::kSvg) {
    readable = [&cairo](const std::string& table) {
      struct stat status {};
      const bool file = table != kStandardStream && ::stat(table.c_str(), &status) == 0 &&
                        S_ISREG(status.st_mode);
      return file || !cairo.Refusal();
    };
  }
  ConversionPool pool(options.tables, options.mark, BoundedJobs(options.jobs), analyse,
                      readable);
  cairo.Start();
  std::optional<HtmlReport> report;
  if (options.report) report.emplace(options, args, ORVANE_VERSION);
  ResultWriter writer(options, out, err, [&pool] { pool.Wake(); }, report ? &*report : nullptr);
  // Nothing is written before Cairo is known to be there.
  if (auto withoutCairo = cairo.Refusal()) return usageError(*withoutCairo);
  if (const std::string notice = cairo.FontNotice(); !notice.empty()) {
    err << kProgram << ": " << notice << '\n';
  }
  const auto write = [&](const std::string& table, const ConvertedResult& result) {
    if (!options.array) return writer.Write(table, result);
    auto stacked = StackedResult(result, options);
    if (auto* failure = std::get_if<BatchFailure>(&stacked)) {
      return writer.Refused(table, std::move(*failure));
    }
    writer.Write(table, std::get<ConvertedResult>(stacked));
  };
  for (std::size_t i = 0; i < options.tables.size(); ++i) {
    const std::string& table = options.tables[i];
    const ConvertedInput converted =
        pool.Take(i, [&writer] { writer.Settle(ReplacementBatch::Wait::kNone); });
    if (converted.failure) {
      writer.Refused(table, *converted.failure);
    } else if (converted.engineOutput) {
      converted.engineOutput->Convert(
          !options.outDir,
          [&](const ConvertedResult& result) {
            write(table, result);
            writer.Settle(ReplacementBatch::Wait::kNone);
          },
          [&](BatchFailure failure) { writer.Refused(table, std::move(failure)); });
    } else {
      for (const ConvertedResult& result : converted.results) write(table, result);
    }
    // After the last table the final settling syncs on this thread, without starting another.
    if (i + 1 < options.tables.size()) writer.Settle(ReplacementBatch::Wait::kNone);
  }
  if (report) writer.WriteWhole(options.report->path, "report", report->Page());
  writer.Settle(ReplacementBatch::Wait::kAll);
  const std::set<BatchStatus>& failures = writer.statuses();
  if (failures.empty()) return kAllConverted;
  return failures.size() == 1 ? *failures.begin() : kMixedFailures;
}

}  // namespace orvane

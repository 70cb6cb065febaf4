/*
 * Runs the command-line conversion. It parses the arguments and answers help, version and usage
 * errors at once. Otherwise it hands every table to a ConversionPool and takes the converted
 * inputs back by index, in the order the tables were given. Each result goes through ResultWriter,
 * which compares files by device and inode, not by name, and refuses to overwrite a given table or
 * a file already written in this run. Each failure is reported on err under the table's name and
 * its status is kept in a set, so the exit status is the shared status when all failures agree,
 * otherwise kMixedFailures.
 */
#include "app/batch_convert.h"

#include <errno.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch_options.h"
#include "app/conversion_pool.h"
#include "app/result_file.h"
#include "app/table_conversion.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif

namespace orvane {
namespace {

constexpr std::string_view kProgram = "orvane-convert";

// Help and version are the output asked for: failing to write them is a failure.
int WriteRequested(std::string_view text, std::ostream& out, std::ostream& err) {
  // Cleared first, so that a failed write reports only an errno set by this write; when the stream
  // fails without setting errno, the message carries no reason.
  errno = 0;
  out << text;
  // Flushed here, so that text that cannot be written is caught while the exit status can still
  // say so.
  out.flush();
  if (out) return kAllConverted;
  const int error = errno;
  err << kProgram << ": write error";
  if (error != 0) err << ": " << std::generic_category().message(error);
  err << '\n';
  return kMixedFailures;
}

unsigned OnlineProcessors() {
  // sysconf gives -1 on error; any count below 1 falls back to one job, so the pool always gets at
  // least one.
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::string InFolder(const std::string& folder, const std::string& fileName) {
  // A separator is added only when missing: "out" and "out/" both give "out/a.txt" for "a.txt".
  return folder + (folder.ends_with('/') ? "" : "/") + fileName;
}

// Writes the results of one table, refusing any that would replace a table given or a result
// written before in this run.
class ResultWriter {
 public:
  explicit ResultWriter(const BatchOptions& options) : options_(options) {
    // The ids are taken before any result is written, so a result can never replace a given table,
    // even if an earlier result in this run has changed it. A table that stat cannot find adds no
    // id.
    for (const std::string& table : options.tables) {
      if (auto id = IdentifyFile(table)) tableIds_.insert(*id);
    }
  }

  std::optional<BatchFailure> Write(const ConvertedResult& result) {
    const std::string path =
        options_.outDir ? InFolder(*options_.outDir, result.fileName) : *options_.result;
    const std::optional<FileId> existing = IdentifyFile(path);
    // Identity by device and inode catches the same file under another spelling, such as "./a.tab"
    // beside "a.tab" or a hard link.
    if (existing && tableIds_.contains(*existing)) {
      return BatchFailure{
          kResultNotWritten,
          "the result file " + path + " would replace an FF Table file given; it was not written"};
    }
    // Two tables whose results share a file name, such as a.tab and a.dat both giving a.txt in the
    // out folder, would otherwise have the second silently overwrite the first.
    if (existing && resultIds_.contains(*existing)) {
      return BatchFailure{kResultNotWritten, "the result file " + path +
                                                 " has already been written in this run from "
                                                 "another FF Table; it was not written again"};
    }
    // ReplaceFile renames a complete temporary file over the path, which is why the message can
    // promise the old file is untouched on failure.
    if (auto failure = ReplaceFile(path, result.bytes)) {
      return BatchFailure{kResultNotWritten, "the result file " + path + " has not been written (" +
                                                 failure->step + ": " +
                                                 std::generic_category().message(failure->error) +
                                                 "); a file of that name is left as it was"};
    }
    // The id is read after the rename, because the path now names the new file's inode; an id
    // taken before would not match a later write to the same path.
    if (auto id = IdentifyFile(path)) resultIds_.insert(*id);
    return std::nullopt;
  }

 private:
  // A reference: the options must outlive the writer, as command.options does in RunBatchConvert.
  const BatchOptions& options_;
  std::set<FileId> tableIds_;
  std::set<FileId> resultIds_;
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

  ResultWriter writer(options);
  // A set, so repeated statuses collapse. Two tables that fail with kTableNotRead give exit status
  // 3; one kTableNotRead and one kResultNotWritten give kMixedFailures.
  std::set<BatchStatus> failures;
  const auto report = [&](const std::string& table, const BatchFailure& failure) {
    err << kProgram << ": " << table << ": " << failure.message << '\n';
    failures.insert(failure.status);
  };
  ConversionPool pool(options.tables, options.mark,
                      options.jobs != 0 ? options.jobs : OnlineProcessors());
  for (std::size_t i = 0; i < options.tables.size(); ++i) {
    const std::string& table = options.tables[i];
    // The loop takes inputs by index, so the messages on err follow the order of the tables on the
    // command line.
    const ConvertedInput converted = pool.Take(i);
    if (converted.failure) {
      report(table, *converted.failure);
      continue;
    }
    // With one result path, a table that gives several results is refused whole, and none of its
    // results is written. Three results give "gives 3 results; use --out-dir to write them".
    if (!options.outDir && converted.results.size() > 1) {
      report(table, {kUsageError, "gives " + std::to_string(converted.results.size()) +
                                      " results; use --out-dir to write them"});
      continue;
    }
    for (const ConvertedResult& result : converted.results) {
      // A result that fails is reported, and the table's remaining results are still written.
      if (auto failure = writer.Write(result)) report(table, *failure);
    }
  }
  if (failures.empty()) return kAllConverted;
  return failures.size() == 1 ? *failures.begin() : kMixedFailures;
}

}  // namespace orvane

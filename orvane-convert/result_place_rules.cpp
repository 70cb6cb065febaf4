/*
 * Decides whether each file about to be written may take its place. The constructor records the
 * device and inode of every table that exists, and a key of folder identity plus name for every
 * named table. Refusal checks a target against those records. It then records each accepted target
 * in writtenResults_, so Refusal must be called once for each file just before it is written, and
 * a later call for the same place is refused.
 */
#include "orvane-convert/result_place_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "orvane-convert/batch_options.h"
#include "orvane-convert/quoted_name.h"
#include "support/file_replacement.h"

namespace orvane {

ResultPlaceRules::ResultPlaceRules(const std::vector<std::string>& tables) {
  for (const std::string& table : tables) {
    if (table == kStandardStream) {
      // A table read from standard input is as much a table as one named.
      struct stat status {};
      // Standard input is counted only when it is a regular file; it gets no name key, since "-"
      // names no path.
      if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
        tableIds_.insert({status.st_dev, status.st_ino});
      }
      continue;
    }
    // A table that does not exist yet gets no identity but still gets a name key, so a new result
    // of that name is refused later.
    if (auto id = IdentifyFile(table)) tableIds_.insert(*id);
    tableNames_.insert(NameKey(table));
  }
}

std::pair<FileId, std::string> ResultPlaceRules::NameKey(const std::string& path) {
  const std::string folder = FolderOf(path);
  // A folder that cannot be identified gives FileId{}, so paths in any such folders compare by
  // their name part alone.
  return {IdentifyFile(folder.empty() ? std::string(".") : folder).value_or(FileId{}),
          path.substr(folder.size())};
}

std::optional<BatchFailure> ResultPlaceRules::Refusal(const std::string& table,
                                                      const std::string& name,
                                                      const ResultTarget& target,
                                                      std::string_view kind) {
  const std::string result = "the " + std::string(kind) + " " + QuotedName(name);
  const std::string refused = " would replace an input given (a table or a NEC-2 output); it was not written";
  const auto reason = [](int error) { return std::generic_category().message(error); };
  switch (target.kind) {
    case ResultTarget::Kind::kFolder:
      return BatchFailure{kResultNotWritten, result + " is a folder"};
    case ResultTarget::Kind::kUnresolved:
      return BatchFailure{kResultNotWritten, result + " cannot be written: " + reason(target.error)};
    case ResultTarget::Kind::kRefused:
      return BatchFailure{kResultNotWritten, result + " is not written: " + target.refusal};
    case ResultTarget::Kind::kRegularFile:
      // Comparing device and inode catches every name leading to a table, links and relative paths
      // included.
      if (tableIds_.contains({target.existing.st_dev, target.existing.st_ino})) {
        return BatchFailure{kResultNotWritten, result + refused};
      }
      break;
    case ResultTarget::Kind::kNewFile:
    case ResultTarget::Kind::kInPlace:
      break;
  }
  const auto key = NameKey(target.path);
  // Only a new file is checked by name: an existing one was already judged by its identity.
  if (target.kind == ResultTarget::Kind::kNewFile && tableNames_.contains(key)) {
    return BatchFailure{kResultNotWritten, result + refused};
  }
  // The key is recorded with its table only when absent; a repeat reports whether it came from the
  // same table.
  const auto [writer, first] = writtenResults_.try_emplace(key, table);
  if (!first) {
    return BatchFailure{
        kResultNotWritten,
        result + " has already been written in this run from " +
            (writer->second == table ? "the same input, given twice" : "another input") +
            "; it was not written again"};
  }
  return std::nullopt;
}

}  // namespace orvane

#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane-convert/batch_status.h"
#include "orvane-convert/result_file.h"

// Which names a file written by orvane-convert (a result, a picture, the report) may take: none
// that replaces a table given or a file already written in the same run, whatever name leads
// there.
namespace orvane {

class ResultPlaceRules {
 public:
  // The tables of the call, "-" standing for standard input.
  explicit ResultPlaceRules(const std::vector<std::string>& tables);

  // Why the file of the kind ("result file", "picture"...) named name, made from table, may not be
  // written at target; none when it may, and it is then taken. Results are put in place while
  // later tables are read: a table's name that does not exist yet is not taken either.
  std::optional<BatchFailure> Refusal(const std::string& table, const std::string& name,
                                      const ResultTarget& target, std::string_view kind);

 private:
  // The folder and the name identify a file that does not exist yet as well as one that does.
  static std::pair<FileId, std::string> NameKey(const std::string& path);

  std::set<FileId> tableIds_;
  std::set<std::pair<FileId, std::string>> tableNames_;
  std::map<std::pair<FileId, std::string>, std::string> writtenResults_;  // and the table's name
};

}  // namespace orvane

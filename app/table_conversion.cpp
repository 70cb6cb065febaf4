/*
 * Converts one table named on the command line into the bytes of its result. It opens the input
 * and reads its lines into the caller's scratch ValueTable. Each ReadValueTable outcome other than
 * acceptance becomes a BatchFailure with its exit status and message. On success it sets the
 * chosen decimal mark and names the single result after the table, so a ConvertedInput from here
 * holds either a failure or one result.
 */
#include "app/table_conversion.h"

#include <errno.h>

#include <system_error>

#include "app/batch_options.h"
#include "app/conversion_core.h"
#include "app/table_stream.h"
#include "support/file_service.h"

namespace orvane {
namespace {

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

// 65893 -> "65,893", as the messages write line numbers.
std::string Grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right every three digits: "1234567" becomes "1234,567" at 4, then
  // "1,234,567" at 1, and stops at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

BatchFailure ReadFailure(const TableLines& lines) {
  // The failing line is the one after the last line read in full.
  const std::string line = "line " + Grouped(lines.linesRead() + 1);
  if (lines.fault() == TableLines::Fault::kLineTooLong) {
    return {kTableWrongFormat,
            line + " is longer than " + Grouped(kLongestLineBytes) + " bytes: not a table"};
  }
  return {kTableNotRead, "cannot read the table: " + SystemReason(lines.error())};
}

}  // namespace

std::string ResultStem(const std::string& table) {
  // Standard input has no file name, so its result is named stdin.txt.
  if (table == kStandardStream) return "stdin";
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept; both '/' and '\\' count as separators.
  std::string name = table.substr(table.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension is cut, so "a.b.tab" gives "a.b". A leading dot is kept, so ".tab"
  // stays ".tab".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

ConvertedInput ConvertInput(const std::string& table, char mark, ValueTable& scratch) {
  ConvertedInput converted;
  TableInput input(table);
  // A folder is tested before the other open errors, so that it gets a message of its own.
  if (input.error() == EISDIR) {
    converted.failure = BatchFailure{kTableNotRead, "is a folder, not a table"};
    return converted;
  }
  if (input.error() != 0) {
    converted.failure =
        BatchFailure{kTableNotRead, "cannot open the table: " + SystemReason(input.error())};
    return converted;
  }
  TableLines lines(input.fd(), kLongestLineBytes);
  switch (ReadValueTable(lines, scratch)) {
    case TableOutcome::kAccepted:
      break;
    case TableOutcome::kReadFailed:
      converted.failure = ReadFailure(lines);
      return converted;
    case TableOutcome::kNotOneDegree:
      converted.failure =
          BatchFailure{kTableNotOneDegree, "the FF Table must be of 1 deg. resolution but is not"};
      return converted;
    case TableOutcome::kEndsBeforeStepCheck:
    case TableOutcome::kEndsEarly:
    case TableOutcome::kBadLastLine:
      converted.failure = BatchFailure{
          kTableWrongFormat,
          "the FF Table file is not in accordance with the right format (number of lines "
          "and/or content of lines)"};
      return converted;
  }
  // The mark is applied to the scratch table before ResultBytes reads it, so the result bytes
  // carry the chosen mark.
  SetDecimalMark(scratch, mark);
  converted.results.push_back({ResultStem(table) + ".txt", ResultBytes(scratch)});
  return converted;
}

}  // namespace orvane

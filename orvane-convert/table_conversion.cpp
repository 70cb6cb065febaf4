#include "orvane-convert/table_conversion.h"

#include <errno.h>

#include <system_error>

#include "orvane-convert/batch_options.h"
#include "conversion/checked_table.h"
#include "conversion/conversion_core.h"
#include "orvane-convert/nec_conversion.h"
#include "conversion/nec_pattern.h"
#include "orvane-convert/table_stream.h"
#include "support/file_service.h"

namespace orvane {
namespace {

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

BatchFailure Refusal(const TableVerdict& verdict, const TableStream& lines) {
  switch (verdict.kind) {
    case TableVerdict::Kind::kNotOneDegree:
      return {kTableNotOneDegree, verdict.problem};
    case TableVerdict::Kind::kReadFailed:
      if (lines.fault() == TableStream::Fault::kLineTooLong) {
        return {kTableWrongFormat, "line " + GroupedNumber(verdict.line) + " is longer than " +
                                       GroupedNumber(kLongestLineBytes) + " bytes: not a table"};
      }
      return {kTableNotRead, "cannot read the table: " + SystemReason(lines.error())};
    case TableVerdict::Kind::kAccepted:
    case TableVerdict::Kind::kWrongFormat:
    case TableVerdict::Kind::kElevationSlices:
      break;
  }
  return {kTableWrongFormat, verdict.problem};
}

}  // namespace

std::string ResultStem(const std::string& table) {
  if (table == kStandardStream) return "stdin";
  std::string name = table.substr(table.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

ConvertedInput ConvertInput(const std::string& table, char mark, ValueTable& scratch) {
  ConvertedInput converted;
  TableInput input(table);
  if (input.error() == EISDIR) {
    converted.failure = BatchFailure{kTableNotRead, "is a folder, not a table"};
    return converted;
  }
  if (input.error() != 0) {
    converted.failure =
        BatchFailure{kTableNotRead, "cannot open the table: " + SystemReason(input.error())};
    return converted;
  }
  TableStream lines(input.fd(), kLongestLineBytes);
  // A NEC-2 engine's output fails the table checks early; it is told by reading on.
  NecOutputReader engine;
  EngineOutputWatch watched(lines, engine);
  const TableVerdict verdict = ReadCheckedTable(watched, scratch);
  if (verdict.kind != TableVerdict::Kind::kAccepted &&
      verdict.kind != TableVerdict::Kind::kReadFailed) {
    if (watched.ReadRest() == TableLineSource::Next::kFailed) {
      converted.failure =
          Refusal({TableVerdict::Kind::kReadFailed, lines.linesRead() + 1, ""}, lines);
      return converted;
    }
    if (engine.IsNecOutput()) return ConvertEngineOutput(engine.Finish(), ResultStem(table), mark);
  }
  if (verdict.kind != TableVerdict::Kind::kAccepted) {
    converted.failure = Refusal(verdict, lines);
    return converted;
  }
  SetDecimalMark(scratch, mark);
  converted.results.push_back({ResultStem(table) + ".txt", ResultBytes(scratch)});
  return converted;
}

}  // namespace orvane

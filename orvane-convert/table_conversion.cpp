/*
 * Opens one TABLE operand and reads its opening lines once to tell what it is. NEC-2 engine output
 * is handed over, with the open input and stream, to an EngineOutput. Anything else is checked and
 * converted into a single result named from ResultStem. Each refusal is a BatchFailure with a
 * status and a message, and ReadFailure turns a stream fault into one.
 */
#include "orvane-convert/table_conversion.h"

#include <errno.h>

#include <system_error>

#include "orvane-convert/batch_options.h"
#include "conversion/checked_table.h"
#include "conversion/conversion_core.h"
#include "orvane-convert/foreign_input.h"
#include "orvane-convert/nec_conversion.h"
#include "orvane-convert/table_stream.h"
#include "support/file_service.h"

namespace orvane {
namespace {

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

// Only kNotOneDegree keeps its own status and a read failure asks the stream why; every other kind
// falls to wrong format with the verdict's problem.
BatchFailure Refusal(const TableVerdict& verdict, const TableStream& lines) {
  switch (verdict.kind) {
    case TableVerdict::Kind::kNotOneDegree:
      return {kTableNotOneDegree, verdict.problem};
    case TableVerdict::Kind::kReadFailed:
      return ReadFailure(lines);
    case TableVerdict::Kind::kAccepted:
    case TableVerdict::Kind::kWrongFormat:
    case TableVerdict::Kind::kElevationSlices:
      break;
  }
  return {kTableWrongFormat, verdict.problem};
}

}  // namespace

BatchFailure ReadFailure(const TableStream& lines) {
  if (lines.fault() == TableStream::Fault::kLineTooLong) {
    return {kTableWrongFormat, "line " + GroupedNumber(lines.linesRead() + 1) +
                                   " is longer than " + GroupedNumber(kLongestLineBytes) +
                                   " bytes: not a table"};
  }
  return {kTableNotRead, "cannot read the table: " + SystemReason(lines.error())};
}

std::string ResultStem(const std::string& table) {
  if (table == kStandardStream) return "stdin";
  // With no slash, rfind gives npos and npos + 1 wraps to 0, keeping the whole name.
  std::string name = table.substr(table.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // dot > 0 keeps a leading-dot name whole: ".profile" stays ".profile", while "a.b.c" gives
  // "a.b".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

ConvertedInput ConvertInput(const std::string& table, char mark) {
  ConvertedInput converted;
  auto input = std::make_unique<TableInput>(table);
  // TableInput sets EISDIR itself when fstat shows a folder.
  if (input->error() == EISDIR) {
    converted.failure = BatchFailure{kTableNotRead, "is a folder, not a table"};
    return converted;
  }
  if (input->error() != 0) {
    converted.failure =
        BatchFailure{kTableNotRead, "cannot open the table: " + SystemReason(input->error())};
    return converted;
  }
  auto lines = std::make_unique<TableStream>(input->fd(), kLongestLineBytes);
  // The kind of input is told once, from the lines that hold a table's preamble, its first block
  // header and first two data lines, or the engine's banner.
  OpeningLines opening(*lines, kPreambleLines + kHeaderLinesPerBlock + 2);
  if (IsEngineOutput(opening.lines())) {
    // The input and stream are moved in, so the EngineOutput then owns the open descriptor.
    converted.engineOutput = std::make_shared<EngineOutput>(std::move(input), std::move(lines),
                                                            opening.lines(), ResultStem(table), mark);
    return converted;
  }
  // Told before the table reader takes the opening lines, used only when it refuses the table.
  const std::optional<std::string> foreignStep = ForeignInputStep(opening.lines());
  ResultText result;
  const TableVerdict verdict = ReadCheckedTable(opening, result);
  if (verdict.kind != TableVerdict::Kind::kAccepted) {
    // The foreign-input hint replaces the verdict's problem, except after a read failure, whose
    // system reason is kept.
    converted.failure = foreignStep && verdict.kind != TableVerdict::Kind::kReadFailed
                            ? BatchFailure{kTableWrongFormat, *foreignStep}
                            : Refusal(verdict, *lines);
    return converted;
  }
  // The result is finished with the mark before it is stored, named stem plus ".txt".
  result.Finish(mark);
  converted.results.push_back({ResultStem(table) + ".txt", std::move(result)});
  return converted;
}

}  // namespace orvane

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/conversion_core.h"
#include "conversion/nec_pattern.h"
#include "orvane-convert/table_conversion.h"
#include "orvane-convert/table_stream.h"

// orvane-convert's second kind of input, a NEC-2 engine's output, told from a table by its
// opening lines and then read section by section, each pattern written as soon as it is complete.
namespace orvane {

// The lines of an input that come before its kind is known, read once and handed on again: the
// reader of either kind gets every line from the first.
class OpeningLines final : public TableLineSource {
 public:
  // Reads up to `count` lines of source, fewer when it ends or fails first.
  OpeningLines(TableLineSource& source, std::size_t count);

  Next NextLine(Text& line) override;
  const std::vector<Text>& lines() const { return lines_; }

 private:
  TableLineSource& source_;
  std::vector<Text> lines_;
  std::size_t given_ = 0;
  Next stop_ = Next::kLine;  // how the opening ended, when before `count` lines
};

// Whether the opening lines of an input are those of an engine output.
bool IsEngineOutput(const std::vector<Text>& opening);

// An engine output whose opening has been read; the rest is read by Convert.
class EngineOutput {
 public:
  EngineOutput(std::unique_ptr<TableInput> input, std::unique_ptr<TableStream> lines,
               const std::vector<Text>& opening, std::string stem, char mark);
  ~EngineOutput();
  EngineOutput(const EngineOutput&) = delete;
  EngineOutput& operator=(const EngineOutput&) = delete;

  // Reads the rest of the output. Each whole-sphere pattern goes to `write` with the wanted mark
  // as soon as it is complete, named "<stem>-<frequency>MHz.txt", with "-2", "-3"... before
  // ".txt" for a further result named by the same frequency; sections not converted do not take
  // a name. Each section not converted, and a failure to read, goes to `refuse` (status 4 for a
  // pattern in other steps, else 5). With oneResult (a single RESULT) the only whole sphere is
  // written once the output has ended; several are a usage error and none is written.
  void Convert(bool oneResult, const std::function<void(const ConvertedResult&)>& write,
               const std::function<void(BatchFailure)>& refuse);

 private:
  std::unique_ptr<TableInput> input_;
  std::unique_ptr<TableStream> lines_;
  NecOutputReader reader_;
  std::string stem_;
  char mark_;
};

}  // namespace orvane

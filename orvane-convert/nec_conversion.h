#pragma once

#include <string>
#include <variant>
#include <vector>

#include "conversion/conversion_core.h"
#include "conversion/nec_pattern.h"
#include "orvane-convert/table_conversion.h"

// orvane-convert's second kind of input, a NEC-2 engine's output, recognised by its content while
// the table reader reads: one pass whatever the input is.
namespace orvane {

// Hands every line it delivers to an engine output reader too.
class EngineOutputWatch final : public TableLineSource {
 public:
  EngineOutputWatch(TableLineSource& source, NecOutputReader& reader)
      : source_(source), reader_(reader) {}

  Next NextLine(Text& line) override;
  // Delivers the lines not read yet to the reader alone: kEnd, or kFailed when the source failed.
  Next ReadRest();

 private:
  TableLineSource& source_;
  NecOutputReader& reader_;
};

// The results of an engine output's patterns with the wanted mark, one per pattern in output
// order, named "<stem>-<frequency>MHz.txt" ("-2", "-3"... before ".txt" for a second pattern at
// the same frequency), or the refusal: status 4 for a pattern in other steps, else 5.
ConvertedInput ConvertEngineOutput(std::variant<std::vector<NecPattern>, NecRefusal> outcome,
                                   const std::string& stem, char mark);

}  // namespace orvane

#include "orvane-convert/nec_conversion.h"

#include <map>

namespace orvane {

TableLineSource::Next EngineOutputWatch::NextLine(Text& line) {
  const Next next = source_.NextLine(line);
  if (next == Next::kLine) reader_.AddLine(line);
  return next;
}

TableLineSource::Next EngineOutputWatch::ReadRest() {
  Text line;
  for (;;) {
    const Next next = NextLine(line);
    if (next != Next::kLine) return next;
  }
}

ConvertedInput ConvertEngineOutput(std::variant<std::vector<NecPattern>, NecRefusal> outcome,
                                   const std::string& stem, char mark) {
  ConvertedInput converted;
  if (auto* refusal = std::get_if<NecRefusal>(&outcome)) {
    converted.failure = BatchFailure{
        refusal->kind == NecRefusal::Kind::kNotOneDegree ? kTableNotOneDegree : kTableWrongFormat,
        std::move(refusal->message)};
    return converted;
  }
  std::map<std::string, int> patternsAt;  // patterns named so far per frequency
  for (NecPattern& pattern : std::get<std::vector<NecPattern>>(outcome)) {
    const std::string frequency =
        pattern.frequencyMhz ? "-" + *pattern.frequencyMhz + "MHz" : std::string();
    const int count = ++patternsAt[frequency];
    SetDecimalMark(*pattern.values, mark);
    converted.results.push_back(
        {stem + frequency + (count > 1 ? "-" + std::to_string(count) : "") + ".txt",
         ResultBytes(*pattern.values)});
    pattern.values.reset();
  }
  return converted;
}

}  // namespace orvane

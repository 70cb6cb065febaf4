// The NEC-2 output reader (conversion/nec_pattern) on mutated engine outputs, split into lines as
// the converter's streams split them: never a crash, a hang or a sanitizer report; every section
// handed over is either a whole sphere, each of its 65,341 slots a field of 10 characters, or a
// refusal that names its heading's line; and no section comes without a heading.
//
// Seeds: nec2c's outputs for the models of tests/data/nec, with small RP cards.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/checked_table.h"
#include "conversion/nec_pattern.h"
#include "conversion/value_table.h"
#include "support/error_state.h"
#include "tests/fuzz/table_edits.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const orvane::NecSection& section) {
  std::fprintf(stderr, "%s\n  heading line %d, %s: %s\n", what.c_str(),
               static_cast<int>(section.headingLine),
               section.frequencyMhz ? section.frequencyMhz->c_str() : "no frequency",
               section.refusal ? section.refusal->message.c_str() : "a whole sphere");
  std::abort();
}

void Check(const orvane::NecSection& section, std::size_t lineCount, bool sawHeading) {
  if (!sawHeading) Fail("a section without a heading", section);
  if (section.headingLine < 1 || static_cast<std::size_t>(section.headingLine) > lineCount) {
    Fail("the heading is no line of the output", section);
  }
  if ((section.values != nullptr) == section.refusal.has_value()) {
    Fail("a section must be either values or a refusal", section);
  }
  if (section.refusal) {
    const std::string heading = "line " + orvane::GroupedNumber(section.headingLine) + ": ";
    if (!section.refusal->message.starts_with(heading)) {
      Fail("the refusal does not begin with its heading's line", section);
    }
    return;
  }
  for (std::int32_t slot = orvane::ValueTable::kFirstValue; slot <= orvane::ValueTable::kLastValue;
       ++slot) {
    if (section.values->Slot(slot)->Length() != orvane::ShortText::kCapacity) {
      Fail("slot " + std::to_string(slot) + " is not a field of 10 characters", section);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = orvane::testing::fuzz::SplitLines(bytes);
  orvane::NecOutputReader reader;
  for (const std::string_view line : lines) {
    reader.AddLine(line);
    while (auto section = reader.TakeSection()) Check(*section, lines.size(), reader.sawHeading());
  }
  reader.Finish();
  while (auto section = reader.TakeSection()) Check(*section, lines.size(), reader.sawHeading());
  orvane::TheErrorState().Reset();
  return 0;
}

// The converter's line-checked table reader (conversion/checked_table) on mutated tables: never a
// crash, a hang or a sanitizer report; a refusal names a line of the table and says why; and
// since it makes the window program's checks and more, a table it accepts is one the window
// program's reader (ReadValueTable) accepts too, with the same value in every slot.
//
// The input is a compact description of a table (tests/fuzz/table_edits.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/checked_table.h"
#include "conversion/conversion_core.h"
#include "conversion/value_table.h"
#include "support/error_state.h"
#include "tests/fuzz/table_edits.h"

namespace {

// The lines a file of these bytes gives, as the file service splits them.
class LinesInMemory final : public orvane::TableLineSource {
 public:
  explicit LinesInMemory(std::string_view bytes)
      : lines_(orvane::testing::fuzz::SplitLines(bytes)) {}
  Next NextLine(orvane::Text& line) override {
    if (next_ == lines_.size()) return Next::kEnd;
    line.assign(lines_[next_++]);
    return Next::kLine;
  }
  std::size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
};

[[noreturn]] void Fail(const std::string& what, const orvane::TableVerdict& verdict) {
  std::fprintf(stderr, "%s\n  verdict %d at line %lld: %s\n", what.c_str(),
               static_cast<int>(verdict.kind), static_cast<long long>(verdict.line),
               verdict.problem.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = orvane::testing::fuzz::Edited(data, size);
  LinesInMemory checkedLines(bytes);
  auto checked = std::make_unique<orvane::ValueTable>();
  const orvane::TableVerdict verdict = orvane::ReadCheckedTable(checkedLines, *checked);
  orvane::TheErrorState().Reset();

  using Kind = orvane::TableVerdict::Kind;
  if (verdict.kind == Kind::kReadFailed) Fail("a table in memory cannot fail to be read", verdict);
  if (verdict.kind != Kind::kAccepted) {
    if (verdict.problem.empty()) Fail("a refusal that says nothing", verdict);
    // A table that ends early is blamed on its last line; an empty one on none (0).
    const std::size_t count = checkedLines.Count();
    if (verdict.line < (count == 0 ? 0 : 1) || static_cast<std::size_t>(verdict.line) > count) {
      Fail("a refusal blames no line of the table (" + std::to_string(count) + " lines)", verdict);
    }
    return 0;
  }

  LinesInMemory windowLines(bytes);
  auto window = std::make_unique<orvane::ValueTable>();
  const orvane::TableOutcome outcome = orvane::ReadValueTable(windowLines, *window);
  orvane::TheErrorState().Reset();
  if (outcome != orvane::TableOutcome::kAccepted) {
    Fail("the window program's reader refuses the table with outcome " +
             std::to_string(static_cast<int>(outcome)),
         verdict);
  }
  for (std::int32_t slot = orvane::ValueTable::kFirstValue; slot <= orvane::ValueTable::kLastValue;
       ++slot) {
    const std::string_view a = checked->Slot(slot)->View();
    const std::string_view b = window->Slot(slot)->View();
    if (a != b) {
      Fail("slot " + std::to_string(slot) + " holds \"" + std::string(a) +
               "\", the window program's reader \"" + std::string(b) + "\"",
           verdict);
    }
  }
  return 0;
}

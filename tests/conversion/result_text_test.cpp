// A result's bytes built slot by slot, in the order a table gives them (slot 1, the zenith, comes
// in the last block): slot 1 decides whether marks are replaced, and shorter values close up.

#include "conversion/result_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr std::int32_t kSlots = ValueTable::kLastValue;

struct Stored {
  std::int32_t slot;
  std::string value;
};

// The result of every slot holding `filler` but those in `values`.
std::string ResultOf(char wanted, const std::vector<Stored>& values, const std::string& filler) {
  std::vector<std::string> texts(kSlots + 1, filler);
  for (const Stored& stored : values) texts[static_cast<std::size_t>(stored.slot)] = stored.value;
  ResultText result;
  for (std::int32_t theta = 180; theta >= 0; --theta) {
    for (std::int32_t azimuth = 0; azimuth <= 360; ++azimuth) {
      const std::int32_t slot = ValueTable::SlotOf(azimuth, theta);
      result.Store(slot, texts[static_cast<std::size_t>(slot)]);
    }
  }
  result.Finish(wanted);
  return std::string(result.view());
}

// Line `slot` of a result (CR LF line ends).
std::string LineOf(const std::string& result, std::int32_t slot) {
  std::size_t at = 0;
  for (std::int32_t k = 1; k < slot; ++k) at = result.find("\r\n", at) + 2;
  return result.substr(at, result.find("\r\n", at) - at);
}

TEST(ResultText, SlotOneDecidesTheMarks) {
  const struct {
    const char* what;
    char wanted;
    std::vector<Stored> values;
    std::string filler;
    std::vector<Stored> expected;  // lines of the result
  } cases[] = {
      {"slot 1 carries the wanted mark: every other mark stays",
       ',',
       {{1, "     -8,58"}, {2, "     -7.10"}, {kSlots, "    1.2,3."}},
       "   -999.99",
       {{1, "     -8,58"}, {2, "     -7.10"}, {300, "   -999.99"}, {kSlots, "    1.2,3."}}},
      {"slot 1 has the other mark: every mark becomes the wanted one",
       ',',
       {{1, "     -8.58"}, {2, "     -7,10"}, {kSlots, "    1.2,3."}},
       "   -999.99",
       {{1, "     -8,58"}, {2, "     -7,10"}, {300, "   -999,99"}, {kSlots, "    1,2,3,"}}},
      {"slot 1 shows no mark where marks stand: every mark is rewritten",
       '.',
       {{1, "    -8.215"}, {2, "    -7,125"}},
       "   -999,99",
       {{1, "    -8.215"}, {2, "    -7.125"}, {300, "   -999.99"}}},
      {"shorter values close up and keep the rule",
       '.',
       {{1, "  -8,21"}, {2, "-7,1"}, {kSlots, ""}},
       "  -99,99",
       {{1, "  -8.21"}, {2, "-7.1"}, {300, "  -99.99"}, {kSlots, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string result = ResultOf(c.wanted, c.values, c.filler);
    for (const Stored& line : c.expected) {
      EXPECT_EQ(LineOf(result, line.slot), line.value) << "line " << line.slot;
    }
    EXPECT_TRUE(result.ends_with("\r\n"));
  }
}

}  // namespace
}  // namespace orvane

#include "orvane-convert/foreign_input.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvane {
namespace {

// The cards of NEC-2 models as nec2c and 4nec2 read them (SY: 4nec2's symbols).
constexpr std::array<std::string_view, 35> kNecCards = {
    "CM", "CE", "GA", "GC", "GE", "GF", "GH", "GM", "GR", "GS", "GW", "GX",
    "SC", "SM", "SP", "SY", "CP", "EK", "EN", "EX", "FR", "GD", "GN", "KH",
    "LD", "NE", "NH", "NT", "NX", "PQ", "PT", "RP", "TL", "WG", "XQ",
};

struct Compression {
  std::string_view magic;
  std::string_view tool;
};

// The magic numbers hold no line end nor byte 26, so the first line starts with the whole one.
// bzip2's is "BZh" and the block size, a digit 1 to 9.
constexpr std::array<Compression, 4> kCompressions = {{
    {std::string_view("\x1f\x8b", 2), "zcat"},
    {std::string_view("BZh", 3), "bzcat"},
    {std::string_view("\xfd\x37\x7a\x58\x5a\x00", 6), "xzcat"},
    {std::string_view("\x28\xb5\x2f\xfd", 4), "zstdcat"},
}};

bool IsBlank(const Text& line) {
  return line.find_first_not_of(" \t") == Text::npos;
}

bool IsNecModel(const std::vector<Text>& opening) {
  const auto first = std::ranges::find_if_not(opening, IsBlank);
  if (first == opening.end()) return false;
  const std::string_view line = *first;
  if (line.size() > 2 && line[2] != ' ' && line[2] != '\t') return false;
  return std::ranges::find(kNecCards, line.substr(0, 2)) != kNecCards.end();
}

std::optional<std::string_view> DecompressionTool(const Text& firstLine) {
  for (const Compression& compression : kCompressions) {
    if (!firstLine.starts_with(compression.magic)) continue;
    if (compression.tool == "bzcat" &&
        (firstLine.size() < 4 || firstLine[3] < '1' || firstLine[3] > '9')) {
      continue;
    }
    return compression.tool;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ForeignInputStep(const std::vector<Text>& opening) {
  if (opening.empty()) return std::nullopt;
  if (const auto tool = DecompressionTool(opening.front())) {
    return "compressed: decompress it first, e.g. " + std::string(*tool) +
           " FILE | orvane-convert ... -";
  }
  if (IsNecModel(opening)) {
    return "this is a NEC-2 model, not its output: run nec2c -i MODEL -o OUTPUT and convert "
           "OUTPUT";
  }
  return std::nullopt;
}

}  // namespace orvane

#pragma once

// The input of the table fuzzers. A full table has 65,893 lines, so the input is not a table but
// a compact description of one:
//   byte 0      options: bit 0 4nec2 layout, bit 1 comma mark, bits 2-3 line end (CR LF, LF,
//               CR, CR LF), bit 4 two-degree steps, bit 5 three trailing blanks
//   then edits  each: kind byte, line number N (2 bytes, big-endian, taken modulo the line
//               count), length byte, and for the kinds that take bytes that many bytes
// applied to the generated table in order (see EditKind). Bytes in an edit may hold line ends
// and byte 26, so an edit can split, join or end the file anywhere.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/ff_table.h"

namespace orvane::testing::fuzz {

inline constexpr std::size_t kMaxEdits = 8;

enum EditKind : std::uint8_t {
  kKeepFirst,  // keep the first N lines (from the end: drop the last N)
  kReplace,    // line N becomes the bytes
  kInsert,     // the bytes become a new line before line N
  kDelete,     // line N goes
  kCut,        // line N is cut to `length` characters
  kAppend,     // the bytes are added to the end of line N
  kOverwrite,  // the bytes replace the first characters of line N (the azimuth column)
  kRepeat,     // line N is repeated `length` more times
};
inline constexpr std::uint8_t kFromEnd = 8;  // in the kind byte: N counts from the last line

struct Description {
  TableOptions options;
  LineEnd lineEnd = LineEnd::kCrLf;
  struct Edit {
    std::uint8_t kind;
    std::uint16_t line;
    std::uint8_t length;
    std::string bytes;
  };
  std::vector<Edit> edits;
};

inline Description Decode(const std::uint8_t* data, std::size_t size) {
  Description description;
  std::size_t at = 0;
  const std::uint8_t flags = size > 0 ? data[at++] : 0;
  TableOptions& options = description.options;
  options.layout = flags & 1 ? TableLayout::kFournec2 : TableLayout::kEznec;
  options.mark = flags & 2 ? ',' : '.';
  static constexpr std::array<LineEnd, 4> kEnds = {LineEnd::kCrLf, LineEnd::kLf, LineEnd::kCr,
                                                   LineEnd::kCrLf};
  description.lineEnd = kEnds[(flags >> 2) & 3];
  options.stepDeg = flags & 16 ? 2 : 1;
  options.trailingBlanks = flags & 32 ? 3 : 0;

  while (at + 4 <= size && description.edits.size() < kMaxEdits) {
    Description::Edit edit;
    edit.kind = data[at];
    edit.line = static_cast<std::uint16_t>(data[at + 1] << 8 | data[at + 2]);
    edit.length = data[at + 3];
    at += 4;
    const EditKind kind = static_cast<EditKind>(edit.kind & 7);
    if (kind == kReplace || kind == kInsert || kind == kAppend || kind == kOverwrite) {
      const std::size_t count = std::min<std::size_t>(edit.length, size - at);
      edit.bytes.assign(reinterpret_cast<const char*>(data + at), count);
      at += count;
    }
    description.edits.push_back(std::move(edit));
  }
  return description;
}

// The generated tables, by the options that change their lines.
inline const std::vector<std::string>& BaseLines(const TableOptions& options) {
  static std::map<int, std::vector<std::string>> cache;
  const int key = (options.layout == TableLayout::kFournec2 ? 1 : 0) |
                  (options.mark == ',' ? 2 : 0) | (options.stepDeg == 2 ? 4 : 0) |
                  (options.trailingBlanks > 0 ? 8 : 0);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, TableLines(options)).first;
  return found->second;
}

inline void Apply(const Description::Edit& edit, std::vector<std::string>& lines) {
  const EditKind kind = static_cast<EditKind>(edit.kind & 7);
  const bool fromEnd = (edit.kind & kFromEnd) != 0;
  const std::size_t size = lines.size();
  if (kind == kKeepFirst) {
    const std::size_t count = std::min<std::size_t>(edit.line, size);
    lines.resize(fromEnd ? size - count : count);
    return;
  }
  if (size == 0) {
    if (kind == kInsert) lines.push_back(edit.bytes);
    return;
  }
  // Index of line N, counted from 0.
  const std::size_t index = fromEnd ? size - 1 - edit.line % size : edit.line % size;
  std::string& line = lines[index];
  switch (kind) {
    case kReplace:
      line = edit.bytes;
      break;
    case kInsert:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), edit.bytes);
      break;
    case kDelete:
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
      break;
    case kCut:
      line.resize(std::min<std::size_t>(line.size(), edit.length));
      break;
    case kAppend:
      line += edit.bytes;
      break;
    case kOverwrite:
      line.replace(0, std::min(line.size(), edit.bytes.size()), edit.bytes);
      break;
    case kRepeat:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), edit.length,
                   std::string(line));
      break;
    case kKeepFirst:
      break;
  }
}

// The lines a reader of these bytes sees: a line ends at CR LF, LF CR, a lone CR or a lone LF,
// and byte 26 ends the file.
inline std::vector<std::string_view> SplitLines(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    lines.push_back(bytes.substr(at, stop - at));
    at = stop;
    if (at < bytes.size()) {
      const char partner = bytes[at] == '\r' ? '\n' : '\r';
      ++at;
      if (at < bytes.size() && bytes[at] == partner) ++at;
    }
  }
  return lines;
}

// The bytes of the table an input describes.
inline std::string Edited(const std::uint8_t* data, std::size_t size) {
  const Description description = Decode(data, size);
  std::vector<std::string> lines = BaseLines(description.options);
  for (const Description::Edit& edit : description.edits) Apply(edit, lines);
  return JoinLines(lines, description.lineEnd);
}

}  // namespace orvane::testing::fuzz

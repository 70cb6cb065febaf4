// The whole table reader on mutated tables, through the in-process console: the conversion
// driver runs, the table's name is typed, and the program must end up in exactly the outcome the
// table calls for: the output-name prompt (accepted), the resolution notice, the format notice or
// the generic error message for a table that ends in the first pass. Never a crash, a hang, a
// message box or a sanitizer report.
//
// A full table has 65,893 lines, so the input is not a table but a compact description of one:
//   byte 0      options: bit 0 4nec2 layout, bit 1 comma mark, bits 2-3 line end (CR LF, LF,
//               CR, CR LF), bit 4 two-degree steps, bit 5 three trailing blanks
//   then edits  each: kind byte, line number N (2 bytes, big-endian, taken modulo the line
//               count), length byte, and for the kinds that take bytes that many bytes
// applied to the generated table in order (see EditKind). Bytes in an edit may hold line ends
// and byte 26, so an edit can split, join or end the file anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/conversion_driver.h"
#include "support/conversions.h"
#include "support/error_state.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace {

using orvane::testing::HeadlessConsole;
using orvane::testing::LineEnd;
using orvane::testing::Padded;
using orvane::testing::TableOptions;

constexpr std::size_t kMaxEdits = 8;
// Generous: under the sanitizers one reading of a full table takes a second or two.
constexpr std::chrono::milliseconds kReadTimeout{60000};

const orvane::testing::ResetStep kResetDriverState{[] {
  orvane::ResetFileService();
  orvane::TheTrapState().Reset();
}};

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
constexpr std::uint8_t kFromEnd = 8;  // in the kind byte: N counts from the last line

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

Description Decode(const std::uint8_t* data, std::size_t size) {
  Description description;
  std::size_t at = 0;
  const std::uint8_t flags = size > 0 ? data[at++] : 0;
  TableOptions& options = description.options;
  options.layout =
      flags & 1 ? orvane::testing::TableLayout::kFournec2 : orvane::testing::TableLayout::kEznec;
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
const std::vector<std::string>& BaseLines(const TableOptions& options) {
  static std::map<int, std::vector<std::string>> cache;
  const int key = (options.layout == orvane::testing::TableLayout::kFournec2 ? 1 : 0) |
                  (options.mark == ',' ? 2 : 0) | (options.stepDeg == 2 ? 4 : 0) |
                  (options.trailingBlanks > 0 ? 8 : 0);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, orvane::testing::TableLines(options)).first;
  return found->second;
}

void Apply(const Description::Edit& edit, std::vector<std::string>& lines) {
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
std::vector<std::string_view> SplitLines(std::string_view bytes) {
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

std::string FirstThree(std::string_view line) {
  return std::string(line.substr(0, 3));
}

struct Outcome {
  enum Kind { kAccepted, kResolution, kFormat, kGeneric, kOther } kind = kOther;
  int step = 0;  // kGeneric: the failing StatementNumber
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::kAccepted:
      return "accepted (output-name prompt)";
    case Outcome::kResolution:
      return "resolution notice";
    case Outcome::kFormat:
      return "format notice";
    case Outcome::kGeneric:
      return "generic message for 62 at line " + std::to_string(outcome.step);
    case Outcome::kOther:
      break;
  }
  return "something else";
}

// What the program must answer for a table of these bytes.
Outcome Expected(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitLines(bytes);
  const std::size_t count = lines.size();
  if (count <= 11) return {Outcome::kGeneric, 107};
  if (count == 12) return {Outcome::kGeneric, 109};
  if (count == 13) return {Outcome::kGeneric, 112};
  // The azimuths of file lines 13 and 14, as 32-bit numbers, must differ by exactly one.
  const auto first = static_cast<float>(orvane::TextToNumber(FirstThree(lines[12])));
  const auto second = static_cast<float>(orvane::TextToNumber(FirstThree(lines[13])));
  orvane::TheErrorState().Reset();
  if (static_cast<double>(second) - static_cast<double>(first) != 1.0) {
    return {Outcome::kResolution};
  }
  if (count < static_cast<std::size_t>(orvane::testing::kTableLineCount)) return {Outcome::kFormat};
  if (FirstThree(lines[orvane::testing::kTableLineCount - 1]) != "360") return {Outcome::kFormat};
  return {Outcome::kAccepted};
}

bool ShowsRow(const HeadlessConsole& console, std::string_view text) {
  const std::string wanted = Padded(text);
  for (int row = 1; row <= 25; ++row) {
    if (console.Row(row) == wanted) return true;
  }
  return false;
}

Outcome Seen(const HeadlessConsole& console) {
  if (console.Row(1) == Padded(" Please type name of file name for saving results to") &&
      console.Row(6) == Padded(" Enter file name for Output? ")) {
    return {Outcome::kAccepted};
  }
  if (ShowsRow(console, " The FF Table must be of 1 deg. resolution but is not!") &&
      ShowsRow(console, " Please close the program window ...")) {
    return {Outcome::kResolution};
  }
  if (ShowsRow(console, " The FF Table file is not in accordance with the right format") &&
      ShowsRow(console, " (number of lines and/or content of lines).") &&
      ShowsRow(console, " Please close the program window ...")) {
    return {Outcome::kFormat};
  }
  if (ShowsRow(console, " Press any key to close the windows!")) {
    for (int step : {107, 109, 112}) {
      if (ShowsRow(console, "Error 62 at line " + std::to_string(step) + " ")) {
        return {Outcome::kGeneric, step};
      }
    }
  }
  return {Outcome::kOther};
}

[[noreturn]] void Fail(const std::string& what, const HeadlessConsole& console) {
  std::fprintf(stderr, "%s\nThe screen:\n", what.c_str());
  for (int row = 1; row <= 25; ++row) std::fprintf(stderr, "|%s|\n", console.Row(row).c_str());
  std::abort();
}

std::string TablePath() {
  static const orvane::testing::TempDir folder;
  return (folder / "t.txt").string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A harness failure on any thread is a finding, not a note in a report nobody reads.
  GTEST_FLAG_SET(throw_on_failure, true);
  TablePath();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Description description = Decode(data, size);
  std::vector<std::string> lines = BaseLines(description.options);
  for (const Description::Edit& edit : description.edits) Apply(edit, lines);
  const std::string bytes = orvane::testing::JoinLines(lines, description.lineEnd);
  lines.clear();
  lines.shrink_to_fit();

  const std::string path = TablePath();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
      std::abort();
    }
  }
  const Outcome expected = Expected(bytes);

  HeadlessConsole console;
  console.Start([] { orvane::RunConversionDriver(); });
  if (!console.WaitUntilBlocked()) Fail("no input prompt", console);
  // The absolute name: the fuzzer's own working folder stays untouched.
  console.Type(path + "\r");
  if (!console.WaitUntilBlocked(kReadTimeout)) Fail("the reader hangs", console);
  if (!console.Boxes().empty()) Fail("a message box: " + console.Boxes().front().text, console);
  const HeadlessConsole::Outcome ending = console.DriverOutcome();
  if (ending == HeadlessConsole::Outcome::kThrew || ending == HeadlessConsole::Outcome::kReturned) {
    Fail("the driver ended abnormally", console);
  }
  const Outcome seen = Seen(console);
  if (seen.kind == Outcome::kOther) Fail("an outcome the reader must never reach", console);
  if (!(seen == expected)) {
    Fail("the table calls for: " + Describe(expected) + "; the program shows: " + Describe(seen),
         console);
  }
  return 0;
}

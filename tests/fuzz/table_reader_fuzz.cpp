// The whole table reader on mutated tables, through the in-process console: the conversion
// driver runs, the table's name is typed, and the program must end up in exactly the outcome the
// table calls for: the output-name prompt (accepted), the resolution notice, the format notice or
// the generic error message for a table that ends in the first pass. Never a crash, a hang, a
// message box or a sanitizer report.
//
// The input is a compact description of a table (tests/fuzz/table_edits.h).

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
#include "tests/fuzz/table_edits.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace {

using orvane::testing::HeadlessConsole;
using orvane::testing::Padded;
using orvane::testing::fuzz::Edited;
using orvane::testing::fuzz::SplitLines;

// Generous: under the sanitizers one reading of a full table takes a second or two.
constexpr std::chrono::milliseconds kReadTimeout{60000};

const orvane::testing::ResetStep kResetDriverState{[] {
  orvane::ResetFileService();
  orvane::TheTrapState().Reset();
}};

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
  const std::string bytes = Edited(data, size);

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

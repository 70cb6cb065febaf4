// Writes a generated far-field table (and, on request, the result file the program should make
// of it) for the end-to-end scenarios and the benchmarks.
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"

namespace {

using orvane::testing::LastLine;
using orvane::testing::LineEnd;
using orvane::testing::TableLayout;
using orvane::testing::TableOptions;

constexpr const char* kUsage =
    "usage: make_table --layout eznec|4nec2 --mark dot|comma [--step 2] [--lines N]\n"
    "                  [--bad-last-line | --two-char-last-line] [--decimals 3]\n"
    "                  [--trailing-blanks[=N]] [--line-end crlf|lf|cr] [--cut LINE:LENGTH]...\n"
    "                  [--field LINE:TEXT]... [--expected dot|comma RESULT] OUT\n"
    "  --bad-last-line       line 65,893 gets a blank in front, so it begins with \" 36\"\n"
    "  --two-char-last-line  line 65,893 is only \"36\"\n"
    "  --trailing-blanks[=N] N blanks (3 when not given) after the Tot dB column\n"
    "  --cut LINE:LENGTH     cuts file line LINE to LENGTH characters\n"
    "  --field LINE:TEXT     puts TEXT in place of characters 26 onwards of file line LINE\n"
    "  --expected            also writes the result the program should make for that mark\n";

// Thrown for a bad command line; main answers it with status 2 and the usage text on stderr, while
// any std::exception gives status 1 with only its message.
struct UsageError {
  std::string what;
};

// The whole text must be a number: from_chars stops at the first non-digit, so "12x" leaves end
// short and throws, and "", "+3" or " 3" fail outright, as does a value too large for int.
int ToInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw UsageError{"not a whole number: " + std::string(text)};
  }
  return value;
}

char ToMark(std::string_view text) {
  if (text == "dot") return '.';
  if (text == "comma") return ',';
  throw UsageError{"the mark is dot or comma, not " + std::string(text)};
}

// Binary mode keeps the bytes from JoinLines exactly as built, so the chosen crlf, lf or cr line
// ends reach the file unchanged; the check comes after close so that a failed final flush also
// throws.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Options are read in one pass; a repeated option overwrites the earlier value, except --cut and
// --field, whose values accumulate in order.
int Run(int argc, char** argv) {
  TableOptions options;
  bool layoutGiven = false;
  bool markGiven = false;
  char expectedMark = 0;
  std::string expectedPath;
  std::string outPath;

  int i = 1;
  // Takes the value after an option by advancing the loop's own index, so the for loop then skips
  // past it. With argv "make_table --mark", argc is 2 and i is 1, so i + 1 >= argc throws instead
  // of reading beyond argv.
  const auto next = [&](std::string_view option) -> std::string_view {
    if (i + 1 >= argc) throw UsageError{std::string(option) + " needs a value"};
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--layout") {
      const std::string_view layout = next(arg);
      if (layout == "eznec") {
        options.layout = TableLayout::kEznec;
      } else if (layout == "4nec2") {
        options.layout = TableLayout::kFournec2;
      } else {
        throw UsageError{"the layout is eznec or 4nec2, not " + std::string(layout)};
      }
      layoutGiven = true;
    } else if (arg == "--mark") {
      options.mark = ToMark(next(arg));
      markGiven = true;
    } else if (arg == "--step") {
      options.stepDeg = ToInt(next(arg));
      if (options.stepDeg != 1 && options.stepDeg != 2) throw UsageError{"the step is 1 or 2"};
    } else if (arg == "--lines") {
      options.lineCount = ToInt(next(arg));
      if (options.lineCount < 0) throw UsageError{"--lines needs a count of 0 or more"};
    } else if (arg == "--bad-last-line") {
      options.lastLine = LastLine::kShifted;
    } else if (arg == "--two-char-last-line") {
      options.lastLine = LastLine::kTwoCharacters;
    } else if (arg == "--decimals") {
      options.decimals = ToInt(next(arg));
      if (options.decimals != 2 && options.decimals != 3) throw UsageError{"decimals are 2 or 3"};
    } else if (arg == "--trailing-blanks") {
      options.trailingBlanks = 3;
    } else if (arg.starts_with("--trailing-blanks=")) {
      // The count is everything after the first '=': "--trailing-blanks=5" gives 5, and
      // "--trailing-blanks=" reaches ToInt with empty text and throws.
      options.trailingBlanks = ToInt(arg.substr(arg.find('=') + 1));
      if (options.trailingBlanks < 0) throw UsageError{"--trailing-blanks needs 0 or more"};
    } else if (arg == "--line-end") {
      const std::string_view end = next(arg);
      if (end == "crlf") {
        options.lineEnd = LineEnd::kCrLf;
      } else if (end == "lf") {
        options.lineEnd = LineEnd::kLf;
      } else if (end == "cr") {
        options.lineEnd = LineEnd::kCr;
      } else {
        throw UsageError{"the line end is crlf, lf or cr"};
      }
    } else if (arg == "--cut") {
      const std::string_view cut = next(arg);
      const std::size_t colon = cut.find(':');
      if (colon == std::string_view::npos) throw UsageError{"--cut needs LINE:LENGTH"};
      const int length = ToInt(cut.substr(colon + 1));
      if (length < 0) throw UsageError{"--cut needs a length of 0 or more"};
      options.cuts.push_back({ToInt(cut.substr(0, colon)), static_cast<std::size_t>(length)});
    } else if (arg == "--field") {
      const std::string_view field = next(arg);
      const std::size_t colon = field.find(':');
      if (colon == std::string_view::npos) throw UsageError{"--field needs LINE:TEXT"};
      options.fields.push_back(
          {ToInt(field.substr(0, colon)), std::string(field.substr(colon + 1))});
    } else if (arg == "--expected") {
      // Takes two values in turn, the mark and then the path; this mark is separate from --mark,
      // so the expected result may use the other decimal mark.
      expectedMark = ToMark(next(arg));
      expectedPath = next(arg);
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError{"unknown option " + std::string(arg)};
    } else if (outPath.empty()) {
      outPath = arg;
    } else {
      throw UsageError{"more than one output file"};
    }
  }
  // Step, lines, decimals, line end and the last-line shape keep the TableOptions defaults when
  // not given; only these three have none.
  if (!layoutGiven || !markGiven || outPath.empty()) {
    throw UsageError{"--layout, --mark and the output file are needed"};
  }

  // The lines are built once and feed both files, so the expected result always describes the very
  // table just written.
  const std::vector<std::string> lines = orvane::testing::TableLines(options);
  WriteBytes(outPath, orvane::testing::JoinLines(lines, options.lineEnd));
  if (!expectedPath.empty()) {
    WriteBytes(expectedPath, orvane::testing::ExpectedResultBytes(lines, expectedMark));
  }
  return 0;
}

}  // namespace

// Status 0 on success or --help, 2 for a usage error, 1 when writing or anything else throws.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "make_table: %s\n%s", error.what.c_str(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_table: %s\n", error.what());
    return 1;
  }
}

/*
 * Turns the batch converter's command-line arguments into a BatchCommand: either help, version, a
 * usage error with its message, or the options to convert with. A getopt_long loop only gathers
 * the raw text of each option, so any later occurrence of an option replaces an earlier one. Once
 * the loop ends, the texts are checked in a fixed order and the first failure is returned through
 * Usage. The --gt family is collected in NoiseTexts and judged by NoiseOptionsNamed. What getopt
 * leaves behind the options becomes the tables and, without --out-dir, the result. The parser
 * relies on getopt's global state (optind, optarg, optopt, opterr) and resets it at the start of
 * each call.
 */
#include "orvane-convert/batch_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace orvane {
namespace {

// Upper bound for --jobs. JobsNamed refuses anything above it, and the usage message quotes it.
constexpr unsigned kMostJobs = 1024;
// No transmission line comes near it, and the SWR column keeps a fixed width.
constexpr double kMostLineOhms = 1e6;

// Options with no short form answer with values beyond any character.
enum LongOnly : int { kGt = 0x100, kSky, kEarth, kReceiver, kPhysical, kElevations, kPlot, kReport, kZ0 };

// The table getopt_long scans. It needs the all-null last entry as its end mark. Options that have
// a short form return their letter, and the rest return a LongOnly value. WrongLongOption and
// OptionName walk the same table and skip that last entry by its null name.
constexpr option kLongOptions[] = {
    {"mark", required_argument, nullptr, 'm'},
    {"out-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"summary", no_argument, nullptr, 's'},
    {"gt", no_argument, nullptr, kGt},
    {"sky", required_argument, nullptr, kSky},
    {"earth", required_argument, nullptr, kEarth},
    {"receiver", required_argument, nullptr, kReceiver},
    {"physical", required_argument, nullptr, kPhysical},
    {"elevations", required_argument, nullptr, kElevations},
    {"plot", optional_argument, nullptr, kPlot},
    {"report", optional_argument, nullptr, kReport},
    {"z0", required_argument, nullptr, kZ0},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes getopt_long answer ':' for a missing value, '?' for anything else wrong.
constexpr char kShortOptions[] = ":m:o:j:shV";

// Every validation failure returns through here. The command keeps default options and carries
// only the action and the message, so nothing parsed before the failure reaches the caller.
BatchCommand Usage(std::string what) {
  BatchCommand command;
  command.action = BatchAction::kUsageError;
  command.usageError = std::move(what);
  return command;
}

// getopt_long answers '?' alike for an unknown, an ambiguous and a superfluous value of a long
// option; the name typed tells them apart.
std::string WrongLongOption(std::string_view arg) {
  // The name is what lies between "--" and '=' or the end of the argument. For "--rep=x", '=' is
  // at 5, giving length 3 and "rep". With no '=', npos - 2 wraps to a huge length that substr
  // clamps, so "--foo" gives "foo".
  const std::string_view typed = arg.substr(2, arg.find('=') - 2);
  std::vector<std::string_view> matching;
  // Prefix matching, as getopt_long's abbreviations work. "--e" matches both earth and elevations,
  // and so is reported as ambiguous.
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && std::string_view(o.name).starts_with(typed))
      matching.push_back(o.name);
  }
  if (matching.size() > 1) return "option '--" + std::string(typed) + "' is ambiguous";
  // One match plus a value means a value given to a no-argument option. "--sum=1" is reported
  // under the full name "--summary".
  if (matching.size() == 1 && arg.find('=') != std::string_view::npos) {
    return "option '--" + std::string(matching.front()) + "' takes no value";
  }
  // Zero matches, or a lone match with no '='. The whole argument is quoted as typed.
  return "unrecognized option '" + std::string(arg) + "'";
}

// "--mark" or "-m" for the option whose short form is letter.
std::string OptionName(int letter, bool longForm) {
  // With the long form, this finds the entry returning that value, which works for long-only
  // values too (kSky gives "--sky"). Otherwise it falls back to the value as one character, e.g.
  // 'j' gives "-j".
  for (const option& o : kLongOptions) {
    if (longForm && o.name != nullptr && o.val == letter) return "--" + std::string(o.name);
  }
  return std::string("-") + static_cast<char>(letter);
}

// Only the exact lowercase words are accepted; "Dot" is refused.
std::optional<char> MarkNamed(std::string_view name) {
  if (name == "dot") return '.';
  if (name == "comma") return ',';
  return std::nullopt;
}

std::optional<PictureFormat> PictureFormatNamed(std::string_view name) {
  if (name == "svg") return PictureFormat::kSvg;
  if (name == "png") return PictureFormat::kPng;
  if (name == "pdf") return PictureFormat::kPdf;
  return std::nullopt;
}

// from_chars for unsigned takes no sign, space or '+'. An empty text, trailing characters ("8x"),
// overflow, 0 and anything above kMostJobs all give nullopt.
std::optional<unsigned> JobsNamed(std::string_view text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMostJobs) {
    return std::nullopt;
  }
  return jobs;
}

// A plain decimal number ("290", "2.7", "-5"): no exponent, no infinity.
std::optional<double> PlainNumber(std::string_view text) {
  // chars_format::fixed stops at an exponent, so "1e3" parses "1" and fails the end check. The
  // isfinite test refuses inf and nan, which the fixed format does not exclude.
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Used as the --elevations text when none is given. It goes through the same parse as a typed
// list.
constexpr std::string_view kDefaultElevations = "0,5,10,15,20,30,45,60,90";

// Splits on commas and keeps the values in the order given, duplicates included. An empty piece,
// as in "10,,20" or a trailing comma, fails PlainNumber and refuses the whole list.
std::optional<std::vector<double>> ElevationsNamed(std::string_view list) {
  std::vector<double> elevations;
  for (;;) {
    const std::size_t comma = list.find(',');
    // For the last piece, comma is npos, so substr takes the rest of the list.
    const std::optional<double> elevation = PlainNumber(list.substr(0, comma));
    if (!elevation || *elevation < -90 || *elevation > 90) return std::nullopt;
    elevations.push_back(*elevation + 0.0);  // -0 is 0
    if (comma == std::string_view::npos) return elevations;
    // Moves past the comma so the next loop reads the following piece.
    list.remove_prefix(comma + 1);
  }
}

// The --gt options, or what is wrong with them.
struct NoiseTexts {
  // Set by --gt. The other fields hold each option's text as last typed and are checked only after
  // all arguments have been read, so the order of the options does not matter.
  bool gt = false;
  std::optional<std::string> sky;
  std::optional<std::string> earth;
  std::optional<std::string> receiver;
  std::optional<std::string> physical;
  std::optional<std::string> elevations;
};

// Returns nullopt when --gt and its companions are all absent, a message when something is wrong,
// or the filled NoiseOptions. Companions without --gt are refused first, then missing --sky or
// --earth, then each temperature, then the elevations.
std::variant<std::optional<NoiseOptions>, std::string> NoiseOptionsNamed(const NoiseTexts& texts) {
  if (!texts.gt) {
    if (texts.sky || texts.earth || texts.receiver || texts.physical || texts.elevations) {
      return std::string("--sky, --earth, --receiver, --physical and --elevations go with --gt");
    }
    return std::nullopt;
  }
  if (!texts.sky || !texts.earth) {
    return std::string(
        "--gt needs the temperatures of the sky and of the earth: --sky K --earth K");
  }
  NoiseOptions noise;
  // Sky and earth must be above 0, while receiver and physical may also be exactly 0. All values
  // are capped by kHottestKelvin. For example "--sky 0" is refused with "above 0" and "--receiver
  // 0" is accepted. kelvin is written only on success, and + 0.0 turns -0 into 0.
  const auto temperature = [](std::string_view option, const std::string& text, bool zeroTaken,
                              double& kelvin) -> std::optional<std::string> {
    const std::optional<double> value = PlainNumber(text);
    if (value && (*value > 0 || (zeroTaken && *value == 0)) && *value <= kHottestKelvin) {
      kelvin = *value + 0.0;
      return std::nullopt;
    }
    return std::string(option) + " takes a temperature in kelvin " +
           (zeroTaken ? "from 0" : "above 0") +
           " up to 1000000000, in digits with an optional decimal part (290, 2.7), not '" +
           text + "'";
  };
  if (auto wrong = temperature("--sky", *texts.sky, false, noise.sky)) return *wrong;
  if (auto wrong = temperature("--earth", *texts.earth, false, noise.earth)) return *wrong;
  // Receiver and physical are optional. When absent, their fields keep whatever NoiseOptions holds
  // by default.
  if (texts.receiver) {
    if (auto wrong = temperature("--receiver", *texts.receiver, true, noise.receiver)) {
      return *wrong;
    }
  }
  if (texts.physical) {
    if (auto wrong = temperature("--physical", *texts.physical, true, noise.physical)) {
      return *wrong;
    }
  }
  // The message quotes the list that was actually parsed, which is the default list when none was
  // given.
  const std::string list = texts.elevations.value_or(std::string(kDefaultElevations));
  std::optional<std::vector<double>> elevations = ElevationsNamed(list);
  if (!elevations) {
    return "--elevations takes elevations in degrees from -90 to 90 separated by commas, not '" +
           list + "'";
  }
  noise.elevations = std::move(*elevations);
  return noise;
}

}  // namespace

// Builds a writable argv, runs getopt_long to gather texts, then validates them in order. Options
// first, then the operands, then the checks that relate the result to the plot and the tables.
BatchCommand ParseBatchCommand(std::span<const std::string_view> args) {
  // getopt_long wants a writable argv: it moves the operands behind the options.
  std::vector<std::string> storage{"orvane-convert"};
  // storage owns copies of the arguments, and argv points into them, so storage must outlive the
  // loop and the final assign. "orvane-convert" fills argv[0], which getopt skips.
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  // The trailing null terminates argv as getopt expects, and the operand copy at the end leaves it
  // out.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  optind = 0;  // GNU: start afresh, in case of an earlier call
  opterr = 0;  // the messages are written here, to the caller's stream
  BatchCommand command;
  std::optional<std::string> markName;
  std::optional<std::string> jobsText;
  NoiseTexts noiseTexts;
  std::optional<std::string> plotName;
  std::optional<std::string> reportName;  // "" for --report alone
  std::optional<std::string> lineOhmsText;
  // Each pass handles one option. -1 means the options are done and optind points at the first
  // operand.
  for (int option;
       (option = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    // Read only in the ':' and error cases, where no separate value was consumed. There it is the
    // element holding the option itself, e.g. "--summary=1".
    const std::string_view arg = argv[optind - 1];
    switch (option) {
      case 'm':
        // Only text is stored here. So "--jobs x --help" still shows help, because the bad value
        // is never checked once -h returns.
        markName = optarg;
        break;
      case 'o':
        // Kept as given. An empty folder name is refused only after the loop.
        command.options.outDir = optarg;
        break;
      case 'j':
        jobsText = optarg;
        break;
      case 's':
        command.options.summary = true;
        break;
      case kGt:
        noiseTexts.gt = true;
        break;
      case kSky:
        noiseTexts.sky = optarg;
        break;
      case kEarth:
        noiseTexts.earth = optarg;
        break;
      case kReceiver:
        noiseTexts.receiver = optarg;
        break;
      case kPhysical:
        noiseTexts.physical = optarg;
        break;
      case kElevations:
        noiseTexts.elevations = optarg;
        break;
      case kPlot:
        // The format must be joined to the option: a word after it is an operand, and taking a
        // format's name there for a table would convert the wrong file.
        if (optarg == nullptr && optind < argc && PictureFormatNamed(argv[optind])) {
          return Usage("--plot takes its format joined to it: write --plot=" +
                       std::string(argv[optind]) + ", not --plot " + argv[optind]);
        }
        // A bare --plot means svg. The name is validated after the loop.
        plotName = optarg != nullptr ? optarg : "svg";
        break;
      case kReport:
        // The empty string marks --report without a file. After the loop it means DIR/index.html,
        // or a usage error without --out-dir.
        reportName = optarg != nullptr ? optarg : "";
        break;
      case kZ0:
        lineOhmsText = optarg;
        break;
      case 'h':
        // Returns at once, ignoring everything else, even a missing --mark. Only an earlier
        // unknown or valueless option returns first.
        command.action = BatchAction::kShowHelp;
        return command;
      case 'V':
        command.action = BatchAction::kShowVersion;
        return command;
      case ':':
        // optopt holds the option's value, and the element's "--" prefix picks the form to name.
        // "--jobs" as the last argument gives "option '--jobs' needs a value".
        return Usage("option '" + OptionName(optopt, arg.starts_with("--")) + "' needs a value");
      default:
        // optopt is 0 for an unknown or ambiguous long option, the option itself for a long
        // option given a value it does not take, and the character for an unknown short one.
        if (optopt != 0 && optopt < kGt &&
            std::string_view(kShortOptions).find(static_cast<char>(optopt)) ==
                std::string_view::npos) {
          return Usage(std::string("invalid option '-") + static_cast<char>(optopt) + "'");
        }
        return Usage(WrongLongOption(arg));
    }
  }

  // The checks below run in this order, and the first one that fails decides the message.
  BatchOptions& options = command.options;
  if (!markName) return Usage("--mark dot or --mark comma is required");
  const std::optional<char> mark = MarkNamed(*markName);
  if (!mark) return Usage("the mark is dot or comma, not '" + *markName + "'");
  options.mark = *mark;
  // Without --jobs, options.jobs keeps its default.
  if (jobsText) {
    const std::optional<unsigned> jobs = JobsNamed(*jobsText);
    if (!jobs) {
      return Usage("--jobs takes a whole number from 1 to " + std::to_string(kMostJobs) +
                   ", not '" + *jobsText + "'");
    }
    options.jobs = *jobs;
  }
  if (plotName) {
    options.plot = PictureFormatNamed(*plotName);
    if (!options.plot) return Usage("the picture format is svg, png or pdf, not '" + *plotName + "'");
  }
  // Catches "--out-dir=" and "-o ''", which getopt accepts as present but empty.
  if (options.outDir && options.outDir->empty()) return Usage("--out-dir needs a folder");
  // Checked before the report path, so --z0 without --report is named even when --report's own
  // form would also be wrong.
  if (lineOhmsText && !reportName) return Usage("--z0 goes with --report");
  if (reportName) {
    ReportOptions report;
    // An explicit file wins. Otherwise the path is joined to the folder with one '/': "out" and
    // "out/" both give "out/index.html".
    if (!reportName->empty()) {
      report.path = *reportName;
    } else if (options.outDir) {
      report.path = *options.outDir + (options.outDir->ends_with('/') ? "" : "/") + "index.html";
    } else {
      return Usage("--report alone writes DIR/index.html with --out-dir DIR; otherwise give "
                   "--report=FILE");
    }
    // Same plain-number rule as the temperatures, within (0, kMostLineOhms]. Without --z0,
    // report.lineOhms keeps its default.
    if (lineOhmsText) {
      const std::optional<double> ohms = PlainNumber(*lineOhmsText);
      if (!ohms || *ohms <= 0 || *ohms > kMostLineOhms) {
        return Usage("--z0 takes the line's impedance in ohms above 0 up to 1000000, in digits "
                     "with an optional decimal part (50, 37.5), not '" + *lineOhmsText + "'");
      }
      report.lineOhms = *ohms;
    }
    options.report = std::move(report);
  }
  // The noise options are judged last among the options, so a bad --mark or --jobs is reported
  // before them.
  auto noise = NoiseOptionsNamed(noiseTexts);
  if (auto* wrong = std::get_if<std::string>(&noise)) return Usage(std::move(*wrong));
  options.noise = std::get<std::optional<NoiseOptions>>(std::move(noise));

  // GNU getopt has moved the operands behind the options, so they run from optind to just before
  // the null terminator.
  options.tables.assign(argv.begin() + optind, argv.end() - 1);
  if (options.tables.empty()) return Usage("no table given");
  // Without --out-dir there must be exactly two operands. "a.ff a.txt" gives tables {a.ff} and
  // result a.txt, and three operands are refused.
  if (!options.outDir) {
    if (options.tables.size() != 2) {
      return Usage("give a TABLE and its RESULT, or --out-dir DIR and the tables");
    }
    options.result = options.tables.back();
    options.tables.pop_back();
    if (options.result->empty()) return Usage("the RESULT name is empty");
  }
  // With --out-dir, result is empty and this comparison is false, so only a "-" result is refused
  // here.
  if (options.plot && options.result == kStandardStream) {
    return Usage("--plot writes a picture beside each result: give a result file or --out-dir, "
                 "not standard output");
  }
  // Refused when PictureName gives back the result's own name, since the picture would overwrite
  // the result.
  if (options.plot && options.result &&
      PictureName(*options.result, *options.plot) == *options.result) {
    return Usage("the picture would take the result's name " + *options.result +
                 ": give the result another extension");
  }
  // Only the tables are counted; a "-" result is standard output and is not checked here.
  if (std::count(options.tables.begin(), options.tables.end(), kStandardStream) > 1) {
    return Usage("standard input ('-') can be read only once");
  }
  return command;
}

// The text shown for --help, kept as a raw literal so its layout and final newline are printed as
// written.
const std::string_view kBatchHelp =
    R"(Usage: orvane-convert --mark dot|comma [OPTION]... TABLE RESULT
       orvane-convert --mark dot|comma --out-dir DIR [OPTION]... TABLE...

Converts far-field tables (the "FF Table" text export of EZNEC or 4nec2 for the full sphere in
1-degree steps) into one-column text files of the 65,341 Tot_dB values, for each azimuth 0 to
360 degrees the 181 values from theta 0 to 180, every line ending in CR LF: the file the Orvane
window program writes for the same table and decimal mark.

A TABLE may also be the text output of a NEC-2 engine such as nec2c, whatever its name, told
by the engine's banner or a frequency heading in its first 14 lines. Each radiation pattern
section is taken on its own; one that holds a whole sphere in 1-degree steps gives one result in
the same layout, written as soon as the section ends: theta 0 to 180 (0 to 90 over a ground, the
rest then written as -999.99) and phi 0 to 360, 0 to 359 or 1 to 360 (phi 0 and 360 standing for
each other); each value is the TOTAL gain as the engine printed it, right-aligned in 10
characters as in an EZNEC table. Every direction line is checked whole. A section that is not
converted (a cut, another step, an average-gain request, a damaged or missing line) is reported
with its line, its frequency and why; the others are still converted. A single RESULT takes the
one whole sphere; several need --out-dir, which names each result after the table and the
pattern's frequency in MHz (with the FR card's digits where the output echoes it):
model-7.05MHz.txt, model-14MHz.txt, and model-14MHz-2.txt for a further pattern named by the same
frequency. Sections not converted take no name and no summary line. For example:

  nec2c -i model.nec -o model.out
  orvane-convert --mark dot --summary model.out model.txt

Options:
  -m, --mark=dot|comma  the decimal mark of the written values (required)
  -o, --out-dir=DIR     write the result of each TABLE into the folder DIR, named after the
                        table: its name without folders, with its last extension replaced by
                        .txt (or .txt added), e.g. models/dipole.ff -> DIR/dipole.txt;
                        standard input gives DIR/stdin.txt
  -j, --jobs=N          convert N tables at once (default: one per online processor; at
                        most four per online processor, a larger N being taken as that)
  -s, --summary         for each result written, print a line RESULT, PEAK, AZIMUTH and
                        ELEVATION separated by tabs: its largest value as written (-999.99
                        and texts skipped), and the direction of its first line holding it
                        (elevation = 90 - theta); on
                        standard error when RESULT is -; a summary that cannot be written
                        is a failure (status 1)
      --gt              for each result written, its antenna temperature and G/T with the
                        peak turned to each elevation of --elevations: a line RESULT,
                        ELEVATION, TA_K, GAIN_DBI, G/T_DB and TLOSS_K separated by tabs,
                        numbers with a dot (on standard error when RESULT is -). Needs --sky
                        and --earth; temperatures in kelvin, in digits (290, 2.7), at most
                        1000000000
      --sky=K           brightness temperature of the sky (above 0)
      --earth=K         brightness temperature of the ground (above 0)
      --receiver=K      receiver noise temperature added for G/T (default 0)
      --physical=K      physical temperature of the antenna, whose losses add
                        TLOSS = (1 - efficiency) x K (default 290)
      --elevations=LIST
                        elevations of the peak in degrees from -90 to 90, separated by
                        commas (default 0,5,10,15,20,30,45,60,90)
      --plot[=FORMAT]   for each result written, a picture beside it, named after it with
                        the FORMAT's extension (svg, the default, png or pdf): dipole.txt ->
                        dipole.svg (see Pictures); the FORMAT follows an equals sign
      --report[=FILE]   one HTML page of every result of the call (its figures, feed point,
                        charts against frequency and picture): FILE, or DIR/index.html
                        with --out-dir DIR when FILE is left out (see Report)
      --z0=OHMS         the line impedance the report's SWR is taken against (default 50)
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Tables: TABLE "-" is standard input (it may be given once). A table that is not a regular file
(a pipe, a FIFO, a device, process substitution) is read once, as a stream, waiting for its data.
Every data line must begin with its own azimuth (0 to 360, right-aligned in characters 1 to 3)
and no block title may name an elevation pattern or another elevation: a table with a line
missing or added, or exported in elevation slices, is refused with the number of the line at
fault. Lines after the last data line are ignored. A byte 26 (Ctrl+Z) ends a table, as in the
window program.

Results: RESULT is used as given; nothing is appended to it. RESULT "-" is standard output.
  - A new or regular file is written to a hidden temporary file in its folder
    (.NAME.orvane-convert-XXXXXX) and renamed over RESULT only once complete and synced, so
    an existing file is replaced atomically and kept unchanged when the conversion fails. It
    keeps its permission bits, and its owner and group where the program may set them.
  - A symlink is followed: the file it finally leads to is replaced (or created) so, and the
    link stays.
  - A device or a FIFO is written directly, in place (a FIFO waits for its reader). A socket
    cannot be opened as a file: it is reported and left as it is.
  - A result that would replace one of the tables given (standard input's included), or a
    result written earlier in the same run, is refused. An empty RESULT is a usage error.
  - In a folder writable by all with the sticky bit (/tmp), a link is followed, a file
    replaced and a FIFO written only when it belongs to the user or to the folder's owner, as
    the system's protected_symlinks, protected_regular and protected_fifos rule has it:
    otherwise nothing is written. The same holds for pictures.
  The results of a batch are synced in groups while the next tables are converted, and each
  group is renamed into place as soon as its sync has ended. --out-dir is checked, and so is a
  RESULT's folder, before any table is read. Every signal that ends the program from outside
  (INT, TERM, HUP, PIPE, QUIT, USR1, ALRM...) removes the temporary files and ends it by the same
  signal (status 128 + its number in a shell); results already in place stay whole.

Antenna temperature (--gt): the pattern is turned so that its peak points at the elevation, in
the vertical plane of the peak's azimuth; each direction then sees the sky above the horizon, the
ground below it, their mean on it; TA is the mean of these temperatures weighted by the gain
(10^(dB/10)) and the solid angle of each 1-degree cell over the whole sphere. The efficiency is
the gain averaged over the sphere as a ratio (at most 1), and
G/T = GAIN_DBI - 10 log10(efficiency x TA + TLOSS + receiver), GAIN_DBI being the result's peak
value. Values are rounded, so the peak value may be held by several directions: the peak points
along the mean of those connected to its first line (the first line's direction when that mean
is shorter than half a unit, the pole within half a degree of one). A result over ground (-999.99
in every direction below the horizon), or with a value that is not a number, or with -999.99
beside a gain less than 30 dB below the peak (a hole; weaker around, it is a null, no power), is
written, and reported with status 7 instead of its --gt lines.
Pictures (--plot): the azimuth cut at the peak's elevation (0 degrees on the right, azimuth
counter-clockwise) and the elevation cut through the peak's azimuth (on the right) and the
opposite one (on the left), zenith on top, the lower half only where the pattern has values
there; the radius on the ARRL log-periodic scale (every 2 dB below the peak multiplies it by
0.89), rings at 0, -3, -6, -10, -20 and -30 dB, labelled where the trace leaves them clear. A
caption gives the result's name (and a NEC-2 pattern's frequency), the peak in dBi and its
direction (as for --gt, in whole degrees), the front-to-back ratio (over a ground against the
opposite azimuth at the peak's elevation, in free space straight behind the peak), the -3 dB
beamwidths of both cuts, and the take-off angle over a ground or the average gain over the sphere
in free space. -999.99 and texts that are not numbers are left out. Text is set in Nimbus Sans,
a character it lacks in a face that has it; a name too long for the picture is shortened in its
middle with an ellipsis (an SVG keeps it whole in the text's title). The program writes an SVG
itself; PNG and PDF are drawn with the Cairo library, their text set with Pango, loaded only for
them (without them, or without any font that can be read, they are refused as wrong usage). A picture is written as a result file is
(hidden temporary file, renamed once whole, removed by the ending signals as a result is), and
only as a file of its own: a FIFO, a device, a socket or a folder at its name is never opened
(status 6). With RESULT standard output, a device or a FIFO there is nothing to stand beside:
--plot is then refused as wrong usage before any table is read.

Report (--report): one HTML page, readable from disk without network or script, with a row per
result in the order of the call (its figures, --gt's at each elevation, and for a NEC-2 output
the feed point of each excitation from the engine's ANTENNA INPUT PARAMETERS: R + jX and the SWR
against --z0), the best row marked; where one NEC-2 output gives 3 or more frequencies, charts
against frequency of the peak gain and front-to-back, the SWR, and with --gt the G/T at the
first elevation; each result's picture; the command line, version, date and temperatures. A
table or section refused is shown refused with its message. The page is written as a result is.

Every failure is reported on standard error, each line beginning with "orvane-convert: " and the
table's name; the other tables are still converted, and the messages come in the order of the
tables. Nothing else is printed on success. Names holding a control character are quoted as
$'new\nline.txt'.

Exit status:
  0  every table converted
  1  tables failed for different reasons (each one is reported), or this help, the version or
     the summary could not be written
  2  wrong usage (--plot with RESULT standard output, a device or a FIFO, --plot png for
     --plot=png, PNG or PDF without Cairo or Pango...), or several whole spheres of a NEC-2 output and a
     single RESULT; nothing converted
  3  a table not found or not readable
  4  a table or a NEC-2 pattern not in 1-degree steps
  5  a table not in the right format (number of lines and/or content of lines); a NEC-2 pattern
     that is not a whole sphere or has a damaged line, or an output without pattern
  6  a result or a picture not written (folder missing or not writable, disk full, would
     replace a table, another user's link, file or FIFO in a shared folder, a FIFO or a device
     at a picture's name...)
  7  the results written, but --gt could not give the antenna temperature of one (not a full
     sphere, a hole in it, or a value that is not a number)
)";

}  // namespace orvane

#include "orvane-convert/batch_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace orvane {
namespace {

constexpr unsigned kMostJobs = 1024;
// No feed line comes near either end, and the SWR column keeps a fixed width.
constexpr double kLeastLineOhms = 1;
constexpr double kMostLineOhms = 1e6;

// Options with no short form answer with values beyond any character.
enum LongOnly : int { kGt = 0x100, kSky, kEarth, kReceiver, kPhysical, kElevations, kPlot, kReport, kZ0, kArray,
                     kSpacing, kFrequency };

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
    {"array", required_argument, nullptr, kArray},
    {"spacing", required_argument, nullptr, kSpacing},
    {"frequency", required_argument, nullptr, kFrequency},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes getopt_long answer ':' for a missing value, '?' for anything else wrong.
constexpr char kShortOptions[] = ":m:o:j:shV";

BatchCommand Usage(std::string what) {
  BatchCommand command;
  command.action = BatchAction::kUsageError;
  command.usageError = std::move(what);
  return command;
}

// getopt_long answers '?' alike for an unknown, an ambiguous and a superfluous value of a long
// option; the name typed tells them apart.
std::string WrongLongOption(std::string_view arg) {
  const std::string_view typed = arg.substr(2, arg.find('=') - 2);
  std::vector<std::string_view> matching;
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && std::string_view(o.name).starts_with(typed))
      matching.push_back(o.name);
  }
  if (matching.size() > 1) return "option '--" + std::string(typed) + "' is ambiguous";
  if (matching.size() == 1 && arg.find('=') != std::string_view::npos) {
    return "option '--" + std::string(matching.front()) + "' takes no value";
  }
  return "unrecognized option '" + std::string(arg) + "'";
}

// "--mark" or "-m" for the option whose short form is letter.
std::string OptionName(int letter, bool longForm) {
  for (const option& o : kLongOptions) {
    if (longForm && o.name != nullptr && o.val == letter) return "--" + std::string(o.name);
  }
  return std::string("-") + static_cast<char>(letter);
}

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
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

constexpr std::string_view kDefaultElevations = "0,5,10,15,20,30,45,60,90";

// The elevations of the list, or the item that is not one.
std::variant<std::vector<double>, std::string_view> ElevationsNamed(std::string_view list) {
  std::vector<double> elevations;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const std::optional<double> elevation = PlainNumber(item);
    if (!elevation || *elevation < -90 || *elevation > 90) return item;
    elevations.push_back(*elevation + 0.0);  // -0 is 0
    if (comma == std::string_view::npos) return elevations;
    list.remove_prefix(comma + 1);
  }
}

// The --gt options, or what is wrong with them.
struct NoiseTexts {
  bool gt = false;
  std::optional<std::string> sky;
  std::optional<std::string> earth;
  std::optional<std::string> receiver;
  std::optional<std::string> physical;
  std::optional<std::string> elevations;
};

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
  const std::string list = texts.elevations.value_or(std::string(kDefaultElevations));
  auto elevations = ElevationsNamed(list);
  if (const auto* wrong = std::get_if<std::string_view>(&elevations)) {
    // A long list is not repeated: the item at fault is named.
    const std::string what = wrong->empty() && list.size() > 0
                                 ? "an empty one in '" + list + "'"
                                 : "'" + std::string(*wrong) + "'";
    return "--elevations takes elevations in degrees from -90 to 90 separated by commas, not " +
           what;
  }
  noise.elevations = std::get<std::vector<double>>(std::move(elevations));
  return noise;
}

std::optional<ArrayLayout> LayoutNamed(std::string_view text) {
  if (text.size() != 3 || text[1] != 'x') return std::nullopt;
  const int rows = text[0] - '0';
  const int columns = text[2] - '0';
  if (rows < 1 || rows > kMostBaysPerAxis || columns < 1 || columns > kMostBaysPerAxis) {
    return std::nullopt;
  }
  return ArrayLayout{rows, columns};
}

std::optional<ArrayLength> LengthNamed(std::string_view text) {
  ArrayLength length;
  if (text.ends_with("wl")) {
    length.wavelengths = true;
    text.remove_suffix(2);
  }
  const std::optional<double> value = PlainNumber(text);
  if (!value || *value <= 0) return std::nullopt;
  length.value = *value;
  return length;
}

// The texts of --array, --spacing and --frequency.
struct ArrayTexts {
  std::optional<std::string> layout;
  std::optional<std::string> spacing;
  std::optional<std::string> frequency;
};

constexpr std::string_view kSpacingSyntax =
    "--spacing=VERTICAL,HORIZONTAL centre to centre in metres, or in wavelengths with wl "
    "(2.9,3.2 or 1.4wl,1.55wl; one number for a single row or column), or --spacing=best";

std::variant<std::optional<ArrayOptions>, std::string> ArrayOptionsNamed(
    const ArrayTexts& texts, const std::optional<NoiseOptions>& noise, bool elevationsGiven) {
  if (!texts.layout) {
    if (texts.spacing || texts.frequency) return std::string("--spacing and --frequency go with --array");
    return std::nullopt;
  }
  ArrayOptions array;
  const std::optional<ArrayLayout> layout = LayoutNamed(*texts.layout);
  if (!layout) {
    return "--array takes ROWSxCOLUMNS, each from 1 to 4 (2x2, 4x1, 1x4), not '" +
           *texts.layout + "'";
  }
  array.layout = *layout;
  if (texts.frequency) {
    const std::optional<double> frequency = PlainNumber(*texts.frequency);
    if (!frequency || *frequency <= 0) {
      return "--frequency takes the frequency in MHz above 0, in digits (144.3), not '" +
             *texts.frequency + "'";
    }
    array.frequencyMhz = *frequency;
  }
  const bool rows = layout->rows > 1;
  const bool columns = layout->columns > 1;
  if (!rows && !columns) {
    if (texts.spacing) return std::string("--array=1x1 takes no --spacing");
    return array;
  }
  if (!texts.spacing) return "--array=" + *texts.layout + " needs " + std::string(kSpacingSyntax);
  if (*texts.spacing == "best") {
    if (!noise || !elevationsGiven) {
      return std::string(
          "--spacing=best finds the highest G/T at the first of --elevations: it needs --gt with "
          "--sky, --earth and --elevations");
    }
    array.best = true;
    return array;
  }
  const std::string_view spacing = *texts.spacing;
  const std::size_t comma = spacing.find(',');
  const bool two = rows && columns;
  std::optional<ArrayLength> first = LengthNamed(spacing.substr(0, comma));
  std::optional<ArrayLength> second;
  if (comma != std::string_view::npos) second = LengthNamed(spacing.substr(comma + 1));
  if (!first || (two != (comma != std::string_view::npos)) || (two && !second)) {
    return "--array=" + *texts.layout + " takes " + (two ? "two spacings" : "one spacing") +
           " above 0: " + std::string(kSpacingSyntax) + "; not '" + *texts.spacing + "'";
  }
  array.vertical = rows ? first : std::nullopt;
  array.horizontal = columns ? (two ? second : first) : std::nullopt;
  // Wider than the grid resolves: known here for wavelengths, or metres at --frequency.
  for (const auto& [length, count] : {std::pair{array.vertical, layout->rows},
                                      std::pair{array.horizontal, layout->columns}}) {
    if (!length) continue;
    std::optional<double> wavelengths;
    if (length->wavelengths) wavelengths = length->value;
    if (!length->wavelengths && array.frequencyMhz) {
      wavelengths = length->value * *array.frequencyMhz / kMetresPerWavelengthAtOneMhz;
    }
    if (wavelengths && (count - 1) * *wavelengths > kWidestArrayWavelengths + 1e-9) {
      return "--array=" + *texts.layout + " at --spacing=" + *texts.spacing +
             " is wider than 10 wavelengths, which the 1-degree grid cannot resolve: " +
             std::string(kSpacingSyntax);
    }
  }
  return array;
}

}  // namespace

BatchCommand ParseBatchCommand(std::span<const std::string_view> args) {
  if (args.empty()) {
    BatchCommand command;
    command.action = BatchAction::kShowUsage;
    return command;
  }
  // getopt_long wants a writable argv: it moves the operands behind the options.
  std::vector<std::string> storage{"orvane-convert"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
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
  ArrayTexts arrayTexts;
  for (int option;
       (option = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    const std::string_view arg = argv[optind - 1];
    switch (option) {
      case 'm':
        markName = optarg;
        break;
      case 'o':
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
        plotName = optarg != nullptr ? optarg : "svg";
        break;
      case kReport:
        reportName = optarg != nullptr ? optarg : "";
        break;
      case kZ0:
        lineOhmsText = optarg;
        break;
      case kArray:
        arrayTexts.layout = optarg;
        break;
      case kSpacing:
        arrayTexts.spacing = optarg;
        break;
      case kFrequency:
        arrayTexts.frequency = optarg;
        break;
      case 'h':
        command.action = BatchAction::kShowHelp;
        return command;
      case 'V':
        command.action = BatchAction::kShowVersion;
        return command;
      case ':':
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

  BatchOptions& options = command.options;
  if (!markName) return Usage("--mark dot or --mark comma is required");
  const std::optional<char> mark = MarkNamed(*markName);
  if (!mark) return Usage("the mark is dot or comma, not '" + *markName + "'");
  options.mark = *mark;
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
  if (options.outDir && options.outDir->empty()) return Usage("--out-dir needs a folder");
  if (lineOhmsText && !reportName) return Usage("--z0 goes with --report");
  if (reportName) {
    ReportOptions report;
    if (!reportName->empty()) {
      report.path = *reportName;
    } else if (options.outDir) {
      report.path = *options.outDir + (options.outDir->ends_with('/') ? "" : "/") + "index.html";
    } else {
      return Usage("--report alone writes DIR/index.html with --out-dir DIR; otherwise give "
                   "--report=FILE");
    }
    if (lineOhmsText) {
      const std::optional<double> ohms = PlainNumber(*lineOhmsText);
      if (!ohms || *ohms < kLeastLineOhms || *ohms > kMostLineOhms) {
        return Usage("--z0 takes the line's impedance in ohms from 1 to 1000000, in digits "
                     "with an optional decimal part (50, 37.5), not '" + *lineOhmsText + "'");
      }
      report.lineOhms = *ohms;
      report.lineOhmsText = *lineOhmsText;
    }
    options.report = std::move(report);
  }
  auto noise = NoiseOptionsNamed(noiseTexts);
  if (auto* wrong = std::get_if<std::string>(&noise)) return Usage(std::move(*wrong));
  options.noise = std::get<std::optional<NoiseOptions>>(std::move(noise));
  auto array = ArrayOptionsNamed(arrayTexts, options.noise, noiseTexts.elevations.has_value());
  if (auto* wrong = std::get_if<std::string>(&array)) return Usage(std::move(*wrong));
  options.array = std::get<std::optional<ArrayOptions>>(std::move(array));

  options.tables.assign(argv.begin() + optind, argv.end() - 1);
  if (options.tables.empty()) return Usage("no table given");
  if (!options.outDir) {
    if (options.tables.size() != 2) {
      return Usage("give a TABLE and its RESULT, or --out-dir DIR and the tables");
    }
    options.result = options.tables.back();
    options.tables.pop_back();
    if (options.result->empty()) return Usage("the RESULT name is empty");
  }
  if (options.plot && options.result == kStandardStream) {
    return Usage("--plot writes a picture beside each result: give a result file or --out-dir, "
                 "not standard output");
  }
  if (options.plot && options.result &&
      PictureName(*options.result, *options.plot) == *options.result) {
    return Usage("the picture would take the result's name " + *options.result +
                 ": give the result another extension");
  }
  if (std::count(options.tables.begin(), options.tables.end(), kStandardStream) > 1) {
    return Usage("standard input ('-') can be read only once");
  }
  if (options.report && options.report->path == kStandardStream &&
      options.result == kStandardStream) {
    return Usage("the result and the report cannot both go to standard output ('-')");
  }
  return command;
}

// A card that fits a terminal: the whole reference is the manual page. An option's values, where
// they are a few words, are its placeholder ("--mark=dot|comma"): the bash completion offers them.
namespace {
constexpr std::string_view kHelpText =
    R"(Usage: orvane-convert --mark dot|comma [OPTION]... TABLE RESULT
       orvane-convert --mark dot|comma --out-dir DIR [OPTION]... TABLE...

Convert far-field tables (EZNEC's or 4nec2's "FF Table" of the full sphere in
1-degree steps) or NEC-2 engine outputs into one-column text files of Tot_dB
values. TABLE "-" is standard input, RESULT "-" standard output.

Examples:
  orvane-convert --mark comma dipole.txt dipole-values.txt
  orvane-convert --mark dot --summary model.out model.txt    # nec2c's output
  orvane-convert --mark dot --out-dir results --plot --report sweep.out

Options:
  -m, --mark=dot|comma  the decimal mark of the values written (required)
  -o, --out-dir=DIR     write each TABLE's result into the folder DIR, named
                        after it: models/dipole.ff -> DIR/dipole.txt
  -j, --jobs=N          convert N tables at once, 1 to 1024 (default: one per
                        online processor; at most four per processor)
  -s, --summary         print RESULT, PEAK, AZIMUTH and ELEVATION of each result
      --gt              print the antenna temperature and G/T of each result at
                        each of --elevations (needs --sky and --earth)
      --sky=K           brightness temperature of the sky in kelvin (above 0)
      --earth=K         brightness temperature of the ground in kelvin (above 0)
      --receiver=K      receiver noise temperature in kelvin (default 0)
      --physical=K      physical temperature of the antenna (default 290)
      --elevations=LIST elevations of the peak, -90 to 90, separated by commas
                        (default 0,5,10,15,20,30,45,60,90)
      --plot[=svg|png|pdf]
                        a picture of each result beside it (default svg)
      --report[=FILE]   one HTML page of every result: FILE ('-': standard
                        output), or DIR/index.html with --out-dir DIR
      --z0=OHMS         line impedance of the report's SWR, 1 to 1000000 ohms
                        (default 50)
      --array=2x1|1x2|2x2|4x1|1x4|2x4|4x2|4x4
                        write an array of each result's bays, up to 4x4
      --spacing=V,H     the bays' spacing: metres, 1.4wl, or best (highest G/T)
      --frequency=MHZ   a table's frequency, for a spacing in metres
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Exit status:
  0  every table converted
  1  tables failed for different reasons, or a summary not written
  2  wrong usage, or several patterns of a NEC-2 output for a single RESULT
  3  a table not found, a folder, or not readable
  4  a table or a NEC-2 pattern not in 1-degree steps
  5  not a table in the right format, or not a whole sphere of a NEC-2 output
  6  a result or a picture not written
  7  the results written, but --gt without the antenna temperature of one

Failures are reported on standard error, and the other tables still converted.
The whole reference (layouts, NEC-2 outputs, results, signals, pictures, the
report): see orvane-convert(1).
)";
}  // namespace

const std::string_view kBatchHelp = kHelpText;
const std::string_view kBatchUsage = kHelpText.substr(0, kHelpText.find("\n\n") + 1);

}  // namespace orvane

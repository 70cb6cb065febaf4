#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/array_synthesis.h"
#include "orvane-convert/pattern_picture.h"

// The command line of orvane-convert, read in one place.
namespace orvane {

// The name that stands for standard input as a TABLE and for standard output as a RESULT.
inline constexpr std::string_view kStandardStream = "-";

// The physical temperature of an antenna unless --physical says otherwise: the standard reference
// temperature of noise figures.
inline constexpr double kRoomKelvin = 290;

// Temperatures above this are refused: no sky or ground comes near it, and every figure computed
// from it keeps a fixed width.
inline constexpr double kHottestKelvin = 1e9;

// --gt: the antenna temperature and G/T of each result written, for these surroundings.
struct NoiseOptions {
  double sky = 0;       // kelvin, above 0
  double earth = 0;     // kelvin, above 0
  double receiver = 0;  // kelvin, 0 or above
  double physical = kRoomKelvin;  // the antenna's own temperature, for its losses
  std::vector<double> elevations;  // degrees, -90 to 90, in the order given
};

// The line impedance the feed point's SWR is taken against unless --z0 says otherwise.
inline constexpr double kDefaultLineOhms = 50;

// --report: one HTML page of every result of the call.
struct ReportOptions {
  // FILE ("-": standard output), or DIR/index.html when --report is given alone with --out-dir
  std::string path;
  double lineOhms = kDefaultLineOhms;  // --z0
  std::string lineOhmsText = "50";     // as given, shown on the page
};

// A wavelength in metres is this over the frequency in MHz.
inline constexpr double kMetresPerWavelengthAtOneMhz = 299.792458;

// A spacing as given: metres, or wavelengths with "wl" after the number.
struct ArrayLength {
  double value = 0;  // above 0
  bool wavelengths = false;
};

// --array: each result written is the pattern of an array of ROWS x COLUMNS of its bays.
struct ArrayOptions {
  ArrayLayout layout;
  bool best = false;  // --spacing=best: the highest G/T at the first of --elevations
  // Centre to centre; none for an axis the layout does not use, and with best.
  std::optional<ArrayLength> vertical;
  std::optional<ArrayLength> horizontal;
  std::optional<double> frequencyMhz;  // a table's, which has none of its own
};

// --jobs above this many per online processor is taken as that many.
inline constexpr unsigned kJobsPerProcessor = 4;

struct BatchOptions {
  char mark = 0;  // '.' or ','
  std::optional<std::string> outDir;
  unsigned jobs = 0;     // tables converted at once, as asked (see kJobsPerProcessor); 0: one per
                         // online processor
  bool summary = false;  // a peak line per result written
  std::optional<NoiseOptions> noise;
  std::optional<PictureFormat> plot;  // a picture beside each result written
  std::optional<ReportOptions> report;
  std::optional<ArrayOptions> array;
  std::vector<std::string> tables;
  std::optional<std::string> result;  // the RESULT of the one-table form (no --out-dir)
};

// kShowUsage: no argument at all, answered with the usage lines.
enum class BatchAction { kConvert, kShowHelp, kShowVersion, kShowUsage, kUsageError };

struct BatchCommand {
  BatchAction action = BatchAction::kConvert;
  std::string usageError;  // kUsageError: what is wrong, without the program's name
  BatchOptions options;    // kConvert: complete and consistent
};

// GNU conventions through getopt_long: options and operands in any order, "--" ends the options,
// "-mcomma", "-m comma", "--mark=comma", "--mark comma" and unambiguous abbreviations of long
// options. --help and --version win over everything after them. Not reentrant (getopt's state).
BatchCommand ParseBatchCommand(std::span<const std::string_view> args);

// The text --help prints, and its usage lines, which a call without arguments prints.
extern const std::string_view kBatchHelp;
extern const std::string_view kBatchUsage;

}  // namespace orvane

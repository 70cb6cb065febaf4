#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "conversion/feed_point.h"
#include "conversion/result_text.h"
#include "orvane-convert/batch_status.h"

// What orvane-convert makes of one TABLE operand: the results it gives, or why it gives none.
namespace orvane {

// What a result made by --array is: the layout, the spacing on each axis it uses (as given in
// metres, or in wavelengths where no wavelength is known), and the bay's and the array's peaks.
struct ArrayDescription {
  int rows = 1;
  int columns = 1;
  std::optional<std::string> vertical;    // "2.90", or "1.40wl"
  std::optional<std::string> horizontal;
  std::string bayPeak;    // dBi, two decimals with a dot
  std::string arrayPeak;
};

struct ConvertedResult {
  std::string fileName;  // its name in --out-dir mode, without folders
  ResultText bytes;      // the whole file
  std::optional<std::string> frequencyMhz = {};  // a NEC-2 pattern's frequency
  std::optional<double> mhz = {};                 // the same as a number
  // With --summary, --gt or --plot: the pattern read from the values, once.
  std::shared_ptr<const AnalysedPattern> pattern = {};
  std::optional<std::string> picture = {};       // with --plot: the picture's bytes, once drawn
  std::optional<FeedPoint> feedPoint = {};       // a NEC-2 pattern's; a table has none
  std::optional<double> radiatedShare = {};       // a NEC-2 pattern's budget's; see NecSection
  std::optional<ArrayDescription> array = {};     // with --array
};

class EngineOutput;
class TableStream;

struct ConvertedInput {
  std::vector<ConvertedResult> results;  // empty when refused
  std::optional<BatchFailure> failure;
  // A NEC-2 engine's output instead, its sections read and converted by the writing thread.
  std::shared_ptr<EngineOutput> engineOutput;
};

// The table's name without folders and without its last extension ("models/dipole.ff" gives
// "dipole"); standard input gives "stdin". Only "/" separates folders.
std::string ResultStem(const std::string& table);

// Why the lines of a table could not be read further (the line too long, or the system's error).
BatchFailure ReadFailure(const TableStream& lines);

// Opens, reads, checks and converts one table with the wanted mark; an engine output is opened
// and its kind told, the rest is left to its engineOutput. Safe to call from several threads at
// once.
ConvertedInput ConvertInput(const std::string& table, char mark);

}  // namespace orvane

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "conversion/value_table.h"

// The text output of a NEC-2 engine such as nec2c, read as a source of full-sphere patterns. For
// each frequency the engine prints a "FREQUENCY : 1.4100E+01 MHz" heading, then for each
// radiation pattern request a section: a line holding "RADIATION PATTERNS", three column header
// lines (the second one "THETA PHI VERTC HORIZ TOTAL ..." or "... MAJOR MINOR TOTAL ..."), then
// one line per direction, blank-separated: theta, phi, two polarisation gains and TOTAL, the
// total gain in dBi with two decimals (-999.99 for a null). The first line that is not such a
// direction line ends the section. Over a ground the engine prints theta 0 to 90 only.
namespace orvane {

// One complete pattern section, in the layout of a table's values: slot azimuth * 181 + theta + 1
// holds the TOTAL text of direction (theta, phi = azimuth) right-aligned in 10 characters, as the
// EZNEC layout's Tot_dB field holds it. Over a ground, theta 91 to 180 hold kNoDirectionValue.
struct NecPattern {
  std::optional<std::string> frequencyMhz;  // shortest decimal ("14.1"); none without a heading
  std::int32_t headingLine = 0;             // the "RADIATION PATTERNS" line, counted from 1
  std::unique_ptr<ValueTable> values;
};

// What the exporters write for a direction that has no value.
inline constexpr std::string_view kNoDirectionValue = "   -999.99";

struct NecRefusal {
  enum class Kind {
    kNotOneDegree,  // a pattern in other steps; the message says which
    kIncomplete,    // a direction missing, given twice or outside the sphere; no pattern at all
  };
  Kind kind;
  std::string message;  // begins with "line N: " where a line is to blame
};

// Reads an engine output line by line in one pass, keeping only the section being read and the
// patterns already complete. The first refused section ends the reading: a later line changes
// nothing.
class NecOutputReader {
 public:
  NecOutputReader();
  ~NecOutputReader();
  NecOutputReader(const NecOutputReader&) = delete;
  NecOutputReader& operator=(const NecOutputReader&) = delete;

  // The next line of the input, without its line end; the first call gives line 1.
  void AddLine(std::string_view line);

  // True once the lines so far hold a pattern section, a frequency heading or the engine's
  // banner ("NUMERICAL ELECTROMAGNETICS CODE"): no far-field table holds any of them.
  bool IsNecOutput() const;

  // After the last line: every section in input order, or why the output is refused. An engine
  // output without a pattern section is refused.
  std::variant<std::vector<NecPattern>, NecRefusal> Finish();

 private:
  struct Section;
  enum class State { kSearching, kColumnHeader, kUnitsHeader, kDirections };

  void Search(std::string_view line);
  void StartSection();
  void AddDirection(std::int64_t theta, std::int64_t phi, std::string_view total);
  void EndSection();
  void Refuse(NecRefusal::Kind kind, std::string message);

  std::int32_t lineNumber_ = 0;
  State state_ = State::kSearching;
  std::int32_t headingLine_ = 0;
  std::optional<std::string> frequencyMhz_;
  bool engineSeen_ = false;       // its banner or a frequency heading
  bool environmentNext_ = false;  // the line after "ANTENNA ENVIRONMENT" names it
  bool overGround_ = false;
  std::unique_ptr<Section> section_;
  std::vector<NecPattern> patterns_;
  std::optional<NecRefusal> refusal_;
};

// The frequency of a "FREQUENCY : 1.4100E+01 MHz" heading as its shortest decimal ("14.1",
// "7.05", "14"); none when the line is no such heading.
std::optional<std::string> FrequencyHeadingMhz(std::string_view line);

}  // namespace orvane

#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/feed_point.h"
#include "conversion/sweep_names.h"
#include "conversion/value_table.h"

// The text output of a NEC-2 engine such as nec2c, read as a source of full-sphere patterns. For
// each frequency the engine prints a "FREQUENCY : 1.4100E+01 MHz" heading, then for each
// radiation pattern request a section: a line holding "RADIATION PATTERNS", three column header
// lines (the second one "THETA PHI VERTC HORIZ TOTAL ..." or "... MAJOR MINOR TOTAL ..."), then
// one line per direction of 12 blank-separated columns: theta, phi, two polarisation gains and
// TOTAL, the total gain in dBi, all with two decimals (-999.99 for a null), then the axial ratio,
// tilt, sense and the two field components. The first line that does not begin with a number ends
// the section. Over a ground the engine prints theta 0 to 90 only.
namespace orvane {

// What the exporters write for a direction that has no value.
inline constexpr std::string_view kNoDirectionValue = "   -999.99";

struct NecRefusal {
  enum class Kind {
    kNotOneDegree,  // a pattern in other steps; the message says which
    kIncomplete,    // not a whole sphere, a damaged line, or no pattern at all
  };
  Kind kind;
  std::string message;  // begins with "line N: " where a line is to blame
};

// One section of the output as it ended: a whole sphere in 1-degree steps, or why it is not one.
struct NecSection {
  // The pattern's frequency as its shortest decimal ("14.1"), with the digits of the FR card where
  // the output echoes it; none without a heading.
  std::optional<std::string> frequencyMhz;
  std::optional<double> mhz;  // the same frequency as a number
  std::int32_t headingLine = 0;  // the "RADIATION PATTERNS" line, counted from 1
  // A whole sphere: slot azimuth * 181 + theta + 1 holds the TOTAL text of direction (theta,
  // phi = azimuth) right-aligned in 10 characters, as the EZNEC layout's Tot_dB field holds it;
  // over a ground theta 91 to 180 hold kNoDirectionValue.
  std::unique_ptr<ValueTable> values;
  std::optional<NecRefusal> refusal;  // otherwise: why the section is not converted
  // The ANTENNA INPUT PARAMETERS printed at the section's frequency.
  FeedPoint feedPoint = NoFeedPointPrinted();
  // RADIATED POWER / INPUT POWER of the last POWER BUDGET printed at the section's frequency
  // before it (one budget covers every source), at most 1; none without one.
  std::optional<double> radiatedShare = std::nullopt;
};

// Reads an engine output line by line in one pass, keeping only the section being read: each
// section is handed over as soon as it has ended.
class NecOutputReader {
 public:
  NecOutputReader();
  ~NecOutputReader();
  NecOutputReader(const NecOutputReader&) = delete;
  NecOutputReader& operator=(const NecOutputReader&) = delete;

  // The next line of the input, without its line end; the first call gives line 1.
  void AddLine(std::string_view line);
  // After the last line: ends the section being read. A heading without a complete pattern
  // after it is a section refused.
  void Finish();

  // The sections ended so far and not taken yet, first the earliest.
  std::optional<NecSection> TakeSection();
  // Whether any "RADIATION PATTERNS" heading has been met.
  bool sawHeading() const { return sawHeading_; }

 private:
  struct Section;
  enum class State { kSearching, kColumnHeader, kUnitsHeader, kDirections };

  void Search(std::string_view line);
  void ReadBudgetLine(std::string_view line);
  void StartHeading();
  void AddDirectionLine(std::string_view line);
  void AddDirection(std::int64_t theta, std::int64_t phi, std::string_view total);
  void EndSection(bool byOutputEnd);
  void RefuseSection(NecRefusal::Kind kind, const std::string& why);
  std::string SectionName() const;

  std::int32_t lineNumber_ = 0;
  State state_ = State::kSearching;
  std::int32_t headingLine_ = 0;
  std::optional<std::string> frequencyMhz_;
  std::optional<double> mhz_;
  SweepNames sweep_;
  std::optional<FeedPointBlock> feedBlock_;  // while one is being read
  FeedPoint feedPoint_ = NoFeedPointPrinted();  // of the frequency being read
  // Of the frequency being read: the last budget's powers in watts, each once read.
  std::optional<double> inputPower_;
  std::optional<double> radiatedPower_;
  bool sawHeading_ = false;
  bool environmentNext_ = false;  // the line after "ANTENNA ENVIRONMENT" names it
  bool overGround_ = false;
  std::string gainColumns_[2];  // "VERTC" "HORIZ" or "MAJOR" "MINOR"
  std::unique_ptr<Section> section_;
  std::deque<NecSection> ended_;
};

// Whether a line shows an engine's output: its banner ("NUMERICAL ELECTROMAGNETICS CODE") or a
// frequency heading. No far-field table holds either.
bool ShowsEngineOutput(std::string_view line);

// The frequency of a "FREQUENCY : 1.4100E+01 MHz" heading as its shortest decimal ("14.1",
// "7.05", "14"); none when the line is no such heading.
std::optional<std::string> FrequencyHeadingMhz(std::string_view line);

}  // namespace orvane

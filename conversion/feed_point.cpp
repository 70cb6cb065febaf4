/*
 * Parses an ANTENNA INPUT PARAMETERS block that is fed one line at a time after its title: two
 * column-header lines, then one excitation per line until a blank line. AddLine returns false once
 * the block has ended, recording a fault for a malformed line or an empty block. Take then gives
 * either the excitations or a message naming the title's line. StandingWaveRatio turns a
 * resistance and reactance into a standing wave ratio.
 */
#include "conversion/feed_point.h"

#include <charconv>
#include <cmath>
#include <complex>

namespace orvane {
namespace {

constexpr std::size_t kColumns = 11;  // tag, segment, four complex numbers, power
constexpr std::size_t kResistanceColumn = 6;
constexpr std::size_t kReactanceColumn = 7;
constexpr int kHeaderLines = 2;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    // Blanks, tabs and CR all separate fields, so a CR left at a line's end adds no field.
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A number as the engine prints these columns, "-5.2095E-03": an exponent and a finite value.
std::optional<double> EngineNumber(std::string_view text) {
  // Only text with an "E" that is read in full as a finite number passes, so "0.5" and "1E999"
  // give nothing.
  if (text.find('E') == std::string_view::npos) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::scientific);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

FeedPoint NoFeedPointPrinted() {
  return {{}, "the engine printed no ANTENNA INPUT PARAMETERS at this frequency"};
}

bool FeedPointBlock::IsTitle(std::string_view line) {
  return line.find("ANTENNA INPUT PARAMETERS") != std::string_view::npos;
}

bool FeedPointBlock::AddLine(std::string_view line) {
  // The line number follows from the title's line and the lines taken so far: with the title on
  // 40, the second header is 42 and the first excitation is 43.
  const int lineNumber = titleLine_ + 1 + headerLines_ + static_cast<int>(excitations_.size());
  const std::string at = "line " + std::to_string(lineNumber);
  if (headerLines_ < kHeaderLines) {
    const std::vector<std::string_view> fields = Fields(line);
    const std::string_view expected = headerLines_ == 0 ? "TAG" : "No:";
    if (fields.empty() || fields[0] != expected) {
      fault_ = at + " is not the block's column header";
      ended_ = true;
      return false;
    }
    ++headerLines_;
    return true;
  }
  // A blank line ends the block; it is a fault only when no excitation came before it.
  if (IsBlank(line)) {
    if (excitations_.empty()) fault_ = at + ": the block lists no excitation";
    ended_ = true;
    return false;
  }
  const std::vector<std::string_view> fields = Fields(line);
  // A wrong field count leaves tag and segment empty, so the loop below never indexes past the
  // fields.
  const auto tag = fields.size() == kColumns ? WholeNumber(fields[0]) : std::nullopt;
  const auto segment = fields.size() == kColumns ? WholeNumber(fields[1]) : std::nullopt;
  bool numbers = tag && segment;
  for (std::size_t k = 2; numbers && k < kColumns; ++k) numbers = EngineNumber(fields[k]).has_value();
  if (!numbers) {
    fault_ = at + " is not an excitation's line (tag, segment, then nine numbers as the engine "
                  "prints them)";
    ended_ = true;
    return false;
  }
  excitations_.push_back({*tag, *segment, *EngineNumber(fields[kResistanceColumn]),
                          *EngineNumber(fields[kReactanceColumn]),
                          std::string(fields[kResistanceColumn]),
                          std::string(fields[kReactanceColumn])});
  return true;
}

FeedPoint FeedPointBlock::Take() const {
  const std::string block = "the ANTENNA INPUT PARAMETERS of line " + std::to_string(titleLine_);
  // A fault is reported before an unfinished block is considered; a block that never ended was cut
  // off by the output's end.
  if (fault_) return {{}, block + " are damaged: " + *fault_};
  if (!ended_) return {{}, block + " are cut short by the output's end"};
  return {excitations_, std::nullopt};
}

std::optional<double> StandingWaveRatio(double resistance, double reactance, double z0) {
  // The negated test makes zero, negative and NaN resistances all give nothing.
  if (!(resistance > 0)) return std::nullopt;
  const std::complex<double> load(resistance, reactance);
  // For 100 ohms, no reactance and a z0 of 50, the reflection is 50/150 = 1/3, so the ratio is
  // (4/3)/(2/3) = 2.
  const double reflection = std::abs((load - z0) / (load + z0));
  return (1 + reflection) / (1 - reflection);
}

}  // namespace orvane

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A step of a sweep: its name with every digit the card gives, and the same frequency as a number.
struct SweepFrequency {
  std::string name;  // "144.001"
  double mhz = 0;
};

// The frequencies of the FR card in force, with all the digits its echo gives, so that the steps
// of a fine sweep, which the engine's headings print alike ("1.4400E+02" for 144.001 and
// 144.002 MHz), are told apart. Each heading is matched to the step after the last one matched
// (the engine runs a sweep in order), else to the same step again (further patterns at the last
// frequency), else to the first step it prints as.
class SweepNames {
 public:
  // A card echo, "DATA CARD No:   2 FR   0     3     0     0  1.44000E+02  1.00000E-03 ...",
  // starts a new sweep; any other line is ignored.
  void ReadCardEcho(std::string_view line);

  // The frequency ("144.001") of a heading that prints `number` ("1.4400E+02"); none when no
  // step of the sweep prints so.
  std::optional<SweepFrequency> NameOfHeading(std::string_view number);

 private:
  struct Step {
    SweepFrequency frequency;
    std::string heading;  // "1.4400E+02"
  };
  std::vector<Step> steps_;
  std::optional<std::size_t> matched_;
};

}  // namespace orvane

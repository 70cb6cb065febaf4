#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The feed point of a model at one frequency, as a NEC-2 engine prints it: after each
// "FREQUENCY : ... MHz" heading, a block
//
//                         --------- ANTENNA INPUT PARAMETERS ---------
//   TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)  ...
//   No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY  ...
//     1    11  1.0000E+00  0.0000E+00  1.0113E-02 -5.2095E-03  7.8146E+01  4.0255E+01  ...
//
// with one line per excitation (tag, segment, then voltage, current, impedance and admittance as
// real and imaginary parts, and the power), ended by a blank line.
namespace orvane {

struct Excitation {
  int tag = 0;
  int segment = 0;
  double resistance = 0;  // ohms, the impedance's real part
  double reactance = 0;   // ohms, its imaginary part
  // The impedance as the engine printed it ("7.8146E+01").
  std::string resistanceText;
  std::string reactanceText;
};

// The excitations of one frequency, or why there are none to trust.
struct FeedPoint {
  std::vector<Excitation> excitations;
  std::optional<std::string> missing;  // with no excitation: why
};

// The feed point when the engine printed none at a frequency.
FeedPoint NoFeedPointPrinted();

// Reads one ANTENNA INPUT PARAMETERS block, fed the lines after its title.
class FeedPointBlock {
 public:
  // Whether a line is the block's title.
  static bool IsTitle(std::string_view line);

  explicit FeedPointBlock(int titleLine) : titleLine_(titleLine) {}

  // The next line; false once the block has ended (a blank line, or a line that belongs to no
  // such block, which ends it damaged).
  bool AddLine(std::string_view line);
  // The block as read; damaged, or cut short when it has not ended, it gives no excitation.
  FeedPoint Take() const;

 private:
  int titleLine_;
  int headerLines_ = 0;
  std::vector<Excitation> excitations_;
  std::optional<std::string> fault_;
  bool ended_ = false;
};

// The standing wave ratio of a load on a line of impedance z0 (ohms, above 0); none when the
// load reflects all (its resistance 0 or below).
std::optional<double> StandingWaveRatio(double resistance, double reactance, double z0);

}  // namespace orvane

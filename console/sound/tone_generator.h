#pragma once

#include <cstdint>
#include <vector>

namespace orvane {

struct StereoFrame {
  std::int16_t left;
  std::int16_t right;
};

// A triangle wave that starts at 0 rising, cut at its last rising zero crossing so that it ends
// on a whole period and stops without a click. At least one frame is made.
std::vector<StereoFrame> MakeTone(double frequency, double seconds, double volume, int sampleRate);

}  // namespace orvane

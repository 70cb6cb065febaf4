/*
 * Builds a triangle wave by stepping a value between -1 and 1 and reflecting it at the ends. It
 * then trims the tail just before the last rising zero crossing.
 */
#include "console/sound/tone_generator.h"

#include <algorithm>

namespace orvane {

std::vector<StereoFrame> MakeTone(double frequency, double seconds, double volume, int sampleRate) {
  const auto count = std::max<std::int64_t>(1, static_cast<std::int64_t>(sampleRate * seconds));
  // A period covers 4 units of amplitude. At 783.99 Hz and 44100 Hz the step is about 0.0711, so a
  // period is about 56 frames.
  const double step = 4.0 * frequency / sampleRate;
  std::vector<StereoFrame> frames;
  frames.reserve(static_cast<std::size_t>(count));
  double v = 0.0;
  double direction = 1.0;
  for (std::int64_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::int16_t>(v * volume * 32767.0);
    frames.push_back({sample, sample});
    v += direction * step;
    if (v >= 1.0) {
      // Reflection keeps the overshoot, so 1.05 becomes 0.95.
      v = 2.0 - v;
      direction = -1.0;
    } else if (v <= -1.0) {
      v = -2.0 - v;
      direction = 1.0;
    }
  }
  // Drop everything from the last rising zero crossing on; before the first frame counts as 1.
  std::size_t cut = frames.size();
  for (std::size_t i = frames.size(); i-- > 0;) {
    const int previous = i == 0 ? 1 : frames[i - 1].left;
    if (frames[i].left > 0 && previous <= 0) {
      cut = i;
      break;
    }
  }
  frames.resize(cut);
  return frames;
}

}  // namespace orvane

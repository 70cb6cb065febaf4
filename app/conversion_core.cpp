/*
 * Small helpers over the lines of an FF Table: fixed column slices, the azimuth as text and as a
 * number, the one-degree step and last-line tests, and detecting and rewriting the decimal mark
 * '.' or ','.
 */
#include "app/conversion_core.h"

#include "support/conversions.h"

namespace orvane {
namespace {

}  // namespace

// A line of 25 characters or fewer gives an empty field; a longer one gives up to ten characters
// from index 25.
Text TotDbField(const Text& line) { return line.size() < 26 ? Text() : line.substr(25, 10); }

Text AzimuthText(const Text& line) { return line.substr(0, 3); }

float AzimuthValue(const Text& azimuthText) {
  return static_cast<float>(TextToNumber(azimuthText));
}

bool IsOneDegreeStep(float firstAzimuth, float secondAzimuth) {
  return static_cast<double>(secondAzimuth) - static_cast<double>(firstAzimuth) == 1.0;
}

bool IsLastDataLine(const Text& line) { return AzimuthText(line) == "360"; }

bool IsDecimalMark(const Text& text) { return text == "." || text == ","; }

// Position 5 is tested after position 8, so when both hold a mark, detectedMark is the one at 5.
// The flags are only ever set, so they build up over several calls.
void DetectMark(std::string_view slot1, MarkDetection& detection) {
  const Text probe8 = CharacterAt(slot1, 8);
  const Text probe5 = CharacterAt(slot1, 5);
  if (IsDecimalMark(probe8)) {
    detection.markAt8 = 1;
    detection.detectedMark = probe8;
  }
  if (IsDecimalMark(probe5)) {
    detection.markAt5 = 1;
    detection.detectedMark = probe5;
  }
}

void ReplaceMarks(ShortText& slot, char wantedMark) {
  for (std::size_t k = 0; k < slot.Length(); ++k) {
    char& c = slot[k];
    if (c == '.' || c == ',') c = wantedMark;
  }
}

}  // namespace orvane

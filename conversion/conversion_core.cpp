#include "conversion/conversion_core.h"

#include "support/conversions.h"

namespace orvane {

// The zero-based start is 25, so a line of 30 characters gives only its last five.
Text TotDbField(const Text& line) { return line.size() < 26 ? Text() : line.substr(25, 10); }

Text AzimuthText(const Text& line) { return line.substr(0, 3); }

float AzimuthValue(const Text& azimuthText) {
  return static_cast<float>(TextToNumber(azimuthText));
}

bool IsOneDegreeStep(float firstAzimuth, float secondAzimuth) {
  // Both floats widen exactly to double, so only a difference of exactly one passes: 0 and 1 pass,
  // while 0 and 2, or 0 and 0.5, do not.
  return static_cast<double>(secondAzimuth) - static_cast<double>(firstAzimuth) == 1.0;
}

bool IsLastDataLine(const Text& line) { return AzimuthText(line) == "360"; }

bool IsDecimalMark(const Text& text) { return text == "." || text == ","; }

void DetectMark(std::string_view slot1, MarkDetection& detection) {
  const Text probe8 = CharacterAt(slot1, 8);
  const Text probe5 = CharacterAt(slot1, 5);
  if (IsDecimalMark(probe8)) {
    detection.markAt8 = 1;
    detection.detectedMark = probe8;
  }
  // Probe 5 is tested last, so its mark overwrites probe 8's; a flag once set is never cleared
  // here.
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

TableOutcome ReadValueTable(TableLineSource& source, ValueTable& values) {
  using Next = TableLineSource::Next;
  // File lines 13 and 14 hold the two data lines whose azimuths the step check compares.
  constexpr std::int32_t kSecondDataLine = kPreambleLines + kHeaderLinesPerBlock + 2;
  Text line;
  std::int32_t linesRead = 0;
  float firstAzimuth = 0.0F;
  for (std::int32_t theta = 180; theta >= 0; --theta) {
    const std::int32_t skipped = kHeaderLinesPerBlock + (theta == 180 ? kPreambleLines : 0);
    for (std::int32_t k = 0; k < skipped + kDataLinesPerBlock; ++k) {
      switch (source.NextLine(line)) {
        case Next::kFailed:
          return TableOutcome::kReadFailed;
        case Next::kEnd:
          // With fewer than 14 lines read there is no pair for the step check.
          return linesRead < kSecondDataLine ? TableOutcome::kEndsBeforeStepCheck
                                             : TableOutcome::kEndsEarly;
        case Next::kLine:
          ++linesRead;
      }
      const std::int32_t azimuth = k - skipped;
      if (azimuth < 0) continue;
      if (linesRead == kSecondDataLine - 1) firstAzimuth = AzimuthValue(AzimuthText(line));
      if (linesRead == kSecondDataLine &&
          !IsOneDegreeStep(firstAzimuth, AzimuthValue(AzimuthText(line)))) {
        return TableOutcome::kNotOneDegree;
      }
      values.Store(ValueTable::SlotOf(azimuth, theta), TotDbField(line));
    }
  }
  return IsLastDataLine(line) ? TableOutcome::kAccepted : TableOutcome::kBadLastLine;
}

}  // namespace orvane

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/value_table.h"
#include "support/text.h"

// The rules of a conversion that do not depend on the dialogue: what the reader takes from a
// table line, how it checks the table, how the decimal mark is found and replaced. The window
// program's driver and the batch converter both use them.
namespace orvane {

// A full-sphere table: 9 preamble lines, then 181 blocks (theta 180 first, theta 0 last) of 3
// header lines and 361 data lines (azimuth 0 to 360).
constexpr int kPreambleLines = 9;
constexpr int kHeaderLinesPerBlock = 3;
constexpr int kDataLinesPerBlock = 361;
constexpr int kTableLines = kPreambleLines + 181 * (kHeaderLinesPerBlock + kDataLinesPerBlock);

// Characters 26 to 35 of a data line, the Tot_dB field: fewer when the line is shorter, none
// when it has fewer than 26 characters. No blank is removed.
Text TotDbField(const Text& line);

// The first three characters of a line, where the azimuth stands.
Text AzimuthText(const Text& line);

// The azimuth as the reader uses it: the number at the start of the azimuth text, narrowed to
// 32 bits (0 when there is none).
float AzimuthValue(const Text& azimuthText);

// The table is in 1-degree steps when the azimuths of its first two data lines differ by
// exactly one.
bool IsOneDegreeStep(float firstAzimuth, float secondAzimuth);

// The last data line read (azimuth 360 of theta 0) must begin with exactly "360".
bool IsLastDataLine(const Text& line);

bool IsDecimalMark(const Text& text);

// What the detection found in slot 1 so far; a later detection keeps earlier findings when its
// probes hold no mark.
struct MarkDetection {
  std::int16_t markAt8 = 0;
  std::int16_t markAt5 = 0;
  Text detectedMark;
};

// Looks at characters 8 and 5 of slot 1; character 5's mark wins when both hold one.
void DetectMark(std::string_view slot1, MarkDetection& detection);

// Replaces every "." or "," in the slot by the wanted mark where it stands: no character is
// added, dropped or moved.
void ReplaceMarks(ShortText& slot, char wantedMark);

// A table's lines in file order, without their line ends.
class TableLineSource {
 public:
  enum class Next { kLine, kEnd, kFailed };

  virtual ~TableLineSource() = default;
  // kLine with the next line in `line`; kEnd after the last line; kFailed when the file could
  // not be read further.
  virtual Next NextLine(Text& line) = 0;
};

// How reading a table ended. Only kAccepted leaves every slot of the ValueTable filled.
enum class TableOutcome {
  kAccepted,
  kEndsBeforeStepCheck,  // fewer than 14 lines: no two data lines to compare
  kNotOneDegree,
  kEndsEarly,    // ends before the last data line
  kBadLastLine,  // the last data line does not begin with "360"
  kReadFailed,
};

// Reads a table in one pass, with the window program's checks in its order: the azimuth step on
// file lines 13 and 14, then every Tot_dB field into the slot of its azimuth and theta, then the
// last data line. Lines after the last data line are not read.
TableOutcome ReadValueTable(TableLineSource& source, ValueTable& values);

// Every line of a result file ends so, the last one included.
inline constexpr std::string_view kResultLineEnd = "\r\n";

}  // namespace orvane

#include "conversion/checked_table.h"

#include "conversion/result_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace orvane {
namespace {

constexpr std::int64_t kStepCheckLine = kPreambleLines + kHeaderLinesPerBlock + 2;  // line 14

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Characters 1 to 3 of the data line of each azimuth: the azimuth right-aligned.
using AzimuthColumn = std::array<char, 3>;
// Built at compile time, one entry for each azimuth 0 to 360: 7 gives "  7", 45 gives " 45", 360
// gives "360".
constexpr std::array<AzimuthColumn, kDataLinesPerBlock> kAzimuthColumns = [] {
  std::array<AzimuthColumn, kDataLinesPerBlock> columns{};
  for (int azimuth = 0; azimuth < kDataLinesPerBlock; ++azimuth) {
    columns[azimuth] = {azimuth >= 100 ? static_cast<char>('0' + azimuth / 100) : ' ',
                        azimuth >= 10 ? static_cast<char>('0' + azimuth / 10 % 10) : ' ',
                        static_cast<char>('0' + azimuth % 10)};
  }
  return columns;
}();

bool BeginsWithAzimuth(std::string_view line, int azimuth) {
  const AzimuthColumn& column = kAzimuthColumns[static_cast<std::size_t>(azimuth)];
  return line.substr(0, 3) == std::string_view(column.data(), column.size());
}

// The number after "=" in "Elevation Angle = -90 deg.", with either decimal mark; nothing when
// the title gives no elevation angle or no number after it.
std::optional<double> TitleElevation(const std::string& lowered) {
  // The caller passes the lowered title, so any letter case matches; the number is taken after the
  // first "=" that follows these words.
  const std::size_t angle = lowered.find("elevation angle");
  if (angle == std::string::npos) return std::nullopt;
  const std::size_t equals = lowered.find('=', angle);
  if (equals == std::string::npos) return std::nullopt;
  std::string number = lowered.substr(equals + 1);
  number.erase(0, number.find_first_not_of(' '));
  if (number.starts_with('+')) number.erase(0, 1);
  std::replace(number.begin(), number.end(), ',', '.');
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::fixed);
  // A space stops from_chars, so " -90 deg." gives -90; an "=" with no number after it gives
  // nothing rather than a refusal.
  if (error != std::errc() || end == number.data()) return std::nullopt;
  return value;
}

TableVerdict Refused(TableVerdict::Kind kind, std::int64_t line, std::string problem) {
  return {kind, line, std::move(problem)};
}

std::string TrimmedAzimuth(const Text& line) {
  std::string text = AzimuthText(line);
  text.erase(0, text.find_first_not_of(' '));
  return text.empty() ? "none" : text;
}

}  // namespace

std::string GroupedNumber(std::int64_t number) {
  std::string digits = std::to_string(number);
  const std::size_t first = digits.starts_with('-') ? 1 : 0;
  // A comma goes in every three digits from the right, but never right after a minus sign: for
  // "-1234", first is 1, so a comma goes in only at 2, giving "-1,234".
  for (std::size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

template <typename Values>
TableVerdict ReadCheckedTable(TableLineSource& source, Values& values) {
  using Kind = TableVerdict::Kind;
  Text line;
  Text firstDataLine;
  std::int64_t lineNumber = 0;
  // Counts each line it reads. On the end it reports how many lines were read, and on a failure it
  // reports the line that could not be read; the caller returns either verdict at once.
  const auto next = [&]() -> std::optional<TableVerdict> {
    switch (source.NextLine(line)) {
      case TableLineSource::Next::kLine:
        ++lineNumber;
        return std::nullopt;
      case TableLineSource::Next::kEnd:
        return Refused(Kind::kWrongFormat, lineNumber,
                       (lineNumber == 0 ? std::string("the table is empty")
                                        : "the table ends at line " + GroupedNumber(lineNumber)) +
                           "; a full table has " + GroupedNumber(kTableLines) + " lines");
      case TableLineSource::Next::kFailed:
        return TableVerdict{Kind::kReadFailed, lineNumber + 1, {}};
    }
    return std::nullopt;
  };

  for (int k = 0; k < kPreambleLines; ++k) {
    if (auto ended = next()) return *ended;
  }
  // Theta 180 comes first, so the first block has elevation 90 - 180 = -90 and the last block,
  // theta 0, has +90.
  for (int theta = 180; theta >= 0; --theta) {
    const int elevation = 90 - theta;
    for (int k = 0; k < kHeaderLinesPerBlock; ++k) {
      if (auto ended = next()) return *ended;
      const std::string title = Lowered(line);
      if (title.find("elevation pattern") != std::string::npos) {
        return Refused(Kind::kElevationSlices, lineNumber,
                       "line " + GroupedNumber(lineNumber) +
                           ": the table is in elevation slices (\"Elevation Pattern\"); export "
                           "it in azimuth slices");
      }
      const std::optional<double> titleElevation = TitleElevation(title);
      // The comparison is exact: "Elevation Angle = -89.5" in the first block is refused, while a
      // title with no angle passes.
      if (titleElevation && *titleElevation != elevation) {
        return Refused(Kind::kWrongFormat, lineNumber,
                       "line " + GroupedNumber(lineNumber) +
                           ": expected the title of the block of elevation " +
                           std::to_string(elevation));
      }
    }
    for (int azimuth = 0; azimuth < kDataLinesPerBlock; ++azimuth) {
      if (auto ended = next()) return *ended;
      // The window program's step check keeps its place and its verdict.
      if (lineNumber == kStepCheckLine - 1) firstDataLine = line;
      if (lineNumber == kStepCheckLine && !IsOneDegreeStep(AzimuthValue(AzimuthText(firstDataLine)),
                                                           AzimuthValue(AzimuthText(line)))) {
        return Refused(Kind::kNotOneDegree, lineNumber,
                       "the FF Table must be of 1 deg. resolution but is not (lines 13 and 14 "
                       "give azimuths " +
                           TrimmedAzimuth(firstDataLine) + " and " + TrimmedAzimuth(line) + ")");
      }
      if (!BeginsWithAzimuth(line, azimuth)) {
        return Refused(Kind::kWrongFormat, lineNumber,
                       "line " + GroupedNumber(lineNumber) +
                           ": expected the data line of azimuth " + std::to_string(azimuth));
      }
      // Reached only after the line's azimuth is proven, so each slot holds the field of the line
      // that names it.
      values.Store(ValueTable::SlotOf(azimuth, theta), TotDbField(line));
    }
  }
  return {};
}

template TableVerdict ReadCheckedTable(TableLineSource&, ValueTable&);
template TableVerdict ReadCheckedTable(TableLineSource&, ResultText&);

}  // namespace orvane

/*
 * Generates far-field tables in EZNEC or 4nec2 layout. Each table has a nine-line preamble, then
 * blocks of a blank line, a heading, a column heading and data lines. The gains come from a
 * modelled antenna or from options.gainDbi. After the table proper is built, TableLines may repeat
 * lines, alter the last line, apply field overrides and cuts, and finally truncate to lineCount.
 * JoinLines, TableBytes and WriteTable turn lines into bytes or a file, and TotField reads the
 * total column back.
 */
#include "tests/harness/ff_table.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace orvane::testing {
namespace {

constexpr double kNullDb = kNoGainDb;
constexpr double kFloorDb = -99.0;  // weaker directions are written as nulls, as EZNEC does

struct Gains {
  double vDb;
  double hDb;
  double totDb;
};

// Zero or negative powers and anything under -99 dB both become the null value, so a written gain
// is either the null or at least -99 dB.
double ToDb(double power) {
  if (power <= 0.0) return kNullDb;
  const double db = 10.0 * std::log10(power);
  return db < kFloorDb ? kNullDb : db;
}

// A horizontal half-wave dipole along azimuth 0 over perfect ground, with a parasitic dipole
// beside it and slightly staggered along its axis: the parasite breaks every mirror symmetry, so
// directions swapped by a misplaced value hardly ever share the same gain.
Gains Pattern(double elevationDeg, double azimuthDeg) {
  constexpr double kPi = std::numbers::pi;
  constexpr double kHeight = 0.55;  // wavelengths
  constexpr double kStaggerX = 0.07;
  constexpr double kSpacingY = 0.2;
  const std::complex<double> kParasite = std::polar(0.75, -2.4);
  // Sets the strongest direction near 8 dBi, a typical figure for such an antenna.
  constexpr double kScale = 0.7;

  const double el = elevationDeg * kPi / 180.0;
  const double az = azimuthDeg * kPi / 180.0;
  const double ux = std::cos(el) * std::cos(az);
  const double uy = std::cos(el) * std::sin(az);
  const double uz = std::sin(el);
  if (uz <= 1e-12) return {kNullDb, kNullDb, kNullDb};  // below the horizon and along the ground

  const double k = 2.0 * kPi;
  // The early return keeps cos(el) below 1, so the magnitude of ux stays below 1 and this
  // denominator is never zero.
  const double element = std::cos(kPi / 2.0 * ux) / (1.0 - ux * ux);
  const std::complex<double> array =
      1.0 + kParasite * std::polar(1.0, k * (kStaggerX * ux + kSpacingY * uy));
  const double ground = 2.0 * std::sin(k * kHeight * uz);  // the image current is reversed
  const double field2 = kScale * std::norm(element * array * ground);
  // At azimuth 0, sin(az) is 0, so hPower is 0 and the H column is written as the null.
  const double vPower = field2 * std::pow(std::sin(el) * std::cos(az), 2);
  const double hPower = field2 * std::pow(std::sin(az), 2);
  return {ToDb(vPower), ToDb(hPower), ToDb(vPower + hPower)};
}

std::string WithMark(std::string text, char mark) {
  std::replace(text.begin(), text.end(), '.', mark);
  return text;
}

std::string Number(double value, int width, int decimals, char mark) {
  char buffer[64];
  // The field is right-aligned to the width and never cut; -3.25 at width 10 with 2 decimals is
  // five blanks then "-3.25". The mark replaces '.' afterwards.
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return WithMark(buffer, mark);
}

std::string DataLine(const TableOptions& options, double elevationDeg, int azimuthIndex) {
  // With two-degree steps, index 180 gives 360.
  const int azimuthDeg = azimuthIndex * options.stepDeg;
  Gains gains;
  if (options.gainDbi) {
    const double total = options.gainDbi(elevationDeg, azimuthDeg);
    // Supplied gains get the same -99 dB floor as ToDb, and all three columns carry the same
    // value.
    const double written = total < kFloorDb ? kNullDb : total;
    gains = {written, written, written};
  } else {
    gains = Pattern(elevationDeg, azimuthDeg);
  }
  char azimuth[16];
  std::snprintf(azimuth, sizeof azimuth, "%3d", azimuthDeg);
  const bool eznec = options.layout == TableLayout::kEznec;
  std::string line = azimuth;
  // In EZNEC layout the azimuth (3) and V (12) and H (10) columns fill 25 characters, so Tot
  // occupies characters 26 to 35, the field TotField reads.
  line += Number(gains.vDb, eznec ? 12 : 9, options.decimals, options.mark);
  line += Number(gains.hDb, 10, options.decimals, options.mark);
  line += Number(gains.totDb, 10, options.decimals, options.mark);
  line.append(static_cast<std::size_t>(options.trailingBlanks), ' ');
  return line;
}

std::vector<std::string> Preamble(const TableOptions& options) {
  const bool eznec = options.layout == TableLayout::kEznec;
  return {
      eznec ? "EZNEC ver. 6.0" : "4nec2 ver. 5.9",
      "",
      "Dipole with parasite, 0.55 wl over ground",
      "12-13-2024     10:42:17",
      "",
      "--------------- FAR FIELD TABLE ---------------",
      "",
      WithMark("Frequency = 14.1 MHz", options.mark),
      "Reference = 0 dBi",
  };
}

}  // namespace

std::vector<std::string> TableLines(const TableOptions& options) {
  const bool eznec = options.layout == TableLayout::kEznec;
  std::vector<std::string> lines = Preamble(options);
  lines.reserve(kTableLineCount);
  for (int block = 1; block <= kBlockCount; ++block) {
    // Block 1 is elevation -90, and each further block adds one degree.
    const int elevationDeg = block - 91;
    lines.emplace_back();
    lines.push_back("Azimuth Pattern Elevation Angle = " + std::to_string(elevationDeg) + " deg.");
    lines.emplace_back(eznec ? " Deg      V dB      H dB      Tot dB      V Pha     H Pha"
                             : " Deg    V dB      H dB     Tot dB");
    for (int azimuthIndex = 0; azimuthIndex < kDataLinesPerBlock; ++azimuthIndex) {
      lines.push_back(DataLine(options, elevationDeg, azimuthIndex));
    }
  }

  // Lines after the table repeat it from its first block on, as a second table appended would.
  const std::size_t wanted = static_cast<std::size_t>(std::max(options.lineCount, 0));
  // Copies cycle over every line after the preamble, so extra 0 repeats the first line of block 1
  // and the list wraps back to it after the table's last line.
  for (std::size_t extra = 0; lines.size() < wanted; ++extra) {
    lines.push_back(lines[kPreambleLines + extra % (kTableLineCount - kPreambleLines)]);
  }

  // The list still holds at least the whole table here, because truncation to lineCount happens
  // only at the end.
  std::string& last = lines[kTableLineCount - 1];
  switch (options.lastLine) {
    case LastLine::kIntact:
      break;
    case LastLine::kShifted:
      last.insert(0, 1, ' ');
      break;
    case LastLine::kTwoCharacters:
      last = last.substr(0, 2);
      break;
  }
  // Overrides and cuts run before truncation, so a line that lineCount later drops can still be
  // named without throwing.
  const auto lineAt = [&lines](int fileLine) -> std::string& {
    if (fileLine < 1 || static_cast<std::size_t>(fileLine) > lines.size()) {
      throw std::out_of_range("no file line " + std::to_string(fileLine) + " to change");
    }
    return lines[static_cast<std::size_t>(fileLine - 1)];
  };
  for (const FieldOverride& field : options.fields) {
    std::string& line = lineAt(field.fileLine);
    // Padding or cutting to 25 characters makes the text start at character 26, in the Tot field.
    line.resize(25, ' ');
    line += field.text;
  }
  for (const LineCut& cut : options.cuts) {
    std::string& line = lineAt(cut.fileLine);
    // A cut only shortens; a length beyond the line leaves it unchanged.
    line.resize(std::min(line.size(), cut.length));
  }
  // A negative lineCount counts as 0, giving an empty table.
  if (wanted < lines.size()) lines.resize(wanted);
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, LineEnd lineEnd) {
  // Any line end other than kCrLf or kLf gives a lone CR.
  const char* end = lineEnd == LineEnd::kCrLf ? "\r\n" : lineEnd == LineEnd::kLf ? "\n" : "\r";
  std::string bytes;
  std::size_t size = 0;
  // Two bytes per line, the longest line end, so the reserve is never short.
  for (const std::string& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += end;
  }
  return bytes;
}

std::string TableBytes(const TableOptions& options) {
  return JoinLines(TableLines(options), options.lineEnd);
}

void WriteTable(const std::filesystem::path& path, const TableOptions& options) {
  const std::string bytes = TableBytes(options);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // A failed open or write leaves the stream failed after close, which turns into this exception.
  if (!out) throw std::runtime_error("cannot write the table " + path.string());
}

std::string TotField(const std::string& line) {
  // A line of 26 to 34 characters gives the shorter tail.
  return line.size() < 26 ? "" : line.substr(25, 10);
}

}  // namespace orvane::testing

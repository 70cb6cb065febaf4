#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// Far-field tables as EZNEC and 4nec2 export them for a full sphere: 9 preamble lines, then 181
// blocks (elevation -90 first, +90 last) of 3 header lines and 361 data lines (azimuth 0 to 360).
inline constexpr int kPreambleLines = 9;
inline constexpr int kBlockCount = 181;
inline constexpr int kBlockHeaderLines = 3;
inline constexpr int kDataLinesPerBlock = 361;
inline constexpr int kBlockLines = kBlockHeaderLines + kDataLinesPerBlock;
inline constexpr int kTableLineCount = kPreambleLines + kBlockCount * kBlockLines;  // 65,893

// Data line columns: EZNEC puts azimuth, V dB, H dB and Tot dB in characters 1-3, 4-15, 16-25
// and 26-35; 4nec2 in 1-3, 4-12, 13-22 and 23-32, so its line ends at character 32.
enum class TableLayout { kEznec, kFournec2 };

enum class LineEnd { kCrLf, kLf, kCr };

// What to do to file line 65,893, the data line of azimuth 360 in the last block.
enum class LastLine {
  kIntact,
  kShifted,        // one blank in front: it begins with " 36"
  kTwoCharacters,  // just "36"
};

// Cuts one file line to at most `length` characters.
struct LineCut {
  int fileLine = 0;  // counted from 1
  std::size_t length = 0;
};

// Puts `text` in place of characters 26 onwards of one file line.
struct FieldOverride {
  int fileLine = 0;  // counted from 1
  std::string text;
};

struct TableOptions {
  TableLayout layout = TableLayout::kEznec;
  char mark = '.';  // decimal mark of every number, '.' or ','
  int stepDeg = 1;  // 2: same 181 x 364 structure, azimuth numbers 0, 2, 4 ... in characters 1-3
  LineEnd lineEnd = LineEnd::kCrLf;
  int decimals = 2;
  int trailingBlanks = 0;           // blanks after the Tot dB column (inside the field for 4nec2)
  int lineCount = kTableLineCount;  // fewer: the first lineCount lines; more: extra lines follow
  LastLine lastLine = LastLine::kIntact;
  std::vector<LineCut> cuts{};
  std::vector<FieldOverride> fields{};  // applied before the cuts
  // When set, the pattern instead of the built-in one: the total gain in dBi towards an elevation
  // and an azimuth in degrees, in every gain column; kNoGainDb (or below -99 dBi) writes -999.99.
  std::function<double(double elevationDeg, double azimuthDeg)> gainDbi{};
};

inline constexpr double kNoGainDb = -999.99;

// The table's lines without their line ends.
std::vector<std::string> TableLines(const TableOptions& options);

// The table's bytes: every line, the last one included, followed by the chosen line end.
std::string TableBytes(const TableOptions& options);
std::string JoinLines(const std::vector<std::string>& lines, LineEnd lineEnd);

// Writes TableBytes(options) to `path`; throws std::runtime_error when the file cannot be written.
void WriteTable(const std::filesystem::path& path, const TableOptions& options);

// File line (from 1) of the data line of `azimuthIndex` (0 to 360, the n-th data line of its
// block) for `theta` (0 = elevation +90, 180 = elevation -90).
constexpr int DataFileLine(int theta, int azimuthIndex) {
  const int block = kBlockCount - theta;  // block 1 is theta 180
  return kPreambleLines + (block - 1) * kBlockLines + kBlockHeaderLines + azimuthIndex + 1;
}

// The characters the program stores for a data line: 26 to 35, fewer when the line is shorter.
std::string TotField(const std::string& line);

}  // namespace orvane::testing

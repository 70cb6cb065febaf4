#pragma once

#include <cstdint>
#include <string>

#include "conversion/conversion_core.h"
#include "conversion/value_table.h"

// The batch converter's reader: the window program's checks and more. Every data line must carry
// its own azimuth, and no block title may name another kind of slice or another elevation, so a
// table with a line missing or added, or one exported in elevation slices, is refused instead of
// giving values in the wrong slots.
namespace orvane {

struct TableVerdict {
  enum class Kind {
    kAccepted,
    kNotOneDegree,     // the window program's step check on file lines 13 and 14
    kWrongFormat,      // what is wrong is in `problem`
    kElevationSlices,  // a block title names an elevation pattern
    kReadFailed,       // the source failed; it knows why
  };
  Kind kind = Kind::kAccepted;
  std::int64_t line = 0;  // the file line at fault, from 1
  std::string problem;    // kNotOneDegree, kWrongFormat and kElevationSlices: the message
};

// Reads a table in one pass into values. Data lines must begin with their azimuth (0 to 360)
// right-aligned in characters 1 to 3. A title of a block (any of its 3 header lines) that names an
// "Elevation Pattern" refuses the table; one that gives an "Elevation Angle = N" must give the
// block's own elevation (-90 in the first block, +90 in the last). Lines after the last data line
// are not read.
// Values is a ValueTable or a ResultText (the result built in place).
template <typename Values>
TableVerdict ReadCheckedTable(TableLineSource& source, Values& values);
class ResultText;
extern template TableVerdict ReadCheckedTable(TableLineSource&, ValueTable&);
extern template TableVerdict ReadCheckedTable(TableLineSource&, ResultText&);

// 65893 -> "65,893", as messages write line numbers.
std::string GroupedNumber(std::int64_t number);

}  // namespace orvane

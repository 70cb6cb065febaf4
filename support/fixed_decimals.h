#pragma once

#include <string>

namespace orvane {

// A finite number with a fixed count of decimals, rounded to nearest as printf's "%.*f" rounds,
// whole however large. A value that rounds to zero is "0.00", never "-0.00": a computed figure
// that is nothing has no sign.
std::string FixedDecimals(double value, int decimals);

}  // namespace orvane

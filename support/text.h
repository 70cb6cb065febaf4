#pragma once

#include <string>

namespace orvane {

// A sequence of 8-bit characters with an explicit length; any byte, zero included, may appear.
// Positions in the program's own rules count from 1.
using Text = std::string;

}  // namespace orvane

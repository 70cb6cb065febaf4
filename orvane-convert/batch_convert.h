#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "orvane-convert/batch_status.h"

namespace orvane {

// The whole of orvane-convert, the window program's conversion without the window: args are the
// command-line arguments after the program name. Help and version go to out; every failure goes
// to err, a line per failure beginning with the program's and the table's names. Returns the exit
// status. Touches no global state of the window program (error state, file service).
int RunBatchConvert(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace orvane

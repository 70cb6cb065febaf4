#pragma once

#include <string>
#include <string_view>

namespace orvane {

// A file name as messages and --summary lines show it: as it is, unless it holds a control
// character (a newline or a tab would break a one-line, tab-separated line), then quoted as a
// shell's $'...' with C escapes, as coreutils' ls and rm show such names: $'new\nline.txt'.
std::string QuotedName(std::string_view name);

}  // namespace orvane

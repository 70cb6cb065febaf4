#pragma once

#include <string>
#include <string_view>

namespace orvane {

// A file name as messages and --summary lines show it: as it is, unless it holds a control
// character (a newline or a tab would break a one-line, tab-separated line), then quoted as a
// shell's $'...' with C escapes, as coreutils' ls and rm show such names: $'new\nline.txt'.
std::string QuotedName(std::string_view name);

// A name as the report's page and the pictures show it: QuotedName's form, then each byte that is
// no part of a UTF-8 sequence as the four characters \xNN, and each character that HTML and XML
// hold as an error (a C1 control character, a noncharacter such as U+FDD0 or U+FFFE) as \uXXXX.
// The text is UTF-8 any page or picture can hold; markup is still the writer's to escape.
std::string ShownName(std::string_view name);

}  // namespace orvane

#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Text as an HTML page shows it, never interpreted: & < > " ' as references; a byte that is not
// part of a whole UTF-8 sequence as the four characters \xNN; a control character other than a
// tab as \NNN in octal, so that a name's line feed shows; a noncharacter as \uXXXX. Safe in
// element text and in quoted attribute values alike.
std::string HtmlEscaped(std::string_view text);

// A path as a relative URL: each byte outside the unreserved set and "/" percent-encoded.
std::string UrlPath(std::string_view path);

}  // namespace orvane

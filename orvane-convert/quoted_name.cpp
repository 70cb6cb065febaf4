/*
 * Builds the names shown to readers in two layers. QuotedName returns a name with no control byte
 * unchanged, and otherwise wraps it in $'...' with backslash escapes. ShownName walks QuotedName's
 * output as UTF-8 and turns stray bytes, and characters that markup rejects, into visible escapes.
 */
#include "orvane-convert/quoted_name.h"

#include <algorithm>
#include <cstdio>

#include "support/utf8.h"

namespace orvane {
namespace {

bool IsControl(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 || code == 0x7f;
}

bool IsNoncharacter(char32_t character) {
  // The mask test catches the last two code points of every plane: U+FFFE, U+FFFF, U+1FFFE,
  // U+1FFFF and so on.
  return (character >= 0xFDD0 && character <= 0xFDEF) || (character & 0xFFFE) == 0xFFFE;
}

}  // namespace

std::string QuotedName(std::string_view name) {
  if (std::none_of(name.begin(), name.end(), IsControl)) return std::string(name);
  std::string quoted = "$'";
  for (const char byte : name) {
    switch (byte) {
      case '\a':
        quoted += "\\a";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\v':
        quoted += "\\v";
        break;
      case '\f':
        quoted += "\\f";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\'':
        quoted += "\\'";
        break;
      default:
        // A control byte with no named escape, such as 0x1B, becomes a backslash and three octal
        // digits (\033). The five-byte buffer holds those four characters and the terminator.
        if (IsControl(byte)) {
          char octal[5];
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(byte));
          quoted += octal;
        } else {
          quoted += byte;
        }
    }
  }
  return quoted + "'";
}

std::string ShownName(std::string_view name) {
  const std::string quoted = QuotedName(name);
  std::string shown;
  shown.reserve(quoted.size());
  for (std::size_t at = 0; at < quoted.size();) {
    const std::size_t start = at;
    const char32_t character = NextUtf8(quoted, at);
    char escape[16];
    // A value of 0x80 or more that was read from a single byte cannot be a valid sequence, so it
    // is written as \x with two hex digits.
    if (at == start + 1 && character >= 0x80) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(character));
      shown += escape;
    } else if ((character >= 0x80 && character < 0xA0) || IsNoncharacter(character)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(character));
      shown += escape;
    } else {
      shown.append(quoted, start, at - start);
    }
  }
  return shown;
}

}  // namespace orvane

/*
 * Turns arbitrary bytes into text an HTML page shows literally, and a path into a relative URL.
 * HtmlEscaped walks the text one UTF-8 sequence at a time and writes each as a character
 * reference, a visible backslash escape or its own bytes; UrlPath works byte by byte.
 */
#include "orvane-convert/html_text.h"

#include <cstdio>

#include "support/utf8.h"

namespace orvane {

std::string HtmlEscaped(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t character = NextUtf8(text, at);
    const auto byte = static_cast<unsigned char>(text[start]);
    char escape[12];
    // NextUtf8 moved past only one byte, and that byte is 0x80 or above, so it begins no whole
    // sequence: a lone 0xE9 becomes the four characters \xE9.
    if (at == start + 1 && byte >= 0x80) {
      // A byte standing for itself: not UTF-8.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      html += escape;
      continue;
    }
    switch (character) {
      case '&':
        html += "&amp;";
        continue;
      case '<':
        html += "&lt;";
        continue;
      case '>':
        html += "&gt;";
        continue;
      case '"':
        html += "&quot;";
        continue;
      case '\'':
        html += "&#39;";
        continue;
      default:
        break;
    }
    // C0 controls other than tab, DEL and the C1 range show in octal: a line feed (10) becomes
    // \012.
    if ((character < 0x20 && character != '\t') || character == 0x7f ||
        (character >= 0x80 && character < 0xa0)) {
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(character) & 0777);
      html += escape;
      continue;
    }
    if ((character >= 0xFDD0 && character <= 0xFDEF) || (character & 0xFFFE) == 0xFFFE) {
      // A noncharacter, which HTML holds as a parse error.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(character) & 0xFFFFF);
      html += escape;
      continue;
    }
    // Anything else is copied as its original bytes, so a valid multi-byte sequence passes through
    // unchanged.
    html.append(text.substr(start, at - start));
  }
  return html;
}

std::string UrlPath(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string url;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    // A space (0x20) is not plain and becomes %20: high nibble, then low nibble.
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kDigits[byte >> 4];
      url += kDigits[byte & 0xf];
    }
  }
  return url;
}

}  // namespace orvane

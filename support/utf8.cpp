/*
 * Encodes code points as UTF-8 and walks UTF-8 text with NextUtf8; the length, last-start and
 * prefix helpers all step with it, so they agree on where characters begin.
 */
#include "support/utf8.h"

namespace orvane {
namespace {

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void AppendUtf8(Text& text, char32_t character) {
  const auto byte = [&text](char32_t value) { text.push_back(static_cast<char>(value)); };
  // The code point's range sets the sequence length; U+00E9 takes two bytes, 0xC0|3 = 0xC3 and
  // 0x80|0x29 = 0xA9.
  if (character < 0x80) {
    byte(character);
  } else if (character < 0x800) {
    byte(0xC0 | (character >> 6));
    byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    byte(0xE0 | (character >> 12));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  } else {
    byte(0xF0 | (character >> 18));
    byte(0x80 | ((character >> 12) & 0x3F));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  }
}

char32_t NextUtf8(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  // Leads 0xC0, 0xC1 and those above 0xF4 get no length, so they stand for themselves.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  }
  if (length != 0 && position + length <= text.size()) {
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[position + i]);
      if (!Continuation(next)) {
        length = 0;
        break;
      }
      value = (value << 6) | (next & 0x3F);
    }
    // The value must need this many bytes, stay within U+10FFFF and not be a surrogate; E0 80 80
    // decodes to 0 and is refused.
    if (length != 0 && value >= smallest && value <= 0x10FFFF &&
        (value < 0xD800 || value > 0xDFFF)) {
      position += length;
      return value;
    }
  }
  // A refused or cut-off sequence moves on by one byte and returns its lead byte as the value.
  ++position;
  return lead;
}

std::size_t LastUtf8Start(std::string_view text) {
  std::size_t position = 0;
  std::size_t last = 0;
  while (position < text.size()) {
    // Walks forward so the start matches NextUtf8's own splitting; an empty text gives 0.
    last = position;
    NextUtf8(text, position);
  }
  return last;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t position = 0; position < text.size(); ++count) NextUtf8(text, position);
  return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = 0;
  // end keeps the last character start at or before bytes; "aé" (3 bytes) cut to 2 gives "a",
  // since é runs from 1 to 3.
  for (std::size_t next = 0; next <= bytes; NextUtf8(text, next)) end = next;
  return text.substr(0, end);
}

}  // namespace orvane

#include "console/screen/line_editor.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

#include "console/input/keyboard.h"
#include "console/screen/code_page_437.h"
#include "console/screen/text_screen.h"
#include "support/clock.h"
#include "support/error_state.h"
#include "support/out_of_memory.h"
#include "support/run_flags.h"
#include "support/utf8.h"

namespace orvane {
namespace {

constexpr std::size_t kMaxEditLength = 255;
constexpr std::int64_t kPollMs = 10;
constexpr std::size_t kTabWidth = 8;

constexpr char32_t kBell = 7;
constexpr char32_t kBackspace = 8;
constexpr char32_t kTab = 9;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kEnter = 13;

// Called with the edit line after every keystroke: stores the value and returns true when the
// line passes the target's check.
using CheckAndStore = std::function<bool(const Text& line)>;

// The line's one field with its quotes dropped, or nothing when the line does not pass: a
// character after a closing quote, or a comma outside quotes (a second field).
std::optional<Text> SingleField(std::string_view line) {
  Text field;
  bool started = false;
  bool inQuotes = false;
  bool closed = false;
  for (char c : line) {
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
        closed = true;
      } else {
        field.push_back(c);
      }
      continue;
    }
    if (closed || c == ',') return std::nullopt;
    if (c == '"' && !started) {
      inQuotes = true;
    } else {
      field.push_back(c);
    }
    started = true;
  }
  return field;
}

std::optional<std::int16_t> DecimalValue(std::string_view field) {
  const bool negative = field.front() == '-';
  if (negative) field.remove_prefix(1);
  if (field.empty()) return 0;  // "-" alone
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  if (field.front() == '0' && field.size() > 1) return std::nullopt;
  const std::int32_t limit = negative ? 32768 : 32767;
  std::int32_t sum = 0;
  std::int32_t place = 1;
  for (auto it = field.rbegin(); it != field.rend(); ++it) {
    sum += (*it - '0') * place;
    if (sum > limit) return std::nullopt;
    // Past the limit one more non-zero digit fails anyway; capping keeps long lines in range.
    place = std::min(place * 10, limit + 1);
  }
  return static_cast<std::int16_t>(negative ? -sum : sum);
}

// "&", "&H..." and "&O...", with the digits stored as a 16-bit pattern.
std::optional<std::int16_t> RadixValue(std::string_view field) {
  if (field.size() == 1) return 0;
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(field[1])));
  int base = 0;
  std::size_t maxDigits = 0;
  if (kind == 'H') {
    base = 16;
    maxDigits = 4;
  } else if (kind == 'O') {
    base = 8;
    maxDigits = 6;
  } else {
    return std::nullopt;
  }
  const std::string_view digits = field.substr(2);
  if (digits.size() > maxDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int lower = std::tolower(static_cast<unsigned char>(c));
    int digit = 0;
    if (lower >= '0' && lower <= '9') {
      digit = lower - '0';
    } else if (lower >= 'a' && lower <= 'f') {
      digit = lower - 'a' + 10;
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::optional<std::int16_t> IntegerValue(std::string_view field) {
  if (field.empty()) return 0;
  if (field.front() == '&') return RadixValue(field);
  return DecimalValue(field);
}

// The next character key (its UTF-8 text); nothing when the run is being stopped. Extended keys
// (a zero byte and the scan code) are skipped.
std::optional<Text> WaitForKey() {
  for (;;) {
    TheClock().SleepMs(kPollMs);
    Text key = PollKey();
    if (StopRequested()) return std::nullopt;
    if (!key.empty() && key.front() != '\0') return key;
  }
}

char32_t CharacterOf(std::string_view key) {
  std::size_t position = 0;
  return NextUtf8(key, position);
}

void RemoveLastCharacter(Text& text) { text.erase(LastUtf8Start(text)); }

// The line holds what was typed, in UTF-8; the screen shows each character's code page 437 glyph.
void PutCharacter(TextScreen& screen, char32_t character) {
  screen.PutText(Text(1, static_cast<char>(GlyphByte(character))), false);
}

void Edit(const CheckAndStore& checkAndStore) {
  TextScreen& screen = TheTextScreen();
  screen.PutText("? ", false);
  // Taken once: Backspace and refused keys restore the screen as it was before the edit, rows
  // that a long line scrolled away included. A plain value copy cannot fail, so the edit has no
  // out-of-memory case for its copies.
  const ScreenCopy screenCopy = screen.Copy();
  const bool savedCursorVisible = screen.CursorVisible();
  screen.SetCursorVisible(true);

  Text editText;
  Text acceptedText;
  std::size_t pendingSpaces = 0;
  const auto redraw = [&] {
    screen.Restore(screenCopy);
    for (std::size_t position = 0; position < editText.size();) {
      PutCharacter(screen, NextUtf8(editText, position));
    }
  };

  for (;;) {
    while (!checkAndStore(editText)) {
      RemoveLastCharacter(editText);  // the empty line always passes
      redraw();
    }
    acceptedText = editText;

    Text key = " ";
    if (pendingSpaces > 0) {
      --pendingSpaces;
    } else if (std::optional<Text> polled = WaitForKey()) {
      key = std::move(*polled);
    } else {
      return;
    }

    const char32_t character = CharacterOf(key);
    switch (character) {
      case kBell:
        PutCharacter(screen, character);
        break;
      case kTab:
        pendingSpaces = kTabWidth - Utf8Length(acceptedText) % kTabWidth;
        break;
      case kLineFeed:
      case 11:
      case 12:
      case 28:
      case 29:
      case 30:
      case 31:
        break;
      case kEnter:
        screen.NewLine();
        screen.SetCursorVisible(savedCursorVisible);
        return;
      case kBackspace:
        if (!editText.empty()) {
          RemoveLastCharacter(editText);
          redraw();
        }
        break;
      default:
        if (Utf8Length(acceptedText) < kMaxEditLength) {
          editText = acceptedText + key;
          PutCharacter(screen, character);
        }
        break;
    }
  }
}

}  // namespace

std::optional<Text> CheckTextField(std::string_view editText) {
  return SingleField(editText);
}

std::optional<std::int16_t> CheckIntegerField(std::string_view editText) {
  const std::optional<Text> field = SingleField(editText);
  if (!field) return std::nullopt;
  return IntegerValue(*field);
}

void PromptInput(Text& target) {
  if (ErrorPending()) return;
  target.clear();
  Allocating(MemoryStore::kLineEditor, [&target] {
    Edit([&target](const Text& line) {
      std::optional<Text> field = CheckTextField(line);
      if (!field) return false;
      target = std::move(*field);
      return true;
    });
  });
}

void PromptInput(std::int16_t& target) {
  if (ErrorPending()) return;
  target = 0;
  Allocating(MemoryStore::kLineEditor, [&target] {
    Edit([&target](const Text& line) {
      const std::optional<std::int16_t> value = CheckIntegerField(line);
      if (!value) return false;
      target = *value;
      return true;
    });
  });
}

}  // namespace orvane

/*
 * Translates a KeyCode and a modifier state into the character and scan-code pair of a BIOS
 * keyboard read. kKeyTable holds one row per key code, sorted so that FindKeyRow can binary-search
 * it. Each row has four codes, one per KeyState. PairFromCode turns a stored code into the pair.
 * Codes in the Unicode range above kUnicodeKeyBase pass through with scan code 0, as do characters
 * below 256 that have no row; any other code up to 0xFFFF gives character 0 with its high byte as
 * the scan code.
 */
#include "console/input/key_table.h"

#include <algorithm>
#include <array>

namespace orvane {
namespace {

// Puts a scan code in the high byte with a zero low byte, e.g. Ext(59) = 15104. PairFromCode reads
// such a value as an extended key: character 0 with that scan code.
constexpr std::uint16_t Ext(int scanCode) { return static_cast<std::uint16_t>(scanCode * 256); }

// The IBM PC BIOS keyboard service (INT 16h) codes for the US layout, sorted by key. A character
// arrives already in the case and symbol that Shift gave it, so its row repeats the character in
// the Shift column and uses the scan code of the key that carries it.
constexpr std::array kKeyTable = std::to_array<KeyRow>({
    {8, 14, {8, 8, 127, Ext(14)}},  // Backspace
    {9, 15, {9, Ext(15), Ext(148), 0}},  // Tab
    {13, 28, {13, 13, 10, 0}},  // Enter
    {27, 1, {27, 27, 27, 0}},  // Escape
    {32, 57, {32, 32, 32, 0}},  // Space
    {'!', 2, {'!', '!', 0, Ext(120)}},
    {'"', 40, {'"', '"', 0, Ext(40)}},
    {'#', 4, {'#', '#', 0, Ext(122)}},
    {'$', 5, {'$', '$', 0, Ext(123)}},
    {'%', 6, {'%', '%', 0, Ext(124)}},
    {'&', 8, {'&', '&', 0, Ext(126)}},
    {'\'', 40, {'\'', '\'', 0, Ext(40)}},
    {'(', 10, {'(', '(', 0, Ext(128)}},
    {')', 11, {')', ')', 0, Ext(129)}},
    {'*', 9, {'*', '*', 0, Ext(127)}},
    {'+', 13, {'+', '+', 0, Ext(131)}},
    {',', 51, {',', ',', 0, Ext(51)}},
    {'-', 12, {'-', '-', 31, Ext(130)}},
    {'.', 52, {'.', '.', 0, Ext(52)}},
    {'/', 53, {'/', '/', 0, Ext(53)}},
    {'0', 11, {'0', '0', 0, Ext(129)}},
    {'1', 2, {'1', '1', 0, Ext(120)}},
    {'2', 3, {'2', '2', Ext(3), Ext(121)}},
    {'3', 4, {'3', '3', 0, Ext(122)}},
    {'4', 5, {'4', '4', 0, Ext(123)}},
    {'5', 6, {'5', '5', 0, Ext(124)}},
    {'6', 7, {'6', '6', 30, Ext(125)}},
    {'7', 8, {'7', '7', 0, Ext(126)}},
    {'8', 9, {'8', '8', 0, Ext(127)}},
    {'9', 10, {'9', '9', 0, Ext(128)}},
    {':', 39, {':', ':', 0, Ext(39)}},
    {';', 39, {';', ';', 0, Ext(39)}},
    {'<', 51, {'<', '<', 0, Ext(51)}},
    {'=', 13, {'=', '=', 0, Ext(131)}},
    {'>', 52, {'>', '>', 0, Ext(52)}},
    {'?', 53, {'?', '?', 0, Ext(53)}},
    {'@', 3, {'@', '@', Ext(3), Ext(121)}},
    {'A', 30, {'A', 'A', 1, Ext(30)}},
    {'B', 48, {'B', 'B', 2, Ext(48)}},
    {'C', 46, {'C', 'C', 3, Ext(46)}},
    {'D', 32, {'D', 'D', 4, Ext(32)}},
    {'E', 18, {'E', 'E', 5, Ext(18)}},
    {'F', 33, {'F', 'F', 6, Ext(33)}},
    {'G', 34, {'G', 'G', 7, Ext(34)}},
    {'H', 35, {'H', 'H', 8, Ext(35)}},
    {'I', 23, {'I', 'I', 9, Ext(23)}},
    {'J', 36, {'J', 'J', 10, Ext(36)}},
    {'K', 37, {'K', 'K', 11, Ext(37)}},
    {'L', 38, {'L', 'L', 12, Ext(38)}},
    {'M', 50, {'M', 'M', 13, Ext(50)}},
    {'N', 49, {'N', 'N', 14, Ext(49)}},
    {'O', 24, {'O', 'O', 15, Ext(24)}},
    {'P', 25, {'P', 'P', 16, Ext(25)}},
    {'Q', 16, {'Q', 'Q', 17, Ext(16)}},
    {'R', 19, {'R', 'R', 18, Ext(19)}},
    {'S', 31, {'S', 'S', 19, Ext(31)}},
    {'T', 20, {'T', 'T', 20, Ext(20)}},
    {'U', 22, {'U', 'U', 21, Ext(22)}},
    {'V', 47, {'V', 'V', 22, Ext(47)}},
    {'W', 17, {'W', 'W', 23, Ext(17)}},
    {'X', 45, {'X', 'X', 24, Ext(45)}},
    {'Y', 21, {'Y', 'Y', 25, Ext(21)}},
    {'Z', 44, {'Z', 'Z', 26, Ext(44)}},
    {'[', 26, {'[', '[', 27, Ext(26)}},
    {'\\', 43, {'\\', '\\', 28, Ext(43)}},
    {']', 27, {']', ']', 29, Ext(27)}},
    {'^', 7, {'^', '^', 30, Ext(125)}},
    {'_', 12, {'_', '_', 31, Ext(130)}},
    {'`', 41, {'`', '`', 0, Ext(41)}},
    {'a', 30, {'a', 'a', 1, Ext(30)}},
    {'b', 48, {'b', 'b', 2, Ext(48)}},
    {'c', 46, {'c', 'c', 3, Ext(46)}},
    {'d', 32, {'d', 'd', 4, Ext(32)}},
    {'e', 18, {'e', 'e', 5, Ext(18)}},
    {'f', 33, {'f', 'f', 6, Ext(33)}},
    {'g', 34, {'g', 'g', 7, Ext(34)}},
    {'h', 35, {'h', 'h', 8, Ext(35)}},
    {'i', 23, {'i', 'i', 9, Ext(23)}},
    {'j', 36, {'j', 'j', 10, Ext(36)}},
    {'k', 37, {'k', 'k', 11, Ext(37)}},
    {'l', 38, {'l', 'l', 12, Ext(38)}},
    {'m', 50, {'m', 'm', 13, Ext(50)}},
    {'n', 49, {'n', 'n', 14, Ext(49)}},
    {'o', 24, {'o', 'o', 15, Ext(24)}},
    {'p', 25, {'p', 'p', 16, Ext(25)}},
    {'q', 16, {'q', 'q', 17, Ext(16)}},
    {'r', 19, {'r', 'r', 18, Ext(19)}},
    {'s', 31, {'s', 's', 19, Ext(31)}},
    {'t', 20, {'t', 't', 20, Ext(20)}},
    {'u', 22, {'u', 'u', 21, Ext(22)}},
    {'v', 47, {'v', 'v', 22, Ext(47)}},
    {'w', 17, {'w', 'w', 23, Ext(17)}},
    {'x', 45, {'x', 'x', 24, Ext(45)}},
    {'y', 21, {'y', 'y', 25, Ext(21)}},
    {'z', 44, {'z', 'z', 26, Ext(44)}},
    {'{', 26, {'{', '{', 27, Ext(26)}},
    {'|', 43, {'|', '|', 28, Ext(43)}},
    {'}', 27, {'}', '}', 29, Ext(27)}},
    {'~', 41, {'~', '~', 0, Ext(41)}},
    {Ext(59), 59, {Ext(59), Ext(84), Ext(94), Ext(104)}},  // F1
    {Ext(60), 60, {Ext(60), Ext(85), Ext(95), Ext(105)}},  // F2
    {Ext(61), 61, {Ext(61), Ext(86), Ext(96), Ext(106)}},  // F3
    {Ext(62), 62, {Ext(62), Ext(87), Ext(97), Ext(107)}},  // F4
    {Ext(63), 63, {Ext(63), Ext(88), Ext(98), Ext(108)}},  // F5
    {Ext(64), 64, {Ext(64), Ext(89), Ext(99), Ext(109)}},  // F6
    {Ext(65), 65, {Ext(65), Ext(90), Ext(100), Ext(110)}},  // F7
    {Ext(66), 66, {Ext(66), Ext(91), Ext(101), Ext(111)}},  // F8
    {Ext(67), 67, {Ext(67), Ext(92), Ext(102), Ext(112)}},  // F9
    {Ext(68), 68, {Ext(68), Ext(93), Ext(103), Ext(113)}},  // F10
    {Ext(71), 71, {Ext(71), Ext(71), Ext(119), Ext(151)}},  // Home
    {Ext(72), 72, {Ext(72), Ext(72), Ext(141), Ext(152)}},  // Up
    {Ext(73), 73, {Ext(73), Ext(73), Ext(132), Ext(153)}},  // Page Up
    {Ext(75), 75, {Ext(75), Ext(75), Ext(115), Ext(155)}},  // Left
    {Ext(77), 77, {Ext(77), Ext(77), Ext(116), Ext(157)}},  // Right
    {Ext(79), 79, {Ext(79), Ext(79), Ext(117), Ext(159)}},  // End
    {Ext(80), 80, {Ext(80), Ext(80), Ext(145), Ext(160)}},  // Down
    {Ext(81), 81, {Ext(81), Ext(81), Ext(118), Ext(161)}},  // Page Down
    {Ext(82), 82, {Ext(82), Ext(82), Ext(146), Ext(162)}},  // Insert
    {Ext(83), 83, {Ext(83), Ext(83), Ext(147), Ext(163)}},  // Delete
    {Ext(133), 133, {Ext(133), Ext(135), Ext(137), Ext(139)}},  // F11
    {Ext(134), 134, {Ext(134), Ext(136), Ext(138), Ext(140)}},  // F12
});

// Checked at compile time: a row added out of order, or a duplicate key, fails the build instead
// of making lower_bound miss rows.
static_assert(std::ranges::is_sorted(kKeyTable, {}, &KeyRow::key) &&
                  std::ranges::adjacent_find(kKeyTable, {}, &KeyRow::key) == kKeyTable.end(),
              "the table is searched by binary search on unique keys");

std::optional<KeyPair> PairFromCode(std::uint16_t code, std::uint8_t scan) {
  // A 0 in a row means the key gives nothing in that state, as in Tab's fourth code.
  if (code == 0) return std::nullopt;
  // An extended code carries its own scan code, which takes the place of the row's: Backspace's
  // Ext(14) gives {0, 14}.
  if (code >= 256) return KeyPair{0, static_cast<std::uint8_t>(code >> 8)};
  // A code below 256 is paired with the row's scan code: 'a' gives {'a', 30}, and the same row's
  // code 1 gives {1, 30}.
  return KeyPair{static_cast<std::uint8_t>(code), scan};
}

}  // namespace

const KeyRow* FindKeyRow(KeyCode key) {
  // lower_bound finds the first row whose key is not less than the one sought; a key with no row
  // gives nullptr.
  const auto* row = std::ranges::lower_bound(kKeyTable, key, {}, &KeyRow::key);
  return row != kKeyTable.end() && row->key == key ? row : nullptr;
}

std::optional<KeyPair> TranslateKey(KeyCode code, KeyState state) {
  // Character 0 has no key: queued, it would read as a one-character text of code 0, which the
  // screen shows as a blank but which ends a file name.
  if (code > kUnicodeKeyBase && code <= kUnicodeKeyBase + 0x10FFFF) {
    // The bound is strict, so the base itself, character 0, is excluded. 0x10FFFF is the highest
    // Unicode code point.
    return KeyPair{static_cast<char32_t>(code - kUnicodeKeyBase), 0};
  }
  // Every table key and every Ext code fits in 16 bits, so codes outside 1 to 0xFFFF that are not
  // in the Unicode range cannot match and give nothing.
  if (code <= 0 || code > 0xFFFF) return std::nullopt;
  if (const KeyRow* row = FindKeyRow(code)) {
    // The state's integer value picks one of the row's four codes.
    return PairFromCode(row->codes[static_cast<int>(state)], row->scan);
  }
  // A character below 256 with no row, such as 233, passes as {233, 0}.
  if (code < 256) return KeyPair{static_cast<char32_t>(code), 0};
  // Any other code up to 0xFFFF without a row is treated as extended: Ext(84) gives {0, 84}.
  return KeyPair{0, static_cast<std::uint8_t>(code >> 8)};
}

}  // namespace orvane

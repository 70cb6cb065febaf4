#pragma once

#include <string>
#include <string_view>

#include "console/screen/text_screen.h"

namespace orvane::testing {

// Row `row` (1 to 25) of the screen as its 80 character codes.
inline std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(CellCharacter(screen.Cell(row, column))));
  }
  return text;
}

// `text` filled with blanks to a whole row, for comparing with RowText.
inline std::string Padded(std::string_view text) {
  std::string row(text);
  if (row.size() < kScreenColumns) row.resize(kScreenColumns, ' ');
  return row;
}

}  // namespace orvane::testing

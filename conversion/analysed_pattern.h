#pragma once

#include <optional>

#include "conversion/pattern_figures.h"
#include "conversion/pattern_values.h"
#include "conversion/result_text.h"

namespace orvane {

// One result's pattern, read once from its values as converted: every direction's gain or why it
// has none, and the figures. Whatever is told about a result (its summary line, its antenna
// temperature, its picture) is taken from here.
struct AnalysedPattern {
  explicit AnalysedPattern(const ResultText& result) : values(result), figures(FiguresOf(values)) {}

  PatternValues values;
  std::optional<PatternFigures> figures;  // none when no direction has a gain
};

}  // namespace orvane

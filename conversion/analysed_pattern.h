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
  // radiatedShare: the engine's own RADIATED POWER / INPUT POWER for the pattern, where its
  // output printed a POWER BUDGET before it.
  explicit AnalysedPattern(const ResultText& result,
                           std::optional<double> radiatedShare = std::nullopt)
      : values(result), figures(FiguresOf(values)), budgetEfficiency(radiatedShare) {}

  // The share of the power fed that is radiated: the engine's budget where there is one,
  // otherwise the average gain's (see PatternFigures::Efficiency); none over a ground without a
  // budget.
  std::optional<double> Efficiency() const {
    if (budgetEfficiency) return budgetEfficiency;
    return figures ? figures->Efficiency() : std::nullopt;
  }

  PatternValues values;
  std::optional<PatternFigures> figures;  // none when no direction has a gain
  std::optional<double> budgetEfficiency;
};

}  // namespace orvane

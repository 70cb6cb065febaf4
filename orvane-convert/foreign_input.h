#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/text.h"

// Inputs that are no table but what a table comes from: a NEC-2 model (the engine's input) and
// compressed data. Told from the opening lines an input's kind is told from, so that a stream
// loses no byte to the telling.
namespace orvane {

// The step that makes such an input readable: for gzip, bzip2, xz or zstd data (told by its magic
// number) the tool that decompresses it, for a NEC-2 model (its first line that is not blank a
// two-letter card code followed by a blank or the line's end) the engine's run. Nothing for any
// other input.
std::optional<std::string> ForeignInputStep(const std::vector<Text>& opening);

}  // namespace orvane

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/result_text.h"

namespace orvane::testing {

// A NEC model of the test data (tests/data/nec/NAME.nec).
std::filesystem::path NecModel(std::string_view name);

// A model of the test data with its RP cards replaced by rpCards (lines ending in "\n"), written
// into folder as NAME_variant.nec; returns its path.
std::filesystem::path NecModelVariant(std::string_view name, std::string_view rpCards,
                                      const std::filesystem::path& folder);

// Runs Debian's nec2c on a model ("nec2c -i MODEL -o OUTPUT") and returns the output's text;
// throws when nec2c fails.
std::string RunNec2c(const std::filesystem::path& model, const std::filesystem::path& output);

// nec2c's output of the free-space Yagi of the test data with its boom raised to `elevation`
// degrees by a GM card (the same antenna, its pattern turned on the engine's 1-degree grid), the
// `loading` cards ("LD ...\n") added, and the engine's average power gain printed. The model and
// the output are written into folder.
std::string RaisedYagiOutput(int elevation, const std::filesystem::path& folder,
                             std::string_view loading = "");

// The result values of the first radiation pattern of an engine output, made here without the
// program's reader: each direction line read with sscanf, its total gain printed with "%.2f"
// into the slot of its theta and phi; -999.99 where the engine printed no direction.
ResultText NecResultText(std::string_view necOutput);

// The text of a line-feed-ended list of lines split back into its lines.
std::vector<std::string> SplitLines(std::string_view text);

// One far-field table in the EZNEC layout for each radiation pattern of an engine output, built
// here without the program's reader: each direction line after a "DEGREES" header line read with
// sscanf until one does not give five numbers, every gain printed with "%.2f" into the EZNEC
// columns (azimuth 1-3, V dB 4-15, H dB 16-25, Tot dB 26-35). Azimuth 360 takes phi 360, or
// phi 0 when the engine did not print it, and azimuth 0 likewise phi 360 when phi 0 is missing;
// directions the engine did not print (below the horizon over a ground) are -999.99. A section
// of no direction gives a table of -999.99 alone, so that tables[k] is the k-th section.
std::vector<std::vector<std::string>> EznecTablesOf(std::string_view necOutput);

}  // namespace orvane::testing

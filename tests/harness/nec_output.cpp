/*
 * Gives engine tests their inputs and expectations: paths to the NEC models of the test data,
 * altered copies of those models, and nec2c run as a child process whose output file is read back.
 * EznecTablesOf and NecResultText read that output without the program's reader. The first
 * collects each radiation pattern's direction lines into a map keyed by whole theta and phi, then
 * has EznecTable print each map as far-field table lines. The second fills the result slots of the
 * first pattern directly. Both split the text with SplitLines and take a direction line to be five
 * numbers read by sscanf.
 */
#include "tests/harness/nec_output.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/pattern_values_of.h"

#ifndef ORVANE_TEST_DATA
#error "ORVANE_TEST_DATA must be defined by the build"
#endif

extern char** environ;

namespace orvane::testing {
namespace {

struct Gains {
  double vertical;
  double horizontal;
  double total;
};

constexpr double kNoValue = -999.99;

// A gain as EZNEC prints it, right-aligned in `width` characters with two decimals.
std::string Gain(double value, int width) {
  char buffer[64];
  // For example, 2.16 at width 10 gives six blanks and then "2.16"; a value wider than width is
  // printed whole, which pushes the later columns right.
  std::snprintf(buffer, sizeof buffer, "%*.2f", width, value);
  return buffer;
}

std::vector<std::string> EznecTable(const std::map<std::pair<int, int>, Gains>& pattern) {
  std::vector<std::string> lines = {"EZNEC ver. 6.0",
                                    "",
                                    "Converted from a NEC-2 engine's output",
                                    "12-13-2024     10:42:17",
                                    "",
                                    "--------------- FAR FIELD TABLE ---------------",
                                    "",
                                    "Frequency = 14.1 MHz",
                                    "Reference = 0 dBi"};
  for (int block = 1; block <= kBlockCount; ++block) {
    // Block 1 is elevation -90, that is theta 180; each later block rises one degree, and theta is
    // always 90 minus the elevation.
    const int elevation = block - 91;
    const int theta = 90 - elevation;
    lines.emplace_back();
    lines.push_back("Azimuth Pattern Elevation Angle = " + std::to_string(elevation) + " deg.");
    lines.emplace_back(" Deg      V dB      H dB      Tot dB      V Pha     H Pha");
    for (int azimuth = 0; azimuth <= 360; ++azimuth) {
      auto found = pattern.find({theta, azimuth});
      // These two fallbacks let a pattern of phi 0 to 359 fill azimuth 360 and one of phi 1 to 360
      // fill azimuth 0; when neither end was printed, the row holds -999.99.
      if (found == pattern.end() && azimuth == 360) found = pattern.find({theta, 0});
      if (found == pattern.end() && azimuth == 0) found = pattern.find({theta, 360});
      const Gains gains =
          found == pattern.end() ? Gains{kNoValue, kNoValue, kNoValue} : found->second;
      char azimuthText[8];
      std::snprintf(azimuthText, sizeof azimuthText, "%3d", azimuth);
      lines.push_back(azimuthText + Gain(gains.vertical, 12) + Gain(gains.horizontal, 10) +
                      Gain(gains.total, 10));
    }
  }
  return lines;
}

}  // namespace

std::filesystem::path NecModel(std::string_view name) {
  return std::filesystem::path(ORVANE_TEST_DATA) / "nec" / (std::string(name) + ".nec");
}

std::filesystem::path NecModelVariant(std::string_view name, std::string_view rpCards,
                                      const std::filesystem::path& folder) {
  std::string model;
  for (const std::string& line : SplitLines(ReadFile(NecModel(name)))) {
    // Every RP card is dropped, and rpCards goes in just before each EN line, so a model with no
    // EN line gets none of the new cards.
    if (line.starts_with("RP ")) continue;
    if (line == "EN") model += rpCards;
    model += line + '\n';
  }
  const std::filesystem::path path = folder / (std::string(name) + "_variant.nec");
  WriteFile(path, model);
  return path;
}

std::string RunNec2c(const std::filesystem::path& model, const std::filesystem::path& output) {
  const std::string modelText = model.string();
  const std::string outputText = output.string();
  // posix_spawnp wants non-const char pointers, hence the casts; modelText and outputText keep
  // both path strings alive through the call.
  char* const argv[] = {const_cast<char*>("nec2c"),
                        const_cast<char*>("-i"),
                        const_cast<char*>(modelText.c_str()),
                        const_cast<char*>("-o"),
                        const_cast<char*>(outputText.c_str()),
                        nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "nec2c", nullptr, nullptr, argv, environ) != 0) {
    throw std::runtime_error("nec2c cannot be started (is the nec2c package installed?)");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("nec2c failed on " + modelText);
  }
  return ReadFile(output);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // Only line feeds split, so a CR stays in its line. For example, "a\n\nb" gives "a", "", "b";
    // a final "\n" adds no empty line, and empty text gives no lines.
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::vector<std::vector<std::string>> EznecTablesOf(std::string_view necOutput) {
  std::vector<std::vector<std::string>> tables;
  std::map<std::pair<int, int>, Gains> pattern;
  bool inPattern = false;
  bool afterHeading = false;
  for (const std::string& line : SplitLines(necOutput)) {
    if (inPattern) {
      double theta = 0;
      double phi = 0;
      Gains gains{};
      // Theta and phi are truncated to int, so 90.00 is keyed 90; a direction printed twice keeps
      // the gains of its later line.
      if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &theta, &phi, &gains.vertical,
                      &gains.horizontal, &gains.total) == 5) {
        pattern[{static_cast<int>(theta), static_cast<int>(phi)}] = gains;
        continue;
      }
      // The first line that is not five numbers closes the pattern and still falls through to the
      // heading checks below, so it can itself open the next section.
      tables.push_back(EznecTable(pattern));
      pattern.clear();
      inPattern = false;
    }
    if (line.find("RADIATION PATTERNS") != std::string::npos) afterHeading = true;
    // Only the first " DEGREES" line after a RADIATION PATTERNS line starts a section; later
    // DEGREES lines are ignored until the next heading.
    if (afterHeading && line.starts_with(" DEGREES")) {
      afterHeading = false;
      inPattern = true;
    }
  }
  if (inPattern) tables.push_back(EznecTable(pattern));
  return tables;
}

std::string RaisedYagiOutput(int elevation, const std::filesystem::path& folder,
                             std::string_view loading) {
  std::ifstream in(NecModel("yagi_free_space"));
  std::string model;
  for (std::string line; std::getline(in, line);) {
    // The GM card goes in before the GE card and the loading before the EX card; each RP card
    // becomes the one fixed card for the 1-degree grid.
    if (line.starts_with("GE")) model += "GM 0 0 0 " + std::to_string(-elevation) + " 0 0 0 0 0\n";
    if (line.starts_with("EX")) model += loading;
    model += (line.starts_with("RP") ? "RP 0 181 361 1001 0 0 1 1" : line) + "\n";
  }
  const std::string name = "yagi_" + std::to_string(elevation);
  // The files are named after the elevation alone, so two calls with the same elevation in the
  // same folder overwrite each other's model and output.
  std::ofstream(folder / (name + ".nec")) << model;
  return RunNec2c(folder / (name + ".nec"), folder / (name + ".out"));
}

ResultText NecResultText(std::string_view necOutput) {
  // Over a ground the engine prints no direction below the horizon.
  std::vector<std::string> gains(static_cast<std::size_t>(361 * 181), "   -999.99");
  bool inPattern = false;
  for (const std::string& line : SplitLines(necOutput)) {
    double theta = 0;
    double phi = 0;
    double vertical = 0;
    double horizontal = 0;
    double total = 0;
    if (inPattern && std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &theta, &phi, &vertical,
                                 &horizontal, &total) == 5) {
      char text[32];
      std::snprintf(text, sizeof text, "%10.2f", total);
      // Angles are rounded to whole degrees, and the slot is phi × 181 + theta: phi 2, theta 3 is
      // slot 365, which is the slot the lambda below reads for azimuth 2, theta 3.
      gains[static_cast<std::size_t>(std::lround(phi) * 181 + std::lround(theta))] = text;
    } else if (inPattern) {
      break;
    }
    // The flag is set after the test above, so the DEGREES header line itself is never read as a
    // direction.
    inPattern = inPattern || line.starts_with(" DEGREES");
  }
  return ResultTextOf([&](int azimuth, int theta) {
    return gains[static_cast<std::size_t>(azimuth * 181 + theta)];
  });
}

}  // namespace orvane::testing

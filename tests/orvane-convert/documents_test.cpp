// What orvane-convert's three documents say of its options and exit statuses: --help, the manual
// page and the README must list the same ones, so that a change to one shows in the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "orvane-convert/batch_options.h"
#include "tests/harness/file_bytes.h"

#ifndef ORVANE_SOURCE
#error "ORVANE_SOURCE must be defined by the build"
#endif

namespace orvane {
namespace {

// The text from the first line starting with `from` up to the next line starting with `to`.
std::string Part(const std::string& text, std::string_view from, std::string_view to) {
  std::istringstream lines(text);
  std::string part;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (inside && line.starts_with(to)) break;
    inside = inside || line.starts_with(from);
    if (inside) part += line + '\n';
  }
  EXPECT_FALSE(part.empty()) << "no part from '" << from << "'";
  return part;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// The manual page's text with roff's escaped hyphens as plain ones.
std::string ManualPage() {
  std::string page = testing::ReadFile(ORVANE_SOURCE "/orvane-convert/orvane-convert.1");
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  return page;
}

TEST(Documents, TheHelpTheManualPageAndTheReadmeListTheSameOptions) {
  const std::string help(kBatchHelp);
  const std::set<std::string> inHelp =
      Matches(Part(help, "Options:", "Tables:"), std::regex(R"(\n  (?:-\w, |    )--([a-z0-9-]+))"));
  EXPECT_TRUE(inHelp.contains("mark") && inHelp.contains("version")) << "the help's options";
  // Each option of the manual page is the first line of a tagged paragraph.
  const std::set<std::string> inManual =
      Matches(Part(ManualPage(), ".SH OPTIONS", ".SH "), std::regex(R"(\.TP\n\.BR? (?:-\w ", " )?--([a-z0-9-]+))"));
  EXPECT_EQ(inManual, inHelp);
  const std::string readme = testing::ReadFile(ORVANE_SOURCE "/README.md");
  std::set<std::string> inReadme = Matches(
      Part(readme, "## Converting from the command line", "## Installing"),
      std::regex(R"([` ]--([a-z][a-z0-9-]+))"));
  // An abbreviation shown as an example is no option of its own.
  std::erase_if(inReadme, [&](const std::string& name) {
    return std::ranges::any_of(inReadme, [&](const std::string& other) {
      return other != name && other.starts_with(name);
    });
  });
  EXPECT_EQ(inReadme, inHelp);
}

TEST(Documents, TheHelpTheManualPageAndTheReadmeListTheSameStatuses) {
  const std::string help(kBatchHelp);
  const std::string statuses = Part(help, "Exit status:", "\n");
  std::multiset<std::string> inHelp;
  const std::regex helpStatus(R"(\n  (\d+)  )");
  for (auto it = std::sregex_iterator(statuses.begin(), statuses.end(), helpStatus);
       it != std::sregex_iterator(); ++it) {
    inHelp.insert((*it)[1].str());
  }
  // Each listed once.
  EXPECT_EQ(std::set<std::string>(inHelp.begin(), inHelp.end()).size(), inHelp.size());
  const std::set<std::string> helpSet(inHelp.begin(), inHelp.end());
  const std::set<std::string> inManual =
      Matches(Part(ManualPage(), ".SH EXIT STATUS", ".SH "), std::regex(R"(\.TP\n\.B (\d+)\n)"));
  EXPECT_EQ(inManual, helpSet);
  const std::string readme = testing::ReadFile(ORVANE_SOURCE "/README.md");
  const std::string bullet = Part(Part(readme, "## Converting from the command line", "## Installing"),
                                  "- Exit status:", "- ");
  const std::set<std::string> inReadme =
      Matches(bullet, std::regex(R"((?:status: |; )(\d+)\s)"));
  EXPECT_EQ(inReadme, helpSet);
}

}  // namespace
}  // namespace orvane

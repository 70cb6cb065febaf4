// What orvane-convert's three documents say of its options and exit statuses: --help, the manual
// page and the README must list the same ones, so that a change to one shows in the others. The
// help is a card that says less; every option and status the manual page names is on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The word of letters, digits and hyphens at `at`: an option's name, or a status.
std::string WordAt(const std::string& text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                               text[end] == '-')) {
    ++end;
  }
  return text.substr(at, end - at);
}

// Every name after "--" that follows one of the characters `before` (or starts the text).
std::set<std::string> LongOptions(const std::string& text, std::string_view before) {
  std::set<std::string> names;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    if (at > 0 && before.find(text[at - 1]) == std::string_view::npos) continue;
    const std::string name = WordAt(text, at + 2);
    if (!name.empty() && std::islower(static_cast<unsigned char>(name.front()))) names.insert(name);
  }
  return names;
}

// Names without those that are the beginning of another: an abbreviation shown as an example.
std::set<std::string> WithoutAbbreviations(std::set<std::string> names) {
  std::erase_if(names, [&](const std::string& name) {
    return std::ranges::any_of(names, [&](const std::string& other) {
      return other != name && other.starts_with(name);
    });
  });
  return names;
}

// The manual page's text with roff's escaped hyphens as plain ones.
std::string ManualPage() {
  std::string page = testing::ReadFile(ORVANE_SOURCE "/orvane-convert/orvane-convert.1");
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  return page;
}

TEST(Documents, TheHelpTheManualPageAndTheReadmeListTheSameOptions) {
  // Each option of the help starts a line: "  -m, --mark=..." or "      --gt ...".
  std::set<std::string> inHelp;
  for (const std::string& line :
       Lines(Part(std::string(kBatchHelp), "Options:", "Exit status:"))) {
    if (line.starts_with("      --") || (line.starts_with("  -") && line.substr(4, 4) == ", --")) {
      inHelp.insert(WordAt(line, line.find("--") + 2));
    }
  }
  EXPECT_TRUE(inHelp.contains("mark") && inHelp.contains("version")) << "the help's options";
  // Each option of the manual page is the first line of a tagged paragraph.
  std::set<std::string> inManual;
  const std::vector<std::string> manual = Lines(Part(ManualPage(), ".SH OPTIONS", ".SH "));
  for (std::size_t k = 0; k + 1 < manual.size(); ++k) {
    if (manual[k] != ".TP" || !manual[k + 1].starts_with(".B")) continue;
    if (const std::size_t at = manual[k + 1].find("--"); at != std::string::npos) {
      inManual.insert(WordAt(manual[k + 1], at + 2));
    }
  }
  EXPECT_EQ(inManual, inHelp);
  // Nor does the text of the options name one the help leaves out.
  const std::set<std::string> named =
      WithoutAbbreviations(LongOptions(Part(ManualPage(), ".SH OPTIONS", ".SH "), " (\n"));
  for (const std::string& name : named) {
    EXPECT_TRUE(inHelp.contains(name)) << "--" << name << " is named in the manual page's options";
  }
  EXPECT_TRUE(named.contains("gt") && named.contains("z0")) << "the manual page's options";
  const std::string readme = testing::ReadFile(ORVANE_SOURCE "/README.md");
  const std::set<std::string> inReadme = WithoutAbbreviations(
      LongOptions(Part(readme, "## Converting from the command line", "## Installing"), "` "));
  EXPECT_EQ(inReadme, inHelp);
}

TEST(Documents, TheHelpTheManualPageAndTheReadmeListTheSameStatuses) {
  // "  6  a result ...": each status once.
  std::multiset<std::string> inHelp;
  for (const std::string& line : Lines(Part(std::string(kBatchHelp), "Exit status:", "\n"))) {
    const std::string status = line.starts_with("  ") ? WordAt(line, 2) : "";
    if (!status.empty() && std::isdigit(static_cast<unsigned char>(status.front())) &&
        line.substr(2 + status.size(), 2) == "  ") {
      inHelp.insert(status);
    }
  }
  const std::set<std::string> helpSet(inHelp.begin(), inHelp.end());
  EXPECT_EQ(helpSet.size(), inHelp.size()) << "a status listed twice";
  EXPECT_TRUE(helpSet.contains("0") && helpSet.contains("7"));
  std::set<std::string> inManual;
  const std::vector<std::string> manual = Lines(Part(ManualPage(), ".SH EXIT STATUS", ".SH "));
  for (std::size_t k = 0; k + 1 < manual.size(); ++k) {
    if (manual[k] == ".TP" && manual[k + 1].starts_with(".B ")) {
      inManual.insert(WordAt(manual[k + 1], 3));
    }
  }
  EXPECT_EQ(inManual, helpSet);
  // Nor does the rest of the page give a status the help leaves out ("status 6"), but for the
  // shell's "status 128 plus" a signal's number, which the program never returns.
  const std::string page = ManualPage();
  for (std::size_t at = page.find("status "); at != std::string::npos;
       at = page.find("status ", at + 1)) {
    const std::string status = WordAt(page, at + 7);
    if (status.empty() || !std::isdigit(static_cast<unsigned char>(status.front())) ||
        page.compare(at + 7 + status.size(), 5, " plus") == 0) {
      continue;
    }
    EXPECT_TRUE(helpSet.contains(status)) << "the manual page gives status " << status;
  }
  // "- Exit status: 0 all converted; 1 tables failed ...; 2 ..."
  const std::string readme = testing::ReadFile(ORVANE_SOURCE "/README.md");
  std::string bullet = Part(Part(readme, "## Converting from the command line", "## Installing"),
                            "- Exit status:", "- ");
  std::replace(bullet.begin(), bullet.end(), '\n', ' ');
  std::set<std::string> inReadme;
  for (const std::string_view mark : {std::string_view("status: "), std::string_view("; ")}) {
    for (std::size_t at = bullet.find(mark); at != std::string::npos;
         at = bullet.find(mark, at + 1)) {
      const std::string status = WordAt(bullet, at + mark.size());
      if (!status.empty() && std::isdigit(static_cast<unsigned char>(status.front()))) {
        inReadme.insert(status);
      }
    }
  }
  EXPECT_EQ(inReadme, helpSet);
}

}  // namespace
}  // namespace orvane

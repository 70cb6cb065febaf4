// The converter's temporary file is named after its result, cut to fit a file name: between two
// characters, so that the name stays UTF-8.

#include "orvane-convert/temporary_files.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/utf8.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

TEST(TemporaryFiles, ALongNameIsCutBetweenCharacters) {
  std::string eAcute;
  for (int k = 0; k < 124; ++k) eAcute += "\xC3\xA9";
  struct Case {
    std::string what;
    std::string result;
  };
  // The stem keeps at most 232 bytes: an odd count of 2-byte characters would end in the middle
  // of one.
  const Case cases[] = {
      {"TwoByteCharacters", "a" + eAcute + ".txt"},
      {"ThreeByteCharacters", [] {
         std::string euro = "ab";
         for (int k = 0; k < 84; ++k) euro += "\xE2\x82\xAC";
         return euro;
       }()},
      {"Short", "\xC3\xA9t\xC3\xA9.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir dir;
    TemporaryFile made;
    const int fd = CreateTemporaryFile(dir.path().string(), c.result, made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_LE(made.name.size(), static_cast<std::size_t>(NAME_MAX));
    // No byte of the name stands alone: it is UTF-8 throughout.
    for (std::size_t at = 0; at < made.name.size();) {
      const std::size_t start = at;
      const char32_t character = NextUtf8(made.name, at);
      EXPECT_TRUE(character < 0x80 || at - start > 1) << "a lone byte at " << start;
    }
    const std::string kept = made.name.substr(1, made.name.find(".orvane-convert-") - 1);
    EXPECT_EQ(c.result.substr(0, kept.size()), kept);
    // Shorter than the room by less than a character.
    EXPECT_GT(kept.size() + 4, std::min<std::size_t>(c.result.size(), 232));
    EXPECT_EQ(testing::FolderEntries(dir.path()), std::vector<std::string>{made.name});
    EXPECT_EQ(RemoveTemporaryFile(made), 0);
    EXPECT_TRUE(testing::FolderEntries(dir.path()).empty());
  }
}

}  // namespace
}  // namespace orvane

#include "orvane-convert/html_text.h"
#include "orvane-convert/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(HtmlEscaped, ShowsEveryNameAsText) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"dipole.txt", "dipole.txt"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"&amp;", "&amp;amp;"},
      {"say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
      {"new\nline\ttab", "new\\012line\ttab"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // UTF-8 kept
      {"latin\xe9.out", "latin\\xE9.out"},                       // not UTF-8
      {"cut \xe2\x82", "cut \\xE2\\x82"},                        // a sequence cut short
      {"c1 \xc2\x85", "c1 \\205"},                               // a C1 control
      {"non \xef\xbf\xbe", "non \\uFFFE"},                      // a noncharacter
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.name), c.shown) << c.name;
}

// One way to show a name on the page and in the pictures: what HTML or XML would hold as an
// error never reaches them.
TEST(ShownName, ShowsAnyNameAsTextThePageAndThePicturesHold) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"dipole <1>.txt", "dipole <1>.txt"},  // markup is the writer's to escape
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
      {"latin\xe9\xff.txt", "latin\\xE9\\xFF.txt"},
      {"byte \x85", "byte \\x85"},
      {"c1 \xc2\x85", "c1 \\u0085"},
      {"non \xef\xb7\x90 \xef\xbf\xbf", "non \\uFDD0 \\uFFFF"},
      {"new\nline\r.txt", "$'new\\nline\\r.txt'"},
      {"tab\t\xe9", "$'tab\\t\\xE9'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

TEST(UrlPath, EncodesAllButUnreservedBytesAndSlashes) {
  EXPECT_EQ(UrlPath("out/yagi-144.5MHz.txt"), "out/yagi-144.5MHz.txt");
  EXPECT_EQ(UrlPath("../a b/#1?&%.txt"), "../a%20b/%231%3F%26%25.txt");
  EXPECT_EQ(UrlPath("caf\xc3\xa9\n"), "caf%C3%A9%0A");
}

}  // namespace
}  // namespace orvane

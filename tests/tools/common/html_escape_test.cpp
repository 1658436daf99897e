/*
 * Pins the escaping of the five characters special to HTML: UTF-8 passes through unchanged, and an
 * ampersand that already begins an entity is escaped again.
 */
#include "common/html_escape.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(HtmlEscape, Cases) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {"plain \xE2\x95\x90", "plain \xE2\x95\x90"},
      {"<&>", "&lt;&amp;&gt;"},
      {"\"'", "&quot;&#39;"},
      {"&amp;", "&amp;amp;"},
  };
  for (const Case& c : cases) EXPECT_EQ(htmlEscape(c.text), c.expected);
}

}  // namespace
}  // namespace quillmere

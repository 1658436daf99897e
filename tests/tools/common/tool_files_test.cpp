#include "common/tool_files.h"

#include <gtest/gtest.h>

#include "tools/fixture_files.h"

namespace quillmere {
namespace {

TEST(ToolFiles, BaseName) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  const Case cases[] = {
      {"DAYSTAT.DOC", "DAYSTAT.DOC"},
      {"bbs/NETLOG/NLYEAR.26", "NLYEAR.26"},
      {"C:\\BBS\\NETLOG\\NLMONTH.26", "NLMONTH.26"},
      {"mixed\\dir/NLYEAR.26", "NLYEAR.26"},
      {"NETLOG/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(baseName(c.path), c.expected) << c.path;
}

TEST(ToolFiles, ReadsAFileWholeOrSaysWhyNot) {
  const std::string fixtures = std::string(QUILLMERE_SOURCE_DIR) + "/tests/tools/fixtures";
  std::string bytes = "left over";
  std::string err;
  ASSERT_TRUE(readWholeFile(fixtures + "/DAYSTAT.DOC", &bytes, &err)) << err;
  EXPECT_EQ(bytes, fixtureText("DAYSTAT.DOC"));

  EXPECT_FALSE(readWholeFile(fixtures + "/damaged", &bytes, &err));
  EXPECT_EQ(err, fixtures + "/damaged is a directory");
  EXPECT_FALSE(readWholeFile(fixtures + "/NOSUCH.DOC", &bytes, &err));
  EXPECT_EQ(err, "cannot open " + fixtures + "/NOSUCH.DOC: No such file or directory");
}

}  // namespace
}  // namespace quillmere

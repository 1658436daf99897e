/*
 * Checks the file helpers the tools share: taking the last component of a path, and reading a
 * whole file or failing with one exact message. The read cases build their own files in a scratch
 * directory, including kinds that must be refused because they could block or never end.
 * POSIX-only kinds are added to the case list outside Windows, and one loop then judges them all.
 */
#include "common/tool_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_dir.h"
#include "tools/fixture_files.h"

namespace quillmere {
namespace {

TEST(ToolFiles, BaseName) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  // Both separators count on any platform, even mixed in one path, and a path that ends in a
  // separator has an empty base name.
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
  // The old text must be gone after a successful read, so the buffer is replaced and not appended
  // to.
  std::string bytes = "left over";
  std::string err;
  ASSERT_TRUE(readWholeFile(fixtures + "/DAYSTAT.DOC", &bytes, &err)) << err;
  EXPECT_EQ(bytes, fixtureText("DAYSTAT.DOC"));

  // A directory gets its own message and is not reported as a failed open.
  EXPECT_FALSE(readWholeFile(fixtures + "/damaged", &bytes, &err));
  EXPECT_EQ(err, fixtures + "/damaged is a directory");
  EXPECT_FALSE(readWholeFile(fixtures + "/NOSUCH.DOC", &bytes, &err));
  EXPECT_EQ(err, "cannot open " + fixtures + "/NOSUCH.DOC: No such file or directory");
}

TEST(ToolFiles, ReadsRegularFilesOfASaneSizeOnlyAndNeverWaits) {
  // A FIFO would hold the tool for ever, /dev/zero or a file of gigabytes take all memory: each is
  // refused with one line, at once.
  testing::TempDir dir;
  std::string big = (dir / "NLYEAR.26").string();
  testing::writeFile(big, "");
  // Sets the length without writing 64 MB from here; 67108864 + 1 is the smallest size that must
  // be refused.
  std::filesystem::resize_file(big, kToolFileLimit + 1);
  std::string small = (dir / "SMALL.DOC").string();
  testing::writeFile(small, std::string(1000, 'x'));
  struct Case {
    std::string path;
    std::string err;
  };
  std::vector<Case> cases = {
      {big, big + " is longer than the 64 MB that a statistics file or a bulletin can be (67108865 bytes)"},
  };
#ifndef _WIN32
  // The FIFO has no writer, so a plain blocking open for reading would hang the test.
  std::string fifo = (dir / "DAYSTAT.DOC").string();
  ::mkfifo(fifo.c_str(), 0644);
  std::string loop = (dir / "LOOP.DOC").string();
  // The link's target is its own path, so following it never reaches a file.
  std::filesystem::create_symlink(loop, loop);
  std::filesystem::create_symlink(small, dir / "LINK.DOC");
  cases.push_back({fifo, fifo + " is a FIFO, not a regular file"});
  cases.push_back({"/dev/zero", "/dev/zero is a character device, not a regular file"});
  cases.push_back({loop, "cannot open " + loop + ": Too many levels of symbolic links"});
  cases.push_back({(dir / "LINK.DOC").string(), ""});  // a link to a regular file is read
#endif
  cases.push_back({small, ""});
  // An empty expected message stands for success: the read must return true, leave err empty and
  // deliver the 1000 bytes.
  for (const Case& c : cases) {
    std::string bytes;
    std::string err;
    EXPECT_EQ(readWholeFile(c.path, &bytes, &err), c.err.empty()) << c.path;
    EXPECT_EQ(err, c.err) << c.path;
    if (c.err.empty()) {
      EXPECT_EQ(bytes, std::string(1000, 'x')) << c.path;
    }
  }
}

}  // namespace
}  // namespace quillmere

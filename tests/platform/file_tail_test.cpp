#include "platform/file_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

std::vector<std::string> blocksOf(std::string_view dosPath, size_t count) {
  TailReader reader;
  std::string err;
  EXPECT_TRUE(openTail(dosPath, &reader, &err)) << err;
  std::vector<std::string> blocks;
  std::string block;
  bool got = false;
  while (readEarlierBlock(&reader, count, &block, &got, &err) && got) blocks.push_back(block);
  EXPECT_TRUE(err.empty()) << err;
  return blocks;
}

TEST(FileTail, GivesTheBlocksFromTheEndBackToTheStart) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "gfiles/net.log", "abcdefghij");
  writeFile(dir / "gfiles/empty.log", "");
  struct Case {
    std::string dosPath;
    size_t count;
    std::vector<std::string> blocks;
  };
  const Case cases[] = {
      {"GFILES\\NET.LOG", 4, {"ghij", "cdef", "ab"}},
      {"gfiles/net.log", 5, {"fghij", "abcde"}},
      {"GFILES\\NET.LOG", 100, {"abcdefghij"}},
      {"GFILES\\NET.LOG", 1, {"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}},
      {"GFILES\\EMPTY.LOG", 4, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(blocksOf(c.dosPath, c.count), c.blocks) << c.dosPath << " " << c.count;
}

TEST(FileTail, BytesAppendedAfterTheOpeningAreNotRead) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "net.log", "line 1\n");
  TailReader reader;
  std::string err;
  ASSERT_TRUE(openTail("NET.LOG", &reader, &err)) << err;
  writeFile(dir / "net.log", "line 1\nline 2\n");
  std::string block;
  bool got = false;
  ASSERT_TRUE(readEarlierBlock(&reader, 100, &block, &got, &err)) << err;
  EXPECT_TRUE(got);
  EXPECT_EQ(block, "line 1\n");
}

// A log changed under the reader once it has read the last block of "0123456789": the BBS (or the
// sysop) may cut, rewrite or replace the log between two blocks.
class FileTailWhileChanged : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir_ / "net.log", "0123456789");
    std::string err;
    ASSERT_TRUE(openTail("NET.LOG", &reader_, &err)) << err;
    std::string block;
    bool got = false;
    ASSERT_TRUE(readEarlierBlock(&reader_, 4, &block, &got, &err)) << err;
    ASSERT_EQ(block, "6789");
  }
  TempDir dir_;
  CurrentDir here_{dir_.path()};
  TailReader reader_;
};

TEST_F(FileTailWhileChanged, ACutIsAFailureNeverAMixOfTwoFiles) {
  // What was read stays the old file's; a block that may hold the new file's bytes is never handed
  // out, and nothing waits.
  struct Case {
    std::string name;
    std::string after;  // the file's bytes in place once the first block was read
  };
  const Case cases[] = {
      {"cut to nothing", ""},
      {"cut above the next block's start", "012"},
      {"cut and written again up to the first block read", "abcdefgh"},
  };
  // A failed read leaves the reader where it was: each cut meets the same next block.
  for (const auto& c : cases) {
    writeFile(dir_ / "net.log", c.after);
    std::string block;
    bool got = false;
    std::string err;
    EXPECT_FALSE(readEarlierBlock(&reader_, 4, &block, &got, &err)) << c.name << ": " << block;
    EXPECT_EQ(err, "NET.LOG: cannot read: the file became shorter while it was read") << c.name;
  }
}

TEST_F(FileTailWhileChanged, AFileReplacedUnderItsNameIsReadWholeAsItWasOpened) {
  // A log renamed away and a new one put in its place: the reader goes on with the file it opened.
  std::filesystem::rename(dir_ / "net.log", dir_ / "net.log.1");
  writeFile(dir_ / "net.log", "a new log");
  std::string rest;
  std::string block;
  bool got = false;
  std::string err;
  while (readEarlierBlock(&reader_, 4, &block, &got, &err) && got) rest = block + rest;
  EXPECT_EQ(err, "");
  EXPECT_EQ(rest, "012345");
}

TEST(FileTail, AMissingFileOrADirectoryIsNamedInTheFailure) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "gfiles/other", "");
  for (const char* path : {"GFILES\\NET.LOG", "GFILES"}) {
    TailReader reader;
    std::string err;
    EXPECT_FALSE(openTail(path, &reader, &err)) << path;
    EXPECT_EQ(err.rfind(path, 0), 0u) << err;
  }
}

}  // namespace
}  // namespace quillmere::platform

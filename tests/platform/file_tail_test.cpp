#include "platform/file_tail.h"

#include <gtest/gtest.h>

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

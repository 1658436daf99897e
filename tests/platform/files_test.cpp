/*
 * Checks how files are split into lines and how paths that name no readable file are refused. The
 * line tests put bytes into a temporary directory and read them back through linesOf, whose fill
 * size moves the buffer's edge to different places, so a result that depended on where a fill ends
 * would show. The role test takes the message of fileExists as the measure and holds each way of
 * opening a file to it, word for word.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/file_tail.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// The lines of a file as the line reader gives them, filling its buffer so many bytes at a time.
std::vector<std::pair<std::string, bool>> linesOf(const std::string& bytes, size_t fillSize) {
  TempDir dir;
  writeFile(dir / "f.txt", bytes);
  LineReader reader;
  // Small fills put a buffer's end inside a line or its line end: with 2, "a\r\nb\r\n" arrives as
  // "a\r", "\nb" and "\r\n".
  reader.fillSize = fillSize;
  std::string err;
  EXPECT_TRUE(openLines((dir / "f.txt").string(), FileRole::input, &reader, &err)) << err;
  std::vector<std::pair<std::string, bool>> lines;
  TextLine line;
  // The end of the file is a true return with got false; a false return is a failure, which the
  // check of err after the loop brings out. Each text is copied because the next call fills the
  // same line again.
  bool got = false;
  while (nextLine(&reader, &line, &got, &err) && got) lines.emplace_back(std::string(line.text), line.allBlank);
  EXPECT_EQ(err, "");
  return lines;
}

TEST(LineReader, LinesEndAtLineFeedWithOneCarriageReturnDropped) {
  using Lines = std::vector<std::pair<std::string, bool>>;
  struct Case {
    std::string bytes;
    Lines expected;
  };
  // The flag is true for an empty line or one of spaces alone; a tab already makes it false.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {{"a", false}, {"b", false}}},
      {"a\nb", {{"a", false}, {"b", false}}},  // a last line without a line end counts
      {"a\r\r\n", {{"a\r", false}}},           // only one CR is part of the line end
      {"a\rb\rc", {{"a\rb\rc", false}}},       // CR alone ends no line
      {"\r\n   \r\n \t\r\n", {{"", true}, {"   ", true}, {" \t", false}}},
      {std::string("x\0y\r\n", 5), {{std::string("x\0y", 3), false}}},
      {"ab\r", {{"ab\r", false}}},
      {"ab\r\r", {{"ab\r\r", false}}},
      {"\r\n\r\n\r", {{"", true}, {"", true}, {"\r", false}}},
  };
  for (size_t fill : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{65536}}) {
    for (const auto& c : cases) {
      EXPECT_EQ(linesOf(c.bytes, fill), c.expected) << "fill " << fill;
    }
  }
}

TEST(LineReader, LongLinesKeepTheirHeadAndTellBlanks) {
  std::string longBlank(LineReader::kKeptBytes * 3, ' ');
  // The x's at the front make this line not blank, and the y lies far beyond the part that is
  // kept.
  std::string longText = std::string(10, 'x') + std::string(LineReader::kKeptBytes * 3, ' ') + "y";
  std::string bytes = longBlank + "\r\n" + longText + "\r\nend";
  auto lines = linesOf(bytes, 1000);
  // Within one buffer or over several, lines too long to keep are cut alike.
  EXPECT_EQ(linesOf(bytes, 3), lines);
  EXPECT_EQ(linesOf(bytes, 1 << 16), lines);
  // Three lines and no more: what is cut from a long line is skipped, not given as a line of its
  // own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, std::string(LineReader::kKeptBytes, ' '));
  EXPECT_TRUE(lines[0].second);
  EXPECT_EQ(lines[1].first, longText.substr(0, LineReader::kKeptBytes));
  EXPECT_FALSE(lines[1].second);
  EXPECT_EQ(lines[2].first, "end");
}

TEST(FileRoles, EveryCallTellsAFileOfTheWrongKindInTheSameWords) {
  // A directory where a file should be, and a file: the look-up and every opening agree, in both
  // roles, on both systems.
  TempDir dir;
  std::filesystem::create_directory(dir / "GFILES");
  writeFile(dir / "NET.LOG", "line\r\n");
  const std::string directory = (dir / "GFILES").string();
  const std::string file = (dir / "NET.LOG").string();
  for (FileRole role : {FileRole::input, FileRole::own}) {
    std::string refused = directory + (role == FileRole::input ? ": cannot be read: it is a directory"
                                                               : ": is a directory, not a regular file; quillmere "
                                                                 "replaces its files whole");
    bool exists = true;
    std::string err;
    EXPECT_FALSE(fileExists(directory, role, &exists, &err));
    EXPECT_EQ(err.rfind(refused, 0), 0u) << err;
    // The start of the message was checked above; from here on the whole of it must match.
    std::string said = err;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(readFileBytes(directory, role, &bytes, &err));
    EXPECT_EQ(err, said);
    LineReader reader;
    EXPECT_FALSE(openLines(directory, role, &reader, &err));
    EXPECT_EQ(err, said);
    // openTail takes no role, so its words can only be compared with those for an input.
    if (role == FileRole::input) {
      TailReader tail;
      EXPECT_FALSE(openTail(directory, &tail, &err));
      EXPECT_EQ(err, said);
    }
    // This form of fileExists also gives the size: four letters, CR and LF make 6 bytes, and the
    // read returns the line end untranslated.
    uint64_t length = 0;
    ASSERT_TRUE(fileExists(file, role, &exists, &length, &err)) << err;
    EXPECT_TRUE(exists);
    EXPECT_EQ(length, 6u);
    ASSERT_TRUE(readFileBytes(file, role, &bytes, &err)) << err;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "line\r\n");
  }
}

TEST(HostPath, AZeroByteNamesNoFile) {
  std::string host, err;
  // The length 9 takes in the zero byte and the X; without it the string would end at the
  // backslash. The message shows the name up to the zero byte, then dots.
  EXPECT_FALSE(hostPath(std::string("GFILES\\\0X", 9), &host, &err));
  EXPECT_EQ(err, "GFILES\\...: cannot name a file: it holds a zero byte");
}

}  // namespace
}  // namespace quillmere::platform

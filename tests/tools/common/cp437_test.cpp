/*
 * Compares the code page 437 conversion with Unicode twice: chosen bytes against their code
 * points, then all 256 byte values as UTF-8 against a fixture text. The UTF-8 encoder is also
 * tried by itself.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include "tools/fixture_files.h"

namespace quillmere {
namespace {

TEST(Cp437, FrameGlyphsAndNeighbours) {
  struct Case {
    uint8_t byte;
    char32_t expected;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0D, U'\u266A'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xB5, U'\u2561'},
      {0xB8, U'\u2555'}, {0xBE, U'\u255B'}, {0xC6, U'\u255E'}, {0xCD, U'\u2550'}, {0xD4, U'\u2558'}, {0xD5, U'\u2552'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The cast to int makes a failure print the byte as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(cp437ToUnicode(c.byte), c.expected) << "byte " << int(c.byte);
  }
}

// cp437.txt comes from Python's cp437 codec (0x20 to 0xFF) and the PC's pictures for the control
// bytes: sixteen glyphs a line, LF after each.
TEST(Cp437, WholeTableMatchesTheCodec) {
  std::string all;
  for (int row = 0; row < 16; ++row) {
    std::string bytes;
    // Row and column are the high and low hex digit: row 11, column 3 gives byte 0xB3.
    for (int col = 0; col < 16; ++col) bytes.push_back(static_cast<char>(row * 16 + col));
    all += cp437ToUtf8(bytes) + "\n";
  }
  EXPECT_EQ(all, fixtureText("cp437.txt"));
}

TEST(Cp437, Utf8OfEveryLength) {
  struct Case {
    char32_t codePoint;
    std::string_view expected;
  };
  // One code point for each length from one to four bytes: U+2550 splits into the bits 0010,
  // 010101 and 010000, which gives E2 95 90.
  const Case cases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u2550', "\xE2\x95\x90"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendUtf8(&out, c.codePoint);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace quillmere

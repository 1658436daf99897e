/*
 * Pins the stored byte layout of a NodeStats record and the order in which the sorts leave
 * records. Numbers are first read from raw bytes, then whole records go through encodeRecord and
 * decodeRecord and are compared as bytes, so a moved or resized field shows up. The sort tests
 * carry a tag in the day field, because where equal keys land is part of the expected result.
 */
#include "records/node_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/sorts.h"

namespace quillmere {
namespace {

std::string hex(const RecordBytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    // High half first, so the text follows storage order: byte 0xcd gives "cd", and 3021 (0x0BCD)
    // reads "cd0b".
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

TEST(LittleEndian, NumbersOfTwoAndFourBytes) {
  const uint8_t bytes[] = {0x34, 0x12, 0xFF, 0x80, 0x00, 0x00};
  EXPECT_EQ(littleEndian16(bytes), 0x1234u);
  // The top bit is set here; a sign extended on the way would give 0xFFFF80FF instead of 0x80FF.
  EXPECT_EQ(littleEndian16(bytes + 2), 0x80FFu);
  EXPECT_EQ(littleEndian16(bytes + 4), 0u);
  EXPECT_EQ(littleEndian32(bytes), 0x80FF1234u);
  EXPECT_EQ(littleEndian32(bytes + 2), 0x000080FFu);
}

TEST(NodeStatsRecord, EncodesEveryFieldLittleEndianInStorageOrder) {
  NodeStats r;
  r.node = 3021;
  r.year = 1994;
  r.month = 12;
  r.day = -2;
  r.lastDate = text8("12/31/94");
  r.lastTime = text8("23:59");
  r.connects = 7;
  r.netTime = 12.5f;
  r.msgsTotal = 1;
  r.kbTotal = 0x01020304;
  r.cpsValue = -1;
  r.kbSent = 2;
  r.kbRecd = 3;
  r.msgsLocal = 4;
  r.msgsNet = -3;
  const std::string expected =
      "cd0b"
      "ca07"
      "0c00"
      "feff"
      "31322f33312f3934"  // 12/31/94
      "32333a3539202020"  // 23:59 and three blanks
      "0700"
      "00004841"  // 12.5 minutes
      "01000000"
      "04030201"
      "ffffffff"
      "02000000"
      "03000000"
      "04000000"
      "fdffffff";
  RecordBytes bytes = encodeRecord(r);
  EXPECT_EQ(hex(bytes), expected);
  // Comparing the second encoding with the first covers decodeRecord too: a field it dropped or
  // misplaced would change the bytes.
  RecordBytes again = encodeRecord(decodeRecord(bytes.data()));
  EXPECT_EQ(again, bytes);
}

TEST(NodeStatsRecord, ClearedRecordIsZerosBlanksZeros) {
  // 58 bytes make 116 hex digits: 16 zeros for the four leading 16-bit numbers, 32 digits of
  // blanks for date and time, 68 zeros for the remaining 34 bytes.
  RecordBytes b = encodeRecord(clearedRecord());
  EXPECT_EQ(hex(b), std::string(16, '0') + std::string(32, '2').replace(1, 1, "0").substr(0, 0) +
                        "2020202020202020"
                        "2020202020202020" +
                        std::string(68, '0'));
  EXPECT_EQ(std::string(text8View(text8("123456789"))), "12345678");
}

TEST(NodeStatsRecord, NetTimeKeepsItsBitPattern) {
  // Net time starts at byte 26, after four 2-byte numbers, two 8-byte texts and the 2-byte
  // connects. Bytes are compared because a NaN is unequal even to itself.
  uint8_t bytes[kRecordSize] = {};
  bytes[26] = 0x01;
  bytes[27] = 0x00;
  bytes[28] = 0x80;
  bytes[29] = 0xff;  // a NaN with a payload
  EXPECT_EQ(encodeRecord(decodeRecord(bytes))[26], 0x01);
  EXPECT_EQ(encodeRecord(decodeRecord(bytes))[29], 0xff);
}

std::vector<NodeStats> byNode(std::vector<std::pair<int16_t, int16_t>> nodesAndTags) {
  std::vector<NodeStats> records;
  for (auto [node, tag] : nodesAndTags) {
    NodeStats r;
    r.node = node;
    r.day = tag;  // tells equal keys apart
    records.push_back(r);
  }
  return records;
}

std::vector<std::pair<int16_t, int16_t>> keysAndTags(const std::vector<NodeStats>& records) {
  std::vector<std::pair<int16_t, int16_t>> out;
  for (const auto& r : records) out.emplace_back(r.node, r.day);
  return out;
}

// The gaps are halves rounded to even, as halfOf in sorts_reference_test.cpp has them: 7 records
// give 3.5, so 4, then 2 and 1; 3 records give 1.5, so 2, then 1. A stable sort would fail the
// cases where a later equal key ends up in front.
TEST(Sorts, EqualKeysLandWhereTheGapPassesPutThem) {
  using Pairs = std::vector<std::pair<int16_t, int16_t>>;
  struct Case {
    Pairs input;
    Pairs expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{{5, 1}}, {{5, 1}}},
      {{{2, 1}, {1, 2}}, {{1, 2}, {2, 1}}},
      // keys B, A, A: the gap-2 pass exchanges the first and the third, so the former third leads
      {{{2, 1}, {1, 2}, {1, 3}}, {{1, 3}, {1, 2}, {2, 1}}},
      {{{1, 1}, {1, 2}, {1, 3}}, {{1, 1}, {1, 2}, {1, 3}}},
      {{{-5, 1}, {7, 2}, {-32768, 3}, {32767, 4}, {0, 5}}, {{-32768, 3}, {-5, 1}, {0, 5}, {7, 2}, {32767, 4}}},
      // five records, gaps 2 then 1, traced by hand: the tied 3s are never exchanged with each other
      {{{3, 1}, {2, 2}, {3, 3}, {1, 4}, {3, 5}}, {{1, 4}, {2, 2}, {3, 1}, {3, 3}, {3, 5}}},
      // seven records, gaps 4, 2, 1, traced by hand: the gap-4 exchange moves the third 1 ahead of the
      // second
      {{{9, 1}, {1, 2}, {5, 3}, {1, 4}, {1, 5}, {5, 6}, {0, 7}},
       {{0, 7}, {1, 2}, {1, 5}, {1, 4}, {5, 3}, {5, 6}, {9, 1}}},
  };
  for (const auto& c : cases) {
    auto records = byNode(c.input);
    sortByNode(&records);
    EXPECT_EQ(keysAndTags(records), c.expected);
  }
}

TEST(Sorts, LastTimeComparesBytesUnsigned) {
  std::vector<NodeStats> records(4);
  records[0].lastTime = text8("10:00:00");
  records[1].lastTime = Text8{};  // a node the log never mentioned sorts first
  // As a signed char 0xff would be -1 and sort before the digits; compared unsigned it comes last.
  records[2].lastTime = text8("\xff");
  records[3].lastTime = text8("09:59:59");
  sortByLastTime(&records);
  EXPECT_EQ(records[0].lastTime, Text8{});
  EXPECT_EQ(std::string(text8View(records[1].lastTime)), "09:59:59");
  EXPECT_EQ(std::string(text8View(records[2].lastTime)), "10:00:00");
  EXPECT_EQ(records[3].lastTime[0], 0xff);
}

}  // namespace
}  // namespace quillmere

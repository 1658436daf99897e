/*
 * Checks the CSV and JSON exports of statistics records. Whole fixture files are compared first,
 * then small records isolate the details: empty input, the trimming and decoding of 8-byte text
 * fields, quoting, extreme numbers and the shortest text for a float. Both formats number the
 * records from 1.
 */
#include "qmstat/stats_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/stats_records.h"
#include "tools/fixture_files.h"

namespace quillmere {
namespace {

// NLYEAR.csv and NLYEAR.json are derived from NLYEAR.26 by make_fixtures.py with Python's struct
// module, netTime as the shortest text that packs back to the same four bytes.
TEST(StatsExport, FixtureYearAsCsv) {
  EXPECT_EQ(csvOf(wholeRecords(fixtureImage("NLYEAR.26"))), fixtureText("NLYEAR.csv"));
}

TEST(StatsExport, FixtureYearAsJson) {
  EXPECT_EQ(jsonOf(wholeRecords(fixtureImage("NLYEAR.26"))), fixtureText("NLYEAR.json"));
}

// Without records the CSV still has its heading line, and the JSON is still a valid, empty array.
TEST(StatsExport, EmptyFile) {
  EXPECT_EQ(csvOf({}),
            "record,node,year,month,day,lastDate,lastTime,connects,netTime,msgsTotal,kbTotal,cpsValue,kbSent,kbRecd,"
            "msgsLocal,msgsNet\n");
  EXPECT_EQ(jsonOf({}), "[]\n");
}

TEST(StatsExport, FieldTexts) {
  struct Case {
    std::string_view bytes;  // 8 bytes
    std::string_view expected;
  };
  // Text stops at the first NUL and loses trailing blanks, but keeps leading ones; bytes from 0x80
  // up are decoded from code page 437. Literals with a NUL inside need an explicit length, or the
  // view would end there.
  const Case cases[] = {
      {"03/14/26", "03/14/26"},
      {"        ", ""},
      {std::string_view("\0\0\0\0\0\0\0\0", 8), ""},  // a reset node table element
      {"12:00   ", "12:00"},
      {std::string_view("ab\0cd   ", 8), "ab"},
      {" x      ", " x"},
      {"\x81\xB3      ", "\xC3\xBC\xE2\x94\x82"},
  };
  for (const Case& c : cases) {
    Text8 text{};
    std::copy(c.bytes.begin(), c.bytes.end(), text.begin());
    EXPECT_EQ(fieldText(text), c.expected);
  }
}

TEST(StatsExport, OddValues) {
  NodeStats r = clearedRecord();
  r.lastDate = text8("1,2\"3");
  r.netTime = std::numeric_limits<float>::quiet_NaN();
  // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign is
  // applied.
  r.msgsTotal = -2147483647 - 1;
  std::string csv = csvOf({r});
  // The comma and quote force quoting, with the inner quote doubled. NaN is written as nan here
  // but as null in the JSON, which has no such number.
  EXPECT_EQ(csv.substr(csv.find('\n') + 1), "1,0,0,0,0,\"1,2\"\"3\",,0,nan,-2147483648,0,0,0,0,0,0\n");
  EXPECT_EQ(jsonOf({r}),
            "[\n  {\"record\": 1, \"node\": 0, \"year\": 0, \"month\": 0, \"day\": 0, \"lastDate\": \"1,2\\\"3\", "
            "\"lastTime\": \"\", \"connects\": 0, \"netTime\": null, \"msgsTotal\": -2147483648, \"kbTotal\": 0, "
            "\"cpsValue\": 0, \"kbSent\": 0, \"kbRecd\": 0, \"msgsLocal\": 0, \"msgsNet\": 0}\n]\n");
}

TEST(StatsExport, NetTimeTexts) {
  struct Case {
    float minutes;
    std::string_view expected;
  };
  // The shortest text that gives the same float back: 12.3f must not appear as 12.3000002, nor
  // 1234567 in exponent form.
  const Case cases[] = {{0.0f, "0"}, {12.5f, "12.5"}, {12.3f, "12.3"}, {0.1f, "0.1"}, {1234567.0f, "1234567"}};
  for (const Case& c : cases) {
    NodeStats r;
    r.netTime = c.minutes;
    std::string csv = csvOf({r});
    // Skips the heading line, leaving the single data row.
    std::string row = csv.substr(csv.find('\n') + 1);
    EXPECT_EQ(row, "1,0,0,0,0,,,0," + std::string(c.expected) + ",0,0,0,0,0,0,0\n");
  }
}

}  // namespace
}  // namespace quillmere

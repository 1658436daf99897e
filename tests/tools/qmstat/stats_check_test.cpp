/*
 * Checks the damage report for statistics files, from guessing the kind by file name, through the
 * list of problems in an image, to the full printed report. Most cases build records in memory,
 * encode them to an image, spoil something and compare the problem lines as one text. The kind
 * decides which rules apply: yearly files are checked for repeated node and month pairs, monthly
 * files for twelve records in month order, and unknown ones for length and month range alone.
 */
#include "qmstat/stats_check.h"

#include <gtest/gtest.h>

#include "records/node_stats.h"
#include "tools/fixture_files.h"

namespace quillmere {
namespace {

// A sound record in use: the non-zero connects and date set it apart from a cleared one, which a
// monthly file may hold for an untouched month.
NodeStats nodeMonth(int16_t node, int16_t month) {
  NodeStats r = clearedRecord();
  r.node = node;
  r.year = 2026;
  r.month = month;
  r.day = 1;
  r.connects = 1;
  return r;
}

// Encodes the records back to back, as they lie in a file; extraBytes adds zero bytes for a tail
// that is not a whole record.
std::vector<uint8_t> imageOf(const std::vector<NodeStats>& records, size_t extraBytes = 0) {
  std::vector<uint8_t> image;
  for (const NodeStats& r : records) {
    RecordBytes bytes = encodeRecord(r);
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  image.insert(image.end(), extraBytes, 0);
  return image;
}

// Takes the image by value, so the caller's copy keeps its length. A length beyond the image would
// pad it with zeros.
std::vector<uint8_t> cutTo(std::vector<uint8_t> image, size_t length) {
  image.resize(length);
  return image;
}

// A monthly file: month m's record for m = 1 to 12, the given months left cleared.
std::vector<NodeStats> monthlyRecords(std::initializer_list<int> clearedMonths = {}) {
  std::vector<NodeStats> records;
  for (int16_t m = 1; m <= 12; ++m) records.push_back(nodeMonth(3021, m));
  // Months count from 1 and the vector from 0. A value outside 1 to 12 would write out of bounds.
  for (int m : clearedMonths) records[static_cast<size_t>(m - 1)] = clearedRecord();
  return records;
}

// Ends each line with LF, so an empty list of problems becomes the empty string that the sound
// cases expect.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(StatsCheck, KindFromName) {
  struct Case {
    std::string_view path;
    StatsFileKind expected;
  };
  // Only the last path component counts, in any letter case. The name must start with the known
  // stem and have a dot after it, though nothing need follow the dot: "NLMONTH." is monthly,
  // "NLYEAR" is unknown.
  const Case cases[] = {
      {"NLYEAR.26", StatsFileKind::yearly},
      {"NETLOG/NLYEAR.94", StatsFileKind::yearly},
      {"C:\\BBS\\NETLOG\\nlyear.05", StatsFileKind::yearly},
      {"nlMonth.26", StatsFileKind::monthly},
      {"/x/NLMONTH.", StatsFileKind::monthly},
      {"NLYEAR", StatsFileKind::unknown},
      {"NLYEAR.26/DAYSTAT.DOC", StatsFileKind::unknown},
      {"OLD-NLYEAR.26", StatsFileKind::unknown},
      {"", StatsFileKind::unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(kindFromName(c.path), c.expected) << c.path;
}

TEST(StatsCheck, EachKindOfDamage) {
  struct Case {
    std::string_view what;
    std::vector<uint8_t> image;
    StatsFileKind kind;
    std::string_view expected;
  };
  std::vector<NodeStats> year = {nodeMonth(1, 1), nodeMonth(3021, 1), nodeMonth(1, 2)};
  std::vector<NodeStats> monthly = monthlyRecords({4, 5});
  std::vector<NodeStats> swapped = monthlyRecords();
  // Indexes 2 and 7 are records 3 and 8, so March and August trade places and both are reported.
  std::swap(swapped[2], swapped[7]);
  std::vector<NodeStats> badYear = year;
  // Spoils record 2, then appends records 4 and 5. The cleared fifth one has month 0, which is
  // damage in a yearly file although a monthly file accepts such a record.
  badYear[1].month = 13;
  badYear.push_back(nodeMonth(4051, -1));
  badYear.push_back(clearedRecord());
  std::vector<NodeStats> twice = year;
  // Record 4 repeats record 2, and records 5 and 6 both repeat record 1. Each repeat is traced to
  // the first occurrence, so record 6 names record 1 and not record 5.
  twice.push_back(nodeMonth(3021, 1));
  twice.push_back(nodeMonth(1, 1));
  twice.push_back(nodeMonth(1, 1));
  std::vector<NodeStats> badMonthly = monthlyRecords();
  badMonthly[5].month = 0;  // month 0 in a record that has had traffic added
  // A month outside the calendar gets the range message alone, without a second line about being
  // in the wrong record.
  badMonthly[8].month = 99;
  // With an unknown kind, month 14 is still reported but the cleared record is not, since it could
  // be an untouched month.
  std::vector<NodeStats> unknownKind = {nodeMonth(1, 14), clearedRecord()};

  // Lines come in record order, then the cut-off tail, then the record count. The tail is numbered
  // one past the whole records: 231 = 3 * 58 + 57 names record 4. Only whole records count towards
  // twelve, so 701 = 12 * 58 + 5 reports just the tail, while 650 = 11 * 58 + 12 reports both the
  // tail and the count.
  const Case cases[] = {
      {"a sound yearly file", imageOf(year), StatsFileKind::yearly, ""},
      {"an empty yearly file", {}, StatsFileKind::yearly, ""},
      {"a new monthly file", imageOf(std::vector<NodeStats>(12, clearedRecord())), StatsFileKind::monthly, ""},
      {"a monthly file with untouched months", imageOf(monthly), StatsFileKind::monthly, ""},
      {"a cut-off yearly file", imageOf(year, 57), StatsFileKind::yearly,
       "record 4: cut off, length 231 bytes is not a multiple of 58 (3 whole records and 57 bytes over)\n"},
      {"one stray byte", imageOf({}, 1), StatsFileKind::unknown,
       "record 1: cut off, length 1 bytes is not a multiple of 58 (0 whole records and 1 bytes over)\n"},
      {"months no calendar has", imageOf(badYear), StatsFileKind::yearly,
       "record 2: month 13 is outside 1 to 12\n"
       "record 4: month -1 is outside 1 to 12\n"
       "record 5: month 0 is outside 1 to 12\n"},
      {"pairs met again", imageOf(twice), StatsFileKind::yearly,
       "record 4: node 3021 month 1 again, first in record 2\n"
       "record 5: node 1 month 1 again, first in record 1\n"
       "record 6: node 1 month 1 again, first in record 1\n"},
      {"a monthly file short of December", imageOf(std::vector<NodeStats>(11, clearedRecord())), StatsFileKind::monthly,
       "file: 11 whole records, a monthly file holds exactly 12\n"},
      {"a monthly file with a thirteenth record", imageOf(std::vector<NodeStats>(13, clearedRecord())),
       StatsFileKind::monthly, "file: 13 whole records, a monthly file holds exactly 12\n"},
      {"an empty monthly file", {}, StatsFileKind::monthly, "file: 0 whole records, a monthly file holds exactly 12\n"},
      {"months in the wrong records", imageOf(swapped), StatsFileKind::monthly,
       "record 3: holds month 8, not month 3\n"
       "record 8: holds month 3, not month 8\n"},
      {"bad months in a monthly file", imageOf(badMonthly), StatsFileKind::monthly,
       "record 6: month 0 is outside 1 to 12\n"
       "record 9: month 99 is outside 1 to 12\n"},
      {"unknown kind: pairs are not keys", imageOf(std::vector<NodeStats>(12, nodeMonth(1, 1))), StatsFileKind::unknown,
       ""},
      {"unknown kind: length and months only", imageOf(unknownKind, 3), StatsFileKind::unknown,
       "record 1: month 14 is outside 1 to 12\n"
       "record 3: cut off, length 119 bytes is not a multiple of 58 (2 whole records and 3 bytes over)\n"},
      {"a cut-off monthly file", imageOf(monthlyRecords(), 5), StatsFileKind::monthly,
       "record 13: cut off, length 701 bytes is not a multiple of 58 (12 whole records and 5 bytes over)\n"},
      {"a monthly file cut inside December", cutTo(imageOf(monthlyRecords()), 650), StatsFileKind::monthly,
       "record 12: cut off, length 650 bytes is not a multiple of 58 (11 whole records and 12 bytes over)\n"
       "file: 11 whole records, a monthly file holds exactly 12\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joined(damageIn(c.image, c.kind)), c.expected) << c.what;
  }
}

// The .check files hold the reports make_fixtures.py wrote down for the damage it built in.
TEST(StatsCheck, ReportsOnTheFixtures) {
  struct Case {
    std::string_view file;
    std::string_view report;
    bool damaged;
  };
  const Case cases[] = {
      {"NLYEAR.26", "NLYEAR.check", false},
      {"damaged/NLYEAR.26", "damaged/NLYEAR.check", true},
      {"damaged/nlmonth.26", "damaged/nlmonth.check", true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a report that never sets the flag fails.
    bool damaged = !c.damaged;
    EXPECT_EQ(checkReport(c.file, fixtureImage(c.file), kindFromName(c.file), &damaged), fixtureText(c.report));
    EXPECT_EQ(damaged, c.damaged) << c.file;
  }
}

// Spells out the report's layout: a heading with name, kind and size, the problems indented by two
// spaces, and a closing verdict. The flag is true before the first call and false before the
// second, so both calls must write it.
TEST(StatsCheck, ReportOfAnUnknownKind) {
  bool damaged = true;
  EXPECT_EQ(checkReport("NODES.DAT", {}, StatsFileKind::unknown, &damaged),
            "NODES.DAT: kind unknown from the name, length and months only, 0 bytes\nno damage found\n");
  EXPECT_FALSE(damaged);
  EXPECT_EQ(checkReport("X", imageOf({}, 2), StatsFileKind::unknown, &damaged),
            "X: kind unknown from the name, length and months only, 2 bytes\n"
            "  record 1: cut off, length 2 bytes is not a multiple of 58 (0 whole records and 2 bytes over)\n"
            "damaged: 1 problem\n");
  EXPECT_TRUE(damaged);
}

}  // namespace
}  // namespace quillmere

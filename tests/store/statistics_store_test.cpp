#include "store/statistics_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/stats_file.h"
#include "support/record_images.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::imageOf;
using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

NodeStats element(int16_t node, const std::string& date, const std::string& time, int16_t connects = 1) {
  NodeStats e;
  e.node = node;
  e.lastDate = text8(date);
  e.lastTime = text8(time);
  e.month = static_cast<int16_t>(std::stoi(date.substr(0, 2)));
  e.day = static_cast<int16_t>(std::stoi(date.substr(3, 2)));
  e.year = static_cast<int16_t>(2000 + std::stoi(date.substr(6, 2)));
  e.connects = connects;
  e.kbSent = e.kbTotal = 10 * connects;
  e.cpsValue = 2400 * connects;
  e.netTime = 1.5f;
  return e;
}

TEST(MarkTests, MonthlyByDateAndTimeThenByDayYearlyByWholeDate) {
  struct Case {
    std::string name;
    NodeStats node;
    NodeStats mark;
    bool month;
    bool year;
  };
  const Case cases[] = {
      {"same date, later time", element(1, "12/05/26", "10:00:01"), element(2, "12/05/26", "10:00:00"), true, true},
      {"same date and time", element(1, "12/05/26", "10:00:00"), element(2, "12/05/26", "10:00:00"), false, false},
      {"same date, earlier time", element(1, "12/05/26", "09:00:00"), element(2, "12/05/26", "10:00:00"), false, false},
      {"later day, earlier time", element(1, "12/06/26", "00:10:00"), element(2, "12/05/26", "23:59:00"), true, true},
      {"earlier day, later time", element(1, "12/05/26", "23:59:50"), element(2, "12/06/26", "00:10:00"), false, false},
      // a mark of last year is passed: the monthly test, by the day, is not
      {"next year's January", element(1, "01/01/27", "00:10:00"), element(2, "12/31/26", "23:00:00"), false, true},
      {"a cleared mark", element(1, "12/05/26", "10:00:00"), clearedRecord(), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passesMonthMark(c.node, c.mark), c.month) << c.name;
    EXPECT_EQ(passesYearMark(c.node, c.mark, 2027), c.year) << c.name;
  }
}

TEST(MarkTests, AYearlyMarkOfAnEarlierYearIsAlwaysPassed) {
  // The first days of January bring last December's connections into this year's file as
  // month-12 records; in this year's December they must not hold the new connections back.
  // Marks are ordered by year first, then as texts; texts that are no dates come before every
  // date, so a damaged or far-future date in a record blocks no more than before.
  struct Case {
    std::string name;
    std::string elementDate;
    Text8 markDate;
    int16_t systemYear;
    bool passes;
  };
  const Case cases[] = {
      {"this December after last December's 31st", "12/05/27", text8("12/31/26"), 2027, true},
      {"this December's first day after last December's last", "12/01/27", text8("12/31/26"), 2027, true},
      {"two years on", "06/01/28", text8("07/01/26"), 2028, true},
      {"across a century end", "12/02/00", text8("12/31/99"), 2000, true},
      {"the same year, an earlier date", "12/05/27", text8("12/31/27"), 2027, false},
      {"the same year, a later date", "12/31/27", text8("12/05/27"), 2027, true},
      {"a later year in the record", "01/05/26", text8("12/01/27"), 2027, false},
      // the year decides also where the month would not: otherwise the two marks would take
      // turns, and every run over the same logs would add the node again
      {"a later year in the record, a later month in the log", "12/05/27", text8("01/02/28"), 2027, false},
      {"a far-future year in the record", "12/05/27", text8("12/31/76"), 2027, false},
      {"80 read as 1980, an earlier year", "12/05/27", text8("12/31/80"), 2027, true},
      // no dates come before every date, and among themselves compare as texts
      {"a damaged year in the record", "12/05/27", text8("12/31/2x"), 2027, true},
      {"a damaged month in the record", "12/05/27", text8("1a/31/26"), 2027, true},
      {"a damaged date in the log", "1a/05/27", text8("12/31/26"), 2027, false},
      {"damaged dates in both", "12/3x/27", text8("12/2x/27"), 2027, true},
      {"eight blanks", "12/05/27", text8(""), 2027, true},
  };
  for (const auto& c : cases) {
    NodeStats node = element(1, "12/05/27", "01:00:00");
    node.lastDate = text8(c.elementDate);
    NodeStats mark = element(1, "12/31/26", "23:00:00");
    mark.lastDate = c.markDate;
    EXPECT_EQ(passesYearMark(node, mark, c.systemYear), c.passes) << c.name;
  }
}

TEST(AddedRecord, SumsAndAveragesTheRate) {
  NodeStats stored = element(9, "12/01/26", "01:00:00", 3);
  stored.cpsValue = 2400;
  NodeStats added = element(5, "12/02/26", "02:00:00", 2);
  added.cpsValue = 1201;
  NodeStats r = addedRecord(added, stored);
  EXPECT_EQ(r.node, 5);
  EXPECT_EQ(r.connects, 5);
  EXPECT_EQ(r.cpsValue, 1800);  // 3601 / 2 rounded down
  EXPECT_EQ(r.netTime, 3.0f);
  EXPECT_EQ(std::string(text8View(r.lastDate)), "12/02/26");
  stored.cpsValue = 0;
  EXPECT_EQ(addedRecord(added, stored).cpsValue, 1201);  // no stored rate: the node's own
}

std::vector<NodeStats> heldRecords(const StatisticsFiles& files, const std::string& path) {
  std::vector<NodeStats> records;
  auto found = files.held.find(path);
  if (found != files.held.end()) imageRecords(found->second.image, &records);
  return records;
}

TEST(UpdateMonthFile, NewFilesStartWithTwelveClearedRecordsAndRatesAreAveraged) {
  std::vector<NodeStats> nodes = {element(1, "12/05/26", "10:00:00", 2), element(2, "12/05/26", "09:00:00", 1),
                                  element(3, "12/05/26", "10:00:00", 1), element(4, "13/05/26", "11:00:00", 1),
                                  element(5, "01/01/27", "00:01:00", 4)};
  // At place 5, a callout node the log never mentioned: held as an element of its own, or not.
  std::vector<NodeStats> held = nodes;
  std::vector<uint32_t> heldPlaces = {0, 1, 2, 3, 4};
  nodes.push_back(NodeStats{});
  nodes.back().node = 6;
  std::vector<uint32_t> places = {0, 1, 2, 3, 4, 5};
  StatisticsFiles files;
  holdStatisticsFile(&files, "NETLOG\\NLMONTH.26", newMonthFileImage(), false);
  holdStatisticsFile(&files, "NETLOG\\NLMONTH.27", newMonthFileImage(), false);
  StatisticsFiles heldFiles = files;
  updateMonthFile(&nodes, &places, nodes.size(), &files);
  updateMonthFile(&held, &heldPlaces, 6, &heldFiles);
  for (const std::string path : {"NETLOG\\NLMONTH.26", "NETLOG\\NLMONTH.27"}) {
    EXPECT_EQ(heldFiles.held[path].image, files.held[path].image) << path;
  }
  ASSERT_EQ(held.size(), 5u);
  for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(held[k].node, nodes[k + 1].node);
  // Sorted by time, ties where the gap passes leave them (traced by hand: node 3 ends before node 1);
  // every node with connections has its average rate, also node 4 with its damaged month 13.
  std::vector<int16_t> order;
  for (const auto& n : nodes) order.push_back(n.node);
  EXPECT_EQ(order, (std::vector<int16_t>{6, 5, 2, 3, 1, 4}));
  EXPECT_EQ(nodes[4].cpsValue, 2400);
  EXPECT_EQ(nodes[5].cpsValue, 2400);
  std::vector<NodeStats> months = heldRecords(files, "NETLOG\\NLMONTH.26");
  ASSERT_EQ(months.size(), 12u);
  // Node 2 (09:00), then node 3 (10:00) pass; node 1 shares node 3's date and time and is held back.
  EXPECT_EQ(months[11].connects, 2);
  EXPECT_EQ(months[11].node, 3);
  EXPECT_EQ(months[11].cpsValue, 2400);
  EXPECT_EQ(encodeRecord(months[0]), encodeRecord(clearedRecord()));
  months = heldRecords(files, "NETLOG\\NLMONTH.27");
  EXPECT_EQ(months[0].connects, 4);  // next year's file for the node that crossed midnight
  EXPECT_EQ(files.held["NETLOG\\NLMONTH.26"].image.size(), 696u);
}

TEST(UpdateYearFile, AppendsUpdatesInPlaceAndNeverLeavesAGap) {
  // A file whose pair (7, 12) stands twice: the lower record is the one updated.
  StatisticsFiles files;
  holdStatisticsFile(&files, "NETLOG\\NLYEAR.26",
                     imageOf({element(7, "12/01/26", "01:00:00"), element(8, "12/01/26", "01:00:00"),
                              element(7, "12/01/26", "01:00:00")}),
                     true);
  NodeStats refused = element(9, "12/01/26", "01:00:00");
  refused.lastDate = text8("\x01");  // below the blanks of a cleared record: refused, not appended
  std::vector<NodeStats> nodes = {element(7, "12/02/26", "01:00:00"), element(8, "12/01/26", "00:30:00"), refused,
                                  element(10, "12/02/26", "05:00:00"), element(11, "12/02/26", "05:00:00", 0)};
  updateYearFile(nodes, 2026, &files);
  std::vector<NodeStats> records = heldRecords(files, "NETLOG\\NLYEAR.26");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].connects, 2);  // updated
  EXPECT_EQ(records[1].connects, 1);  // mark not passed
  EXPECT_EQ(records[2].connects, 1);  // the duplicate pair is left alone
  EXPECT_EQ(records[3].node, 10);     // appended; nothing for the refused node or the one without connections
  EXPECT_TRUE(files.held["NETLOG\\NLYEAR.26"].changed);
}

TEST(UpdateYearFile, AFileCutInsideARecordKeepsItsBytesAndGrowsByWholeRecords) {
  // 87 bytes: 1.5 records, counted as 2, the second padded with zero bytes; the next record
  // goes where record 3 stands, so the padding becomes part of the file.
  std::vector<uint8_t> damaged(87, 'x');
  StatisticsFiles files;
  holdStatisticsFile(&files, "NETLOG\\NLYEAR.26", damaged, true);
  updateYearFile({element(7, "12/02/26", "01:00:00")}, 2026, &files);
  const std::vector<uint8_t>& after = files.held["NETLOG\\NLYEAR.26"].image;
  ASSERT_EQ(after.size(), 3 * kRecordSize);
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 87), damaged);
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + 87, after.begin() + 116), std::vector<uint8_t>(29, 0));
  EXPECT_EQ(decodeRecord(after.data() + 2 * kRecordSize).node, 7);
}

TEST(SaveStatisticsFiles, WritesOnlyChangedAndNewFilesUnderTheirExistingNames) {
  TempDir dir;
  std::filesystem::create_directory(dir / "netlog");
  writeFile(dir / "netlog/nlyear.26", "old");
  writeFile(dir / "netlog/NLMONTH.25", "kept");
  std::string base = (dir / "NETLOG").string() + "\\";
  StatisticsFiles files;
  holdStatisticsFile(&files, base + "NLMONTH.25", {'k'}, true);  // loaded, never changed
  holdStatisticsFile(&files, base + "NLMONTH.26", newMonthFileImage(), false);
  holdStatisticsFile(&files, base + "NLYEAR.26", imageOf({element(7, "12/02/26", "01:00:00")}), true);
  files.held[base + "NLYEAR.26"].changed = true;  // as a fold leaves it
  std::string err;
  ASSERT_TRUE(saveStatisticsFiles(&files, &err)) << err;
  EXPECT_EQ(readFile(dir / "netlog/NLMONTH.25"), "kept");
  EXPECT_EQ(readFile(dir / "netlog/NLMONTH.26").size(), 12 * kRecordSize);
  EXPECT_EQ(readFile(dir / "netlog/nlyear.26").size(), kRecordSize);
  // The existing spelling was used, and no second directory made beside it (looked up by listing,
  // since a file system that ignores case finds NETLOG too).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"netlog"});
}

}  // namespace
}  // namespace quillmere

#include "store/statistics_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/statistics_files.h"
#include "support/record_images.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::imageOf;
using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

NodeStats element(int16_t node, const std::string& date, const std::string& time, int16_t connects = 1) {
  return quillmere::testing::nodeTotals(node, date, time, connects);
}

TEST(AddedRecord, SumsAndTakesTheMeanRateOverEveryConnection) {
  NodeStats stored = element(9, "12/01/26", "01:00:00", 3);
  NodeStats added = element(5, "12/02/26", "02:00:00", 2);
  NodeStats r = addedRecord(added, stored);
  EXPECT_EQ(r.node, 5);
  EXPECT_EQ(r.connects, 5);
  EXPECT_EQ(r.netTime, 3.0f);
  EXPECT_EQ(std::string(text8View(r.lastDate)), "12/02/26");
  // The stored rate weighs as many connections as the record holds; what is taken brings the sum of
  // its connections' rates.
  struct Case {
    std::string name;
    int16_t storedConnects;
    int32_t storedRate;
    int16_t takenConnects;
    int32_t takenRates;
    int32_t rate;
    int16_t connects;
  };
  const Case cases[] = {
      {"100 at 2400, then one at 300", 100, 2400, 1, 300, 2379, 101},   // 240300 / 101 = 2379.2
      {"3 at 2400, then two summing 2402", 3, 2400, 2, 2402, 1920, 5},  // 9602 / 5 = 1920.4
      {"a half goes down to the even", 1, 2401, 1, 2400, 2400, 2},
      {"a half goes up to the even", 1, 2403, 1, 2404, 2404, 2},
      {"no connections stored: the taken ones' average, rounded down", 0, 0, 2, 2403, 1201, 2},
      {"a stored rate without connections weighs nothing", 0, 9999, 1, 1200, 1200, 1},
      {"a damaged negative count weighs nothing", -5, 2400, 2, 2401, 1200, -3},
      {"the count stays at 32767", 32760, 2400, 10, 24000, 2400, 32767},
      {"and stays there", 32767, 2400, 1, 2400, 2400, 32767},
  };
  for (const Case& c : cases) {
    stored.connects = c.storedConnects;
    stored.cpsValue = c.storedRate;
    added.connects = c.takenConnects;
    added.cpsValue = c.takenRates;
    NodeStats sum = addedRecord(added, stored);
    EXPECT_EQ(sum.cpsValue, c.rate) << c.name;
    EXPECT_EQ(sum.connects, c.connects) << c.name;
  }
}

std::vector<NodeStats> heldRecords(const StatisticsFiles& files, const std::string& path) {
  std::vector<NodeStats> records;
  auto found = files.held.find(path);
  if (found != files.held.end()) imageRecords(found->second.image, &records);
  return records;
}

// What a node's connections of a month bring, the same to both files.
MonthTotals totalsOf(const NodeStats& e) { return MonthTotals{e, e, e.lastTime}; }

std::vector<MonthTotals> totalsOfAll(const std::vector<NodeStats>& elements) {
  std::vector<MonthTotals> totals;
  for (const NodeStats& e : elements) totals.push_back(totalsOf(e));
  return totals;
}

TEST(UpdateMonthFile, NewFilesStartWithTwelveClearedRecordsAndEveryNodeIsAdded) {
  std::vector<MonthTotals> nodes =
      totalsOfAll({element(1, "12/05/26", "10:00:00", 2), element(2, "12/05/26", "09:00:00", 1),
                   element(3, "12/05/26", "10:00:00", 1), element(4, "13/05/26", "11:00:00", 1),
                   element(5, "01/01/27", "00:01:00", 4)});
  // At place 5, a callout node the log never mentioned: held as an element of its own, or not.
  std::vector<MonthTotals> held = nodes;
  std::vector<uint32_t> heldPlaces = {0, 1, 2, 3, 4};
  nodes.push_back(MonthTotals{});
  nodes.back().monthly.node = 6;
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
  for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(held[k].monthly.node, nodes[k + 1].monthly.node);
  // Sorted by time, ties where the gap passes leave them (traced by hand: node 3 ends before node 1).
  std::vector<int16_t> order;
  for (const auto& n : nodes) order.push_back(n.monthly.node);
  EXPECT_EQ(order, (std::vector<int16_t>{6, 5, 2, 3, 1, 4}));
  std::vector<NodeStats> months = heldRecords(files, "NETLOG\\NLMONTH.26");
  ASSERT_EQ(months.size(), 12u);
  // Node 2 (09:00), node 3 (10:00) and node 1, which shares node 3's date and time, all count; the
  // record names the node added last.
  EXPECT_EQ(months[11].connects, 4);
  EXPECT_EQ(months[11].node, 1);
  EXPECT_EQ(months[11].day, 5);
  EXPECT_EQ(std::string(text8View(months[11].lastTime)), "10:00:00");
  EXPECT_EQ(months[11].cpsValue, 2400);
  EXPECT_EQ(encodeRecord(months[0]), encodeRecord(clearedRecord()));
  months = heldRecords(files, "NETLOG\\NLMONTH.27");
  EXPECT_EQ(months[0].connects, 4);  // next year's file for the node that crossed midnight
  EXPECT_EQ(files.held["NETLOG\\NLMONTH.26"].image.size(), 696u);
}

TEST(UpdateMonthFile, TheMarkIsTheLatestConnectionTheRecordHolds) {
  // A log that runs past midnight: node 1's last call, on the 29th at 00:05, sorts before node
  // 3050's of 23:58 on the 28th. Both are added; the mark stays at the 29th's, the later by day.
  // Then a record whose mark lies beyond what a node brings keeps it (the node's connections came
  // after the mark as it stood before the log), and one whose mark lies before takes the node's.
  StatisticsFiles files;
  holdStatisticsFile(&files, "NETLOG\\NLMONTH.26", newMonthFileImage(), false);
  std::vector<MonthTotals> nodes =
      totalsOfAll({element(3050, "12/28/26", "23:58:00"), element(1, "12/29/26", "00:05:00")});
  std::vector<uint32_t> places = {0, 1};
  updateMonthFile(&nodes, &places, 2, &files);
  NodeStats december = heldRecords(files, "NETLOG\\NLMONTH.26")[11];
  EXPECT_EQ(december.connects, 2);
  EXPECT_EQ(december.kbTotal, 20);
  EXPECT_EQ(december.node, 3050);
  EXPECT_EQ(december.day, 29);
  EXPECT_EQ(std::string(text8View(december.lastDate)), "12/29/26");
  EXPECT_EQ(std::string(text8View(december.lastTime)), "00:05:00");
  nodes = totalsOfAll({element(7, "12/29/26", "00:01:00")});
  updateMonthFile(&nodes, &places, 1, &files);
  december = heldRecords(files, "NETLOG\\NLMONTH.26")[11];
  EXPECT_EQ(december.connects, 3);
  EXPECT_EQ(december.node, 7);
  EXPECT_EQ(std::string(text8View(december.lastTime)), "00:05:00");
  nodes = totalsOfAll({element(8, "12/30/26", "00:00:01")});
  updateMonthFile(&nodes, &places, 1, &files);
  december = heldRecords(files, "NETLOG\\NLMONTH.26")[11];
  EXPECT_EQ(december.connects, 4);
  EXPECT_EQ(december.day, 30);
  EXPECT_EQ(std::string(text8View(december.lastTime)), "00:00:01");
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
  std::vector<MonthTotals> nodes =
      totalsOfAll({element(7, "12/02/26", "01:00:00"), element(8, "12/01/26", "00:30:00"), refused,
                   element(10, "12/02/26", "05:00:00"), element(11, "12/02/26", "05:00:00", 0)});
  std::string err;
  ASSERT_TRUE(updateYearFile(&nodes, 2026, &files, &err)) << err;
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
  std::vector<MonthTotals> nodes = totalsOfAll({element(7, "12/02/26", "01:00:00")});
  std::string err;
  ASSERT_TRUE(updateYearFile(&nodes, 2026, &files, &err)) << err;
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

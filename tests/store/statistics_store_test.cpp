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
  return quillmere::testing::nodeTotals(node, date, time, connects);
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

// What a node's connections of a month bring, the same to both files.
MonthTotals totalsOf(const NodeStats& e) { return MonthTotals{e, e, e.lastTime}; }

std::vector<MonthTotals> totalsOfAll(const std::vector<NodeStats>& elements) {
  std::vector<MonthTotals> totals;
  for (const NodeStats& e : elements) totals.push_back(totalsOf(e));
  return totals;
}

TEST(UpdateMonthFile, NewFilesStartWithTwelveClearedRecordsAndRatesAreAveraged) {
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
  std::vector<MonthTotals> nodes =
      totalsOfAll({element(7, "12/02/26", "01:00:00"), element(8, "12/01/26", "00:30:00"), refused,
                   element(10, "12/02/26", "05:00:00"), element(11, "12/02/26", "05:00:00", 0)});
  updateYearFile(&nodes, 2026, &files);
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
  updateYearFile(&nodes, 2026, &files);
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

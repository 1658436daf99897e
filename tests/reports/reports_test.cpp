// The node, local-area and month-by-month reports over records of a busy year: counts summed past
// the 16 bits of a record's count, and the rate of several records the mean of their rates weighted
// by their counts.
#include "reports/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

NodeStats record(int16_t node, int16_t month, int16_t connects, int32_t rate) {
  NodeStats r;
  r.node = node;
  r.year = 2026;
  r.month = month;
  r.connects = connects;
  r.kbSent = r.kbTotal = 1000;
  r.cpsValue = rate;
  return r;
}

// The five columns (or more) of the figure after a label, in the section after `from`.
std::string figureAfter(const std::string& text, const std::string& from, const std::string& words) {
  size_t at = text.find(from);
  if (at == std::string::npos) return "no " + from;
  std::string label = words +
                      " \x03"
                      "0: \x03"
                      "1";
  at = text.find(label, at);
  if (at == std::string::npos) return "no " + words;
  size_t start = at + label.size();
  return text.substr(start, text.find_first_of("\x03", start) - start);
}

TEST(Reports, CountsSumPastSixteenBits) {
  // Two nodes of the area with 20,000 connections a month, two months each: 40,000 a node, 80,000
  // in the year, which a 16-bit sum would show as 14,464.
  std::vector<NodeStats> year = {record(3021, 1, 20000, 2400), record(3050, 1, 20000, 2400),
                                 record(3021, 2, 20000, 2400), record(3050, 2, 20000, 2400)};
  std::string local = localAreaReportText(year, 2026, "303", 3000, 3099, false);
  EXPECT_EQ(figureAfter(local,
                        "Node \x03"
                        "0: \x03"
                        "2 3021",
                        "Connections"),
            "40000       ");
  EXPECT_EQ(figureAfter(local, "Yearly Summary", "Total Connects"), "80000                       ");
  std::string months = monthlyBreakdownText(year, 2026, false);
  EXPECT_EQ(figureAfter(months, "Monthly Statistics for Feb", "Total Connects"), "40000                      ");
  EXPECT_EQ(figureAfter(months, "Yearly Summary", "Total Connects"), "80000                       ");
  std::string node = nodeReportText(year, 3021, 2026, false);
  EXPECT_EQ(figureAfter(node, "Yearly Summary", "Total Connects"), "40000                       ");
}

TEST(Reports, TheRateOfSeveralRecordsIsTheirMeanWeightedByTheirCounts) {
  struct Case {
    std::string name;
    std::vector<NodeStats> records;  // all of node 3021 in January
    std::string rate;
  };
  const Case cases[] = {
      {"one record", {record(3021, 1, 5, 2400)}, " 2400"},
      {"2400, 1200 and 1000 over one connection each",
       {record(3021, 1, 1, 2400), record(3021, 1, 1, 1200), record(3021, 1, 1, 1000)},
       " 1533"},
      {"100 connections at 2400, one at 300", {record(3021, 1, 100, 2400), record(3021, 1, 1, 300)}, " 2379"},
      {"a half goes to the even", {record(3021, 1, 1, 2401), record(3021, 1, 1, 2400)}, " 2400"},
      {"a record of no connections weighs nothing",
       {record(3021, 1, 3, 2000), record(3021, 1, 0, 9999), record(3021, 1, -1, 100)},
       " 2000"},
  };
  for (const Case& c : cases) {
    std::string local = localAreaReportText(c.records, 2026, "303", 3000, 3099, false);
    EXPECT_EQ(figureAfter(local, "Annual Statistics", "Avg CPS").substr(0, 5), c.rate) << c.name;
    std::string months = monthlyBreakdownText(c.records, 2026, false);
    EXPECT_EQ(figureAfter(months, "Monthly Statistics for Jan", "Avg CPS").substr(2, 5), c.rate) << c.name;
  }
  // Records that all weigh nothing give no rate; the month is shown by its count alone when that is
  // above 0, and here it is not.
  std::vector<NodeStats> none = {record(3021, 1, 0, 2400)};
  EXPECT_EQ(monthlyBreakdownText(none, 2026, false).find("Monthly Statistics for Jan"), std::string::npos);
}

}  // namespace
}  // namespace quillmere

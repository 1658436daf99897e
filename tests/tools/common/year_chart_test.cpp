/*
 * Checks the yearly traffic chart in two stages: records are summed into twelve monthly totals,
 * and the totals are drawn as SVG. The fixture test runs the whole path from file image to drawing
 * and compares the text exactly. The others feed small hand-made years, so that single bars,
 * labels and escapes can be looked up in the output by their text.
 */
#include "common/year_chart.h"

#include <gtest/gtest.h>

#include "common/stats_records.h"
#include "tools/fixture_files.h"

namespace quillmere {
namespace {

// Starts from a cleared record, so only the month and the two charted values differ between cases.
NodeStats traffic(int16_t month, int32_t kilobytes, int16_t connects) {
  NodeStats r = clearedRecord();
  r.month = month;
  r.kbTotal = kilobytes;
  r.connects = connects;
  return r;
}

// The search resumes one character after each hit, so overlapping matches would count too; part
// must not be empty.
size_t countOf(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(YearChart, SumsEachMonthOverItsNodes) {
  std::array<MonthTraffic, 12> months = trafficByMonth({
      traffic(1, 100, 2), traffic(1, 2147483647, 32767), traffic(12, 5, 1), traffic(0, 999, 9), traffic(13, 999, 9),
      traffic(-1, 999, 9),  // no such months: left out
  });
  // 100 + 2147483647 is past the 32-bit maximum, and the connects, 2 + 32767, are past the 16-bit
  // one, so the totals need wider types than the record's fields.
  EXPECT_EQ(months[0].kilobytes, 2147483747);  // no 32-bit wrap in the sum
  EXPECT_EQ(months[0].connects, 32769);
  EXPECT_EQ(months[11].kilobytes, 5);
  EXPECT_EQ(months[11].connects, 1);
  for (size_t m = 1; m < 11; ++m) {
    EXPECT_EQ(months[m].kilobytes, 0) << m;
    EXPECT_EQ(months[m].connects, 0) << m;
  }
}

// NLYEAR.svg is drawn from NLYEAR.26 by make_fixtures.py, to the geometry written down there; the
// title names the file alone, whatever directory it was read from.
TEST(YearChart, FixtureYear) {
  for (std::string_view path : {"NLYEAR.26", "bbs/NETLOG/NLYEAR.26", "C:\\BBS\\NETLOG\\NLYEAR.26"}) {
    std::string svg = fileChartSvg(wholeRecords(fixtureImage("NLYEAR.26")), path);
    // The chart comes without an XML declaration, which the standalone fixture has, so it is put
    // in front before comparing.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg, fixtureText("NLYEAR.svg")) << path;
  }
}

TEST(YearChart, AnEmptyYearHasOnlyFlatBars) {
  std::string svg = yearChartSvg(trafficByMonth({}), "<empty> & \"quiet\"");
  // Two bars for each of twelve months make 24, while only one of the two carries a label with a
  // decimal, hence 12. An all-zero year must not divide by its maximum of zero.
  EXPECT_EQ(countOf(svg, "height=\"0.0\""), 24u);
  EXPECT_EQ(countOf(svg, ">0.0</text>"), 12u);
  EXPECT_NE(svg.find("aria-label=\"&lt;empty&gt; &amp; &quot;quiet&quot;\""), std::string::npos);
  EXPECT_EQ(svg.find("<empty>"), std::string::npos);
}

TEST(YearChart, TallestMonthFillsTheChartAndNegativesStayFlat) {
  std::string svg = yearChartSvg(trafficByMonth({traffic(3, 2000, 4), traffic(4, 1000, 1), traffic(5, -500, 0)}), "t");
  // A full bar is 130 high and stands on y = 220, so it starts at 90. April has half of March's
  // kilobytes: 65 high, starting at 220 - 65 = 155. Columns are 48 apart.
  EXPECT_NE(svg.find("<rect x=\"136\" y=\"90.0\" width=\"32\" height=\"130.0\""), std::string::npos);  // March
  EXPECT_NE(svg.find("<rect x=\"184\" y=\"155.0\" width=\"32\" height=\"65.0\""), std::string::npos);  // April
  EXPECT_NE(svg.find("<rect x=\"232\" y=\"220.0\" width=\"32\" height=\"0.0\""), std::string::npos);   // May
  EXPECT_NE(svg.find(">-0.5</text>"), std::string::npos);
  // The connects have a scale and baseline of their own: 1 of 4 is 130 / 4 = 32.5 high, and 430 -
  // 32.5 = 397.5.
  EXPECT_NE(svg.find("<rect x=\"184\" y=\"397.5\" width=\"32\" height=\"32.5\""), std::string::npos);  // 1 of 4
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos);
}

}  // namespace
}  // namespace quillmere

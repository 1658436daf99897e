/*
 * Checks the look of the reports: every drawn shape must fill its exact number of bytes and screen
 * columns, and whole reports must have the expected number of lines and figures. Two helpers carry
 * the tests: one measures a line without its colour codes, the other cuts a report at its CR LF
 * line ends. The last test builds each report twice, with message counts known and unknown, and
 * derives the expected second text from the first by a regular expression.
 */
#include "reports/bulletin_shapes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "reports/daily_bulletin.h"
#include "reports/reports.h"

namespace quillmere {
namespace {

// Screen columns of a line: bytes without colour codes and without the line end.
size_t screenColumns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // A colour code is two bytes, 0x03 and one digit. The extra step skips the digit, which would
    // otherwise count as a column.
    if (line[i] == '\x03') {
      ++i;
    } else if (line[i] != '\r' && line[i] != '\n') {
      ++columns;
    }
  }
  return columns;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and so need a
    // void function. An unterminated rest fails the test, and the break below leaves it out of the
    // result.
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(BulletinShapes, RulesAndFramedLinesEndInColumn72) {
  // Bytes and columns are checked separately: a missing colour code changes the first but not the
  // second, a missing blank changes both.
  struct Case {
    std::string name;
    std::string line;
    size_t bytes;    // before CR LF
    size_t columns;  // on screen
  };
  // Lets the shapes that take no arguments stand in the table as strings; each draws into a fresh,
  // empty one.
  auto shape = [](void (*draw)(std::string*)) {
    std::string s;
    draw(&s);
    return s;
  };
  std::string heading, labels, pair, node, framed;
  framedHeadingRow(&heading, 19, "Monthly Totals for Dec, 2026", 18);
  labelValueRow(&labels, 4, label(5, "Total MB Sent"), "    1.0", 5, label(5, "Total Net Time (hrs)"), "    1.0", 5);
  labelValueRow(&pair, 22, label(3, "Total Connects"), "   12", 23);
  nodeRow(&node, 3021, 7);
  // 67 is the full width inside the frame: with the margin of 3 and the two edges it comes to 72
  // columns.
  framedRow(&framed, std::string(67, ' '));
  const Case cases[] = {
      {"opening", shape(openingLine), 0, 0},
      {"top rule", shape(topRule), 74, 72},
      {"mid rule", shape(midRule), 74, 72},
      {"bottom rule", shape(bottomRule), 76, 72},
      {"blank framed line", shape(blankFramedLine), 74, 72},
      {"framed row", framed, 76, 72},
      // 72 columns plus two bytes for each colour code
      {"framed heading", heading, 72 + 2 * 4, 72},
      {"label pair row", labels, 72 + 2 * 8, 72},
      {"one label row", pair, 72 + 2 * 5, 72},
      {"node row", node, 72 + 2 * 8, 72},
  };
  for (const auto& c : cases) {
    // Fatal, because with fewer than two bytes the unsigned size() - 2 below would wrap around and
    // substr would throw.
    ASSERT_GE(c.line.size(), 2u) << c.name;
    EXPECT_EQ(c.line.substr(c.line.size() - 2), "\r\n") << c.name;
    EXPECT_EQ(c.line.size() - 2, c.bytes) << c.name;
    EXPECT_EQ(screenColumns(c.line), c.columns) << c.name;
  }
  std::string banner;
  bannerLine(&banner, 16);
  // The literals are split after \x03 because a hex escape takes in every hex digit that follows:
  // "\x034" would be the single character 0x34.
  EXPECT_EQ(banner, std::string(16, ' ') +
                        "\x03"
                        "4 Quillmere 1.25 by the Quillmere authors \x03"
                        "0\r\n");
  // A page's head: a line end, the banner, the heading, the top rule and a blank framed line.
  std::string head;
  pageHead(&head, 16, 22, "Statistics by Month for 2026");
  const std::string pageHeading = std::string(22, ' ') +
                                  "\x03"
                                  "4 Statistics by Month for 2026 \x03"
                                  "0\r\n";
  EXPECT_EQ(head.substr(0, 2 + banner.size() + pageHeading.size()), "\r\n" + banner + pageHeading);
  EXPECT_EQ(head.substr(head.size() - shape(blankFramedLine).size()), shape(blankFramedLine));
  // With the start and the end of the head already compared, the total leaves exactly a top rule's
  // number of bytes between them.
  EXPECT_EQ(head.size(),
            2 + banner.size() + pageHeading.size() + shape(topRule).size() + shape(blankFramedLine).size());
  // Margin 3, colour code 2, corner 1, rule 67, corner 1, colour code 2: 76 bytes, of which the 4
  // colour bytes take no column.
  EXPECT_EQ(shape(bottomRule),
            "   \x03"
            "7\xD4" +
                std::string(67, '\xCD') +
                "\xBE\x03"
                "0\r\n");
}

// Days 9 and 10 sit on either side of the change in width: the one-digit day needs a second blank
// after the year to keep the right edge in column 72.
TEST(DailyBulletin, TheDayHeadingIsPaddedForOneDigitDays) {
  for (int16_t day : {9, 10}) {
    DailyBulletinInput input;
    input.dateText = "12-22-2026";
    input.todayMonth = 12;
    input.todayYear = 2026;
    input.dailyTotals.month = 12;
    input.dailyTotals.day = day;
    input.dailyTotals.year = 2026;
    input.dailyTotals.connects = 1;
    std::vector<std::string> lines = linesOf(dailyBulletinText(input));
    // Fatal, since lines[5], the day heading, is read next.
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(screenColumns(lines[5]), 72u) << day;
    std::string end = day < 10 ? "2026  \x03"
                                 "0"
                               : "2026 \x03"
                                 "0";
    EXPECT_NE(lines[5].find(end), std::string::npos) << day;
    for (const auto& line : lines) {
      // rfind with position 0 tests only the start of the line. It picks the lines that open like
      // a frame, three blanks and colour 7, and passes over the banner and other unframed lines.
      if (line.rfind("   \x03"
                     "7",
                     0) == 0) {
        EXPECT_EQ(screenColumns(line), 72u) << line;
      }
    }
  }
}

TEST(Reports, LineCountsFollowTheSections) {
  auto record = [](int16_t node, int16_t month, int16_t connects) {
    NodeStats r;
    r.node = node;
    r.month = month;
    r.connects = connects;
    return r;
  };
  std::vector<NodeStats> none;
  // The two records of 3021 make one block in the local area report, as do the two of 3000, but
  // they fall into different months in the breakdown. Node 3099 and month 7 are there to sum to 0
  // connections.
  std::vector<NodeStats> year = {record(3021, 3, 2), record(3050, 1, 4), record(3021, 1, 1), record(2999, 5, 1),
                                 record(3100, 5, 1), record(3099, 7, 0), record(3000, 0, 3), record(3000, 14, 1)};
  struct Case {
    std::string name;
    std::string text;
    size_t lines;
  };
  const Case cases[] = {
      {"node without records", nodeReportText(none, 3021, 2026, false), 8},
      {"node with two records", nodeReportText(year, 3021, 2026, false), 14 + 9 * 2},
      {"local area, nothing", localAreaReportText(none, 2026, "303", 3000, 3099, false), 15},
      // 3000, 3021 and 3050 have traffic; 3099 sums to 0 connections; 2999 and 3100 lie outside
      {"local area", localAreaReportText(year, 2026, "303", 3000, 3099, false), 14 + 9 * 3},
      {"months, nothing", monthlyBreakdownText(none, 2026, false), 15},
      // January, March and May; month 7 sums to 0, months 0 and 14 count in the summary only
      {"months", monthlyBreakdownText(year, 2026, false), 13 + 10 * 3},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.text).size(), c.lines) << c.name;
  // The blocks of January, March and May hold 5 + 2 + 2 = 9 connections; months 0 and 14 add 3 +
  // 1, which makes the 13 of the summary.
  EXPECT_NE(monthlyBreakdownText(year, 2026, false)
                .find(": \x03"
                      "1   13"),
            std::string::npos)
      << "all 13 connections";
}

// The text with every message figure of 0 ("Total Net Msgs", "Net Msgs") shown as n/a.
std::string zeroMessagesAsNa(const std::string& text) {
  // Four blanks and a 0 fill a figure's five columns, so 10 or 12 does not match. The optional
  // pair of blanks allows for a wider gap between the colour code and the figure.
  static const std::regex zero(
      "(Msgs \x03"
      "0: \x03"
      "1(  )?)    0");
  // $1 puts back the label, the colour codes and any extra blanks; "  n/a" is five characters like
  // the figure it replaces, so the line keeps its width.
  return std::regex_replace(text, zero, "$1  n/a");
}

TEST(Reports, WithoutMessageCountsAZeroMessageFigureIsNaInItsFiveColumns) {
  auto record = [](int16_t node, int16_t month, int32_t msgsNet) {
    NodeStats r;
    r.node = node;
    r.month = month;
    r.connects = 2;
    r.kbSent = 10;
    r.kbTotal = 10;
    r.msgsNet = msgsNet;
    r.cpsValue = 2400;
    return r;
  };
  // node 3021: one month of none (read from net.log), one of 12 (kept before, from the NETDAT logs)
  std::vector<NodeStats> year = {record(3021, 4, 12), record(3021, 5, 0), record(3050, 5, 0)};
  DailyBulletinInput input;
  input.dateText = "05-10-2026";
  input.todayMonth = 5;
  input.todayYear = 2026;
  input.dailyTotals.month = 5;
  input.dailyTotals.day = 9;
  input.dailyTotals.connects = 2;
  input.dailyTotals.kbSent = 10;
  input.dailyTotals.kbTotal = 10;
  input.dailyTotals.rates = 4800;
  // 4242 has no record in the year, so it tests a listed node without figures.
  input.listedNodes = {3021, 4242};
  for (const NodeStats& r : year) takeYearRecord(&input, r);
  input.monthRecords = {record(0, 1, 0), record(0, 2, 0), record(0, 3, 0), record(0, 4, 12), record(0, 5, 0)};
  // A copy that differs in this one flag, so any difference between the two bulletins comes from
  // it.
  DailyBulletinInput unknown = input;
  unknown.messagesUnknown = true;
  struct Case {
    std::string name;
    std::string known;
    std::string unknown;
    size_t zeros;  // message figures of 0
  };
  const Case cases[] = {
      // yesterday, the May blocks of 3021 and 3050, the month; last month's 12 stays, and 4242,
      // without connections, shows no figures
      {"daily bulletin", dailyBulletinText(input), dailyBulletinText(unknown), 4},
      {"node report", nodeReportText(year, 3021, 2026, false), nodeReportText(year, 3021, 2026, true), 1},
      {"local area report", localAreaReportText(year, 2026, "303", 3000, 3099, false),
       localAreaReportText(year, 2026, "303", 3000, 3099, true), 1},
      {"monthly breakdown", monthlyBreakdownText(year, 2026, false), monthlyBreakdownText(year, 2026, true), 1},
  };
  for (const auto& c : cases) {
    // Guards the next check, which would also pass if the flag did nothing and the expression
    // matched nothing.
    EXPECT_NE(c.known, c.unknown) << c.name;
    EXPECT_EQ(c.unknown, zeroMessagesAsNa(c.known)) << c.name;
    size_t shown = 0;
    // Counted without the regular expression, so the number of replaced figures is pinned on its
    // own. In the node report April's 12 stays and May's 0 becomes n/a: one.
    for (size_t at = c.unknown.find("  n/a"); at != std::string::npos; at = c.unknown.find("  n/a", at + 1)) ++shown;
    EXPECT_EQ(shown, c.zeros) << c.name;
    // The figures that are not 0 stay.
    EXPECT_NE(c.unknown.find("   12"), std::string::npos) << c.name;
    for (const auto& line : linesOf(c.unknown)) {
      if (line.find("n/a") != std::string::npos) {
        EXPECT_EQ(screenColumns(line), 72u) << line;
      }
    }
  }
}

}  // namespace
}  // namespace quillmere

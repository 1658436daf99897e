// DAYSTAT.DOC's parts compared whole with what callers see: a node's block, the local-traffic row
// and last month's totals, which in January come from last year's file. The expected lines were
// set from the golden bulletins' rows (tests/golden/*/expected/NETLOG/DAYSTAT.DOC) with the
// figures of the records below.
#include "reports/daily_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// The bulletin as text to read: a colour code as ^ and its digit, the frame's bar as |, its double
// rule as =, the rule's corners as +, each CR LF as a line end; any other byte beyond ASCII, and a
// CR or LF alone, in angle brackets.
std::string readable(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x03 && i + 1 < bytes.size()) {
      text += '^';
      text += bytes[++i];
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text += '\n';
      ++i;
    } else if (c == 0xB3) {
      text += '|';
    } else if (c == 0xCD) {
      text += '=';
    } else if (c == 0xD5 || c == 0xB8 || c == 0xC6 || c == 0xB5 || c == 0xD4 || c == 0xBE) {
      text += '+';
    } else if (c >= 0x80 || c == '\r' || c == '\n') {
      static const char kHex[] = "0123456789ABCDEF";
      text += std::string("<") + kHex[c >> 4] + kHex[c & 15] + ">";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

const std::string kMidRule = "   ^7+" + std::string(67, '=') + "+\n";

// The lines of the readable bulletin from the first that starts with `first` up to the next rule;
// empty when no line starts so.
std::string partFrom(const std::string& shown, const std::string& first) {
  size_t at = shown.find("\n" + first);
  if (at == std::string::npos) return "";
  size_t end = shown.find(kMidRule, at + 1);
  return shown.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

NodeStats record(int16_t node, int16_t month, int16_t connects) {
  NodeStats r;
  r.node = node;
  r.year = 2026;
  r.month = month;
  r.day = 21;
  r.lastDate = text8("12/21/26");
  r.lastTime = text8("23:59:00");
  r.connects = connects;
  r.netTime = 90;
  r.kbSent = 1500;
  r.kbRecd = 2500;
  r.kbTotal = 4000;
  r.msgsNet = 17;
  r.cpsValue = 2400;
  return r;
}

// December 22nd, 2026 on a system of area 303, nodes 3000 to 3099, with the given nodes' records
// of this month in the yearly file and 4242 listed without any.
DailyBulletinInput decemberWith(const std::vector<NodeStats>& yearRecords) {
  DailyBulletinInput input;
  input.dateText = "12-22-2026";
  input.todayMonth = 12;
  input.todayYear = 2026;
  input.areaCode = "303";
  input.lowNode = 3000;
  input.highNode = 3099;
  input.dailyTotals.month = 12;
  input.dailyTotals.day = 21;
  input.dailyTotals.year = 2026;
  input.dailyTotals.connects = 1;
  input.yesterday = CalendarDay{2026, 12, 21};
  input.listedNodes = {4242};
  for (const NodeStats& r : yearRecords) takeYearRecord(&input, r);
  return input;
}

const char kNodeBlockOf3021[] =
    "   ^7| ^3Node ^0: ^2 3021                            ^3Connections ^0: ^1    3       ^7|\n"
    "   ^7|                                                                   |\n"
    "   ^7|      ^4 Monthly Statistics for Dec as of 12/21/26 at 23:59:00 ^0      ^7|\n"
    "   ^7|                                                                   |\n"
    "   ^7|    ^5Total MB Sent ^0: ^1    1.5     ^5Total Net Time (hrs) ^0: ^1    1.5     ^7|\n"
    "   ^7|    ^5Total MB Recd ^0: ^1    2.5                 ^5Total MB ^0: ^1    4.0     ^7|\n"
    "   ^7|   ^5Total Net Msgs ^0: ^1     17              ^5Avg Net CPS ^0: ^1   2400     ^7|\n"
    "   ^7|                                                                   |\n"
    "   ^7|                       ^3Total Connects ^0: ^1    3                      ^7|\n"
    "   ^7|                                                                   |\n"
    "   ^7|                   ^2Local Traffic for the 303 Area                  ^7|\n";

TEST(DailyBulletin, ANodeBlockShowsItsMonthsFiguresAndTheLastConnection) {
  std::string shown = readable(dailyBulletinText(decemberWith({record(3021, 12, 3)})));
  EXPECT_EQ(partFrom(shown, "   ^7| ^3Node ^0: ^2 3021"), kNodeBlockOf3021) << shown;
  // Each block is parted from the next by a rule, in node order.
  EXPECT_NE(shown.find(std::string(kNodeBlockOf3021) + kMidRule + "   ^7| ^3Node ^0: ^2 4242"), std::string::npos)
      << shown;
}

// Records in rising node order are taken as they come, others are sorted: the bulletin is the same.
TEST(DailyBulletin, TheBlocksStandInNodeOrderHoweverTheRecordsCome) {
  const std::vector<NodeStats> rising = {record(-5, 12, 1), record(3000, 12, 2), record(3021, 12, 3),
                                         record(4242, 12, 5), record(4300, 12, 4)};
  const std::vector<NodeStats> mixed = {record(4300, 12, 4), record(3021, 12, 3), record(-5, 12, 1),
                                        record(4242, 12, 5), record(3000, 12, 2)};
  std::string shown = readable(dailyBulletinText(decemberWith(rising)));
  EXPECT_EQ(readable(dailyBulletinText(decemberWith(mixed))), shown);
  size_t previous = 0;
  for (const char* node : {"   -5", " 3000", " 3021", " 4242", " 4300"}) {
    size_t at = shown.find(std::string("^3Node ^0: ^2") + node);
    ASSERT_NE(at, std::string::npos) << node;
    EXPECT_GT(at, previous) << node;
    previous = at;
  }
}

TEST(DailyBulletin, AHubsBulletinComesInPiecesThatPartBetweenTheBlocks) {
  // 400 nodes' blocks, about 360 KB: written piece by piece, each piece of blocks some 64 KB of
  // whole blocks, the first of them opening with a node's row and the others with the rule before
  // one; the pieces joined hold every block once, in node order.
  std::vector<NodeStats> records;
  for (int16_t node = 3000; node < 3400; ++node) records.push_back(record(node, 12, 3));
  DailyBulletinInput input = decemberWith(records);
  DailyBulletinPieces pieces;
  startDailyBulletin(input, &pieces);
  std::vector<std::string> parts;
  for (std::string piece; nextDailyBulletinPiece(input, &pieces, &piece);) parts.push_back(piece);
  ASSERT_GE(parts.size(), 7u);
  std::string nodeRow =
      "   \x03"
      "7\xB3 \x03"
      "3Node ";
  std::string rule =
      "   \x03"
      "7\xC6";
  for (size_t k = 1; k + 1 < parts.size(); ++k) {
    EXPECT_EQ(parts[k].rfind(k == 1 ? nodeRow : rule, 0), 0u) << "piece " << k;
    EXPECT_EQ(parts[k].substr(parts[k].size() - 2), "\r\n") << "piece " << k;
    if (k + 2 < parts.size()) {
      EXPECT_GE(parts[k].size(), 64u * 1024) << "piece " << k;
    }
  }
  std::string joined;
  for (const std::string& part : parts) joined += part;
  std::string shown = readable(joined);
  size_t previous = 0;
  for (int node = 3000; node <= 3400; ++node) {
    std::string row = "^3Node ^0: ^2 " + std::to_string(node == 3400 ? 4242 : node);
    size_t at = shown.find(row);
    ASSERT_NE(at, std::string::npos) << node;
    EXPECT_GT(at, previous) << node;
    EXPECT_EQ(shown.find(row, at + 1), std::string::npos) << node;
    previous = at;
  }
  EXPECT_EQ(joined, dailyBulletinText(input));
}

TEST(DailyBulletin, AListedNodeWithoutConnectionsSaysSo) {
  std::string shown = readable(dailyBulletinText(decemberWith({})));
  EXPECT_EQ(partFrom(shown, "   ^7| ^3Node ^0: ^2 4242"),
            "   ^7| ^3Node ^0: ^2 4242                            ^3Connections ^0: ^1    0       ^7|\n"
            "   ^7|                                                                   |\n"
            "   ^7|           ^5There were no connections during this month.            ^7|\n"
            "   ^7|                                                                   |\n")
      << shown;
}

TEST(DailyBulletin, TheLocalTrafficRowEndsTheBlocksOfTheAreasNodes) {
  struct Case {
    int16_t node;
    bool local;
  };
  // The area's first and last nodes belong to it; their neighbours outside do not.
  const Case cases[] = {{2999, false}, {3000, true}, {3050, true}, {3099, true}, {3100, false}};
  const std::string localRow = "   ^7|                   ^2Local Traffic for the 303 Area                  ^7|\n";
  const std::string connectsRows =
      "   ^7|                       ^3Total Connects ^0: ^1    3                      ^7|\n"
      "   ^7|                                                                   |\n";
  for (const auto& c : cases) {
    std::string shown = readable(dailyBulletinText(decemberWith({record(c.node, 12, 3)})));
    std::string block = partFrom(shown, "   ^7| ^3Node ^0: ^2 " + std::to_string(c.node));
    std::string end = c.local ? connectsRows + localRow : connectsRows;
    ASSERT_GE(block.size(), end.size()) << c.node << "\n" << shown;
    EXPECT_EQ(block.substr(block.size() - end.size()), end) << c.node;
  }
}

// The rows of last month's totals, as they follow the blank line above their heading.
std::string lastMonthRows(const std::string& heading, const std::string& figures, const std::string& connects) {
  return "   ^7|                                                                   |\n" + heading +
         "   ^7|                                                                   |\n" + figures +
         "   ^7|                                                                   |\n" + connects +
         "   ^7|                                                                   |\n";
}

TEST(DailyBulletin, LastMonthIsTheMonthBeforeAndInJanuaryLastYearsDecember) {
  NodeStats december = record(0, 12, 6);
  december.netTime = 18;
  december.kbSent = 1600;
  december.kbRecd = 4400;
  december.kbTotal = 6000;
  december.msgsNet = 92;
  december.cpsValue = 2407;
  NodeStats quietDecember = december;
  quietDecember.connects = 0;
  const std::string decemberTotals =
      lastMonthRows("   ^7|                ^4 Last Month's Totals for Dec, 2026 ^0                ^7|\n",
                    "   ^7|    ^5Total MB Sent ^0: ^1    1.6     ^5Total Net Time (hrs) ^0: ^1     .3     ^7|\n"
                    "   ^7|    ^5Total MB Recd ^0: ^1    4.4                 ^5Total MB ^0: ^1    6.0     ^7|\n"
                    "   ^7|   ^5Total Net Msgs ^0: ^1     92              ^5Avg Net CPS ^0: ^1   2407     ^7|\n",
                    "   ^7|                       ^3Total Connects ^0: ^1    6                      ^7|\n");
  const std::string novemberTotals =
      lastMonthRows("   ^7|                ^4 Last Month's Totals for Nov, 2026 ^0                ^7|\n",
                    "   ^7|    ^5Total MB Sent ^0: ^1    1.5     ^5Total Net Time (hrs) ^0: ^1    1.5     ^7|\n"
                    "   ^7|    ^5Total MB Recd ^0: ^1    2.5                 ^5Total MB ^0: ^1    4.0     ^7|\n"
                    "   ^7|   ^5Total Net Msgs ^0: ^1     17              ^5Avg Net CPS ^0: ^1   2400     ^7|\n",
                    "   ^7|                       ^3Total Connects ^0: ^1    2                      ^7|\n");
  // Eleven months of other figures, then December.
  std::vector<NodeStats> lastYear(11, record(0, 1, 9));
  lastYear.push_back(december);
  std::vector<NodeStats> lastYearQuietDecember = lastYear;
  lastYearQuietDecember.back() = quietDecember;
  std::vector<NodeStats> thisYear(10, NodeStats{});
  thisYear.push_back(record(0, 11, 2));
  thisYear.push_back(record(0, 12, 1));
  struct Case {
    std::string name;
    int16_t month;  // of the run, in 2027 for January and in 2026 otherwise
    std::vector<NodeStats> monthRecords;
    bool havePreviousYear;
    std::vector<NodeStats> previousYearMonths;
    std::string expected;  // from the blank line above the heading to the rule below the figures
  };
  const Case cases[] = {
      {"January, December with connections", 1, {NodeStats{}}, true, lastYear, decemberTotals},
      {"January, December without connections", 1, {NodeStats{}}, true, lastYearQuietDecember, ""},
      {"January, no file of last year", 1, {NodeStats{}}, false, {}, ""},
      // last year's December is no December's last month
      {"December", 12, thisYear, true, lastYear, novemberTotals},
  };
  for (const auto& c : cases) {
    DailyBulletinInput input = decemberWith({});
    input.todayMonth = c.month;
    input.todayYear = c.month == 1 ? 2027 : 2026;
    input.monthRecords = c.monthRecords;
    input.havePreviousYear = c.havePreviousYear;
    input.previousYearMonths = c.previousYearMonths;
    std::string shown = readable(dailyBulletinText(input));
    std::string part;
    size_t heading = shown.find("Last Month's Totals");
    if (heading != std::string::npos) {
      // The blank line above the heading's line starts the part.
      size_t start = shown.rfind('\n', shown.rfind('\n', heading) - 1) + 1;
      part = shown.substr(start, shown.find(kMidRule, heading) - start);
    }
    EXPECT_EQ(part, c.expected) << c.name << "\n" << shown;
  }
}

TEST(DailyBulletin, AQuietYesterdayIsNamedAsTheDayBeforeTheRun) {
  // A first night, a quiet day, a missing NETDAT1.LOG or a WWIV 5 system without a session
  // yesterday: the day's totals count nothing and the heading names the day before the run.
  struct Case {
    CalendarDay yesterday;
    std::string heading;
  };
  const Case cases[] = {
      {{2026, 12, 31}, "   ^7|                   ^4 Daily Totals for Dec 31, 2026 ^0                 ^7|\n"},
      {{2027, 1, 3}, "   ^7|                   ^4 Daily Totals for Jan 3, 2027  ^0                 ^7|\n"},
  };
  for (const Case& c : cases) {
    DailyBulletinInput input = decemberWith({});
    input.dailyTotals = DayTotals{};
    input.yesterday = c.yesterday;
    std::string shown = readable(dailyBulletinText(input));
    EXPECT_EQ(partFrom(shown, "   ^7|                   ^4 Daily"),
              c.heading +
                  "   ^7|                                                                   |\n"
                  "   ^7|    ^5Total MB Sent ^0: ^1    0.0     ^5Total Net Time (hrs) ^0: ^1    0.0     ^7|\n"
                  "   ^7|    ^5Total MB Recd ^0: ^1    0.0                 ^5Total MB ^0: ^1    0.0     ^7|\n"
                  "   ^7|   ^5Total Net Msgs ^0: ^1      0              ^5Avg Net CPS ^0: ^1      0     ^7|\n"
                  "   ^7|                                                                   |\n"
                  "   ^7|                      ^3Total Connects ^0: ^1    0                       ^7|\n"
                  "   ^7|                                                                   |\n");
  }
}

TEST(DailyBulletin, CountsBeyondSixteenBitsShowWhole) {
  // A hub's day and year: counts past 32767 are neither wrapped nor cut, wider ones push the bar.
  std::vector<NodeStats> year;
  for (int month = 1; month <= 12; ++month) year.push_back(record(3021, static_cast<int16_t>(month), 20000));
  DailyBulletinInput input = decemberWith(year);
  input.dailyTotals.connects = 40000;
  input.dailyTotals.rates = int64_t{40000} * 2400;
  input.havePreviousYear = true;
  input.previousYearMonths = std::vector<NodeStats>(12, record(0, 1, 32767));
  std::string shown = readable(dailyBulletinText(input));
  EXPECT_NE(shown.find("^5Avg Net CPS ^0: ^1   2400"), std::string::npos) << shown;
  EXPECT_NE(shown.find("   ^7|                      ^3Total Connects ^0: ^140000                       ^7|\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(partFrom(shown, "   ^7|                     ^4 Yearly Summary for 2026")
                .find("   ^7|                      ^3Total Connects ^0: ^1240000                       ^7|\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(partFrom(shown, "   ^7|                   ^4 Last Year's Totals for 2025")
                .find("   ^7|                      ^3Total Connects ^0: ^1393204                       ^7|\n"),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace quillmere

#include "ingest/net_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// Makes a std::string of the fixed-size text, so that gtest compares and prints characters.
std::string text(const Text8& t) { return std::string(text8View(t)); }

TEST(NetLogLine, ReadsTheFieldsOfWwivsSessionLines) {
  struct Case {
    std::string line;
    int64_t node;
    std::string date;
    int month, day, year;
    std::string time;
    int32_t sent, recd;
    float minutes;
    int32_t cps;
    std::string network;
  };
  const Case cases[] = {
      {"05/08/26 23:58:41 To     1, S:   3k, R:  41k            0.2 min  wwivnet", 1, "05/08/26", 5, 8, 2026,
       "23:58:41", 3, 41, 0.2f, 3755, "wwivnet"},
      {"05/09/26 00:00:07 Fr     0, S:   0k, R:   0k            0.0 min  wwivnet", 0, "05/09/26", 5, 9, 2026,
       "00:00:07", 0, 0, 0.0f, 0, "wwivnet"},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet", 2150, "05/09/26", 5, 9, 2026,
       "02:14:55", 2, 1, 0.1f, 512, "wwivnet"},
      {"05/09/26 03:30:02 To 12345, S:1024k, R:2048k            1.7 min  rushnet", 12345, "05/09/26", 5, 9, 2026,
       "03:30:02", 1024, 2048, 1.7f, 30840, "rushnet"},
      {"05/09/26 04:10:40 To 32765, S:   5k, R:  61k            0.4 min  fsxnet", 32765, "05/09/26", 5, 9, 2026,
       "04:10:40", 5, 61, 0.4f, 2816, "fsxnet"},
      // widened fields
      {"05/09/26 05:02:19 Fr     1, S: 524k, R:14336k           101.5 min  wwivnet", 1, "05/09/26", 5, 9, 2026,
       "05:02:19", 524, 14336, 101.5f, 2499, "wwivnet"},
      // the time without its second colon, as builds of 2018 to 2020 wrote it
      {"11/10/20 20:2623 To     1, S: 419k, R: 223k            0.1 min  wwivnet", 1, "11/10/20", 11, 10, 2020,
       "20:26:23", 419, 223, 0.1f, 109568, "wwivnet"},
      // very old lines: no kilobytes, or a rate in the gap (read past; the rate is worked out)
      {"03/02/99 10:00:00 To  2150            0.1 min  wwivnet", 2150, "03/02/99", 3, 2, 1999, "10:00:00", 0, 0, 0.1f,
       0, "wwivnet"},
      {"03/02/99 10:00:00 To  2150, S:   2k, R:   1k,   2400 cps    0.1 min  wwivnet", 2150, "03/02/99", 3, 2, 1999,
       "10:00:00", 2, 1, 0.1f, 512, "wwivnet"},
      {"03/02/99 10:00:00 To  2150,  2400 cps    0.1 min  wwivnet", 2150, "03/02/99", 3, 2, 1999, "10:00:00", 0, 0,
       0.1f, 0, "wwivnet"},
      // below a tenth of a minute there is no rate; a node beyond 16 bits reads, but as no connection
      {"05/09/26 06:00:00 Fr 70000, S:  10k, R:  10k            0.09 min  WWIVnet", 70000, "05/09/26", 5, 9, 2026,
       "06:00:00", 10, 10, 0.09f, 0, "WWIVnet"},
      // narrower gaps, blanks after the name, and a name with a blank in it
      {"05/09/26 07:00:00 To     1, S:   1k, R:   1k  0.5 min  my net  ", 1, "05/09/26", 5, 9, 2026, "07:00:00", 1, 1,
       0.5f, 68, "my net"},
      // a rate followed by a comma, with the kilobytes or without them
      {"07/22/17 21:15:02 To     1, S:  12k, R:  19k,     0 cps, 0.1 min  wwivnet", 1, "07/22/17", 7, 22, 2017,
       "21:15:02", 12, 19, 0.1f, 5291, "wwivnet"},
      {"07/22/17 21:15:02 To     1,     0 cps, 0.1 min  wwivnet", 1, "07/22/17", 7, 22, 2017, "21:15:02", 0, 0, 0.1f, 0,
       "wwivnet"},
      // a field left empty between its commas
      {"07/22/17 21:15:02 Fr  2150, , R:  19k,     0 cps, 2.0 min  wwivnet", 2150, "07/22/17", 7, 22, 2017, "21:15:02",
       0, 19, 2.0f, 162, "wwivnet"},
      {"07/22/17 21:15:02 Fr  2150, S:   4k, , ,  2.0 min  wwivnet", 2150, "07/22/17", 7, 22, 2017, "21:15:02", 4, 0,
       2.0f, 34, "wwivnet"},
      // tabs between the fields and after the name
      {"07/22/17\t21:15:02\tTo\t1,\tS:\t1k,\tR:\t1k\t0.5\tmin\twwivnet\t \t", 1, "07/22/17", 7, 22, 2017, "21:15:02", 1,
       1, 0.5f, 68, "wwivnet"},
      // a node WWIV never learnt; with or without the network's name after it
      {"10/01/19 10:00:00 To    -1, S:   0k, R:   0k            0.0 min  wwivnet", -1, "10/01/19", 10, 1, 2019,
       "10:00:00", 0, 0, 0.0f, 0, "wwivnet"},
      // a long run of blanks with tabs among them; minutes written with more than fifteen
      // characters; fields of many digits, 18 at most
      {"05/09/26 07:00:00 To     1, S:   1k, R:   1k  \t      \t   0.5 min  wwivnet", 1, "05/09/26", 5, 9, 2026,
       "07:00:00", 1, 1, 0.5f, 68, "wwivnet"},
      {"05/09/26 07:00:00 To     1, S:   1k, R:   1k  00000000000000012.5 min  wwivnet", 1, "05/09/26", 5, 9, 2026,
       "07:00:00", 1, 1, 12.5f, 3, "wwivnet"},
      {"05/09/26 07:00:00 To 100000000000000000, S:12345678k, R:2147483647k 1.0 min  wwivnet", 100000000000000000,
       "05/09/26", 5, 9, 2026, "07:00:00", 12345678, 2147483647, 1.0f, 0, "wwivnet"},
  };
  for (const auto& c : cases) {
    NetLogLine read;
    ASSERT_TRUE(readNetLogLine(c.line, 2026, &read)) << c.line;
    const LogConnection& k = read.connection;
    EXPECT_EQ(read.node, c.node) << c.line;
    EXPECT_EQ(k.node, c.node >= 0 && c.node <= 32767 ? c.node : 0) << c.line;
    EXPECT_EQ(text(k.dateText), c.date) << c.line;
    EXPECT_EQ(k.month, c.month) << c.line;
    EXPECT_EQ(k.day, c.day) << c.line;
    EXPECT_EQ(k.year, c.year) << c.line;
    EXPECT_TRUE(sameDay(read.day, {c.year, c.month, c.day})) << c.line;
    EXPECT_EQ(text(k.timeText), c.time) << c.line;
    EXPECT_EQ(k.kbSent, c.sent) << c.line;
    EXPECT_EQ(k.kbRecd, c.recd) << c.line;
    EXPECT_EQ(k.minutes, c.minutes) << c.line;
    EXPECT_EQ(k.cps, c.cps) << c.line;
    EXPECT_EQ(k.msgsTotal, 0) << c.line;
    EXPECT_EQ(k.msgsLocal, 0) << c.line;
    EXPECT_EQ(std::string(read.network), c.network) << c.line;
  }
  NetLogLine read;
  ASSERT_TRUE(readNetLogLine("11/10/20 20:2623 To     1, S: 419k, R: 223k            0.1 min  wwivnet", 2026, &read));
  EXPECT_EQ(read.startSecond, 20 * 3600 + 26 * 60 + 23);
}

TEST(NetLogLine, RefusesLinesThatAreNoSessionLines) {
  const std::string good = "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet";
  const std::string bad[] = {
      "",
      "   ",
      "Binkp session started",
      "5/9/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05-09-26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "13/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/00/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/2602:14:55 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 24:00:00 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14 Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:5x Fr  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:55 Xx  2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  x150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k, S:   2k   0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:99999999999k, R:   1k     0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr 1000000000000000000, S:   2k, R:   1k   0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr 9999999999999999999, S:   2k, R:   1k   0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:99999999999999999999k, R:   1k   0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 mins wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            0.1 min   ",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            .1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k            -0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k, 12.5 cps  0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k, ? 0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k, 2400 cpsx 0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k, 2400 cps, 2400 cps, 0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr --2150, S:   2k, R:   1k            0.1 min  wwivnet",
      "05/09/26 02:14:55 Fr  - 1, S:   2k, R:   1k            0.1 min  wwivnet",
      "10/01/19 10:00:00 To    -1, S:   0k, R:   0k            0.0 min",
      "10/01/19 10:00:00 To    -1, S:   0k, R:   0k            0.0 min \t ",
  };
  NetLogLine read;
  ASSERT_TRUE(readNetLogLine(good, 2026, &read));
  for (const auto& line : bad) EXPECT_FALSE(readNetLogLine(line, 2026, &read)) << line;
  // A line cut short anywhere, as one still being written, is none either.
  for (size_t n = 0; n + 1 < good.size() - std::string("wwivnet").size(); ++n) {
    EXPECT_FALSE(readNetLogLine(good.substr(0, n), 2026, &read)) << good.substr(0, n);
  }
}

// A line counts when four things hold together: it reads as a session line, its network is the
// chosen one, its node is in range, and at least one kilobyte went either way.
TEST(NetLogLine, OnlyTheChosenNetworksSystemsAndSessionsThatMovedSomethingCount) {
  struct Case {
    std::string line;
    std::string network;
    bool counts;
  };
  // The network's name is compared whole and without regard to case, so WWIVnet matches wwivnet
  // but wwivnet2 does not. Nodes 1 and 32764 are the two ends of the range that counts; 0 and
  // 32765 lie just outside it. Zero kilobytes both ways, or no kilobytes in the line, make no
  // connection, but one direction alone is enough.
  const Case cases[] = {
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min  wwivnet", "WWIVnet", true},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min  rushnet", "WWIVnet", false},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min  wwivnet2", "wwivnet", false},
      {"05/09/26 02:14:55 Fr     0, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr     1, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr 32764, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr 32765, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr 32766, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr 32767, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr 32768, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr 70000, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr  2150, S:   0k, R:   0k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr  2150, S:   0k, R:   1k   0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr  2150, S:   1k, R:   0k   0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr  2150   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr    -1, S:   2k, R:   1k   0.1 min  wwivnet", "wwivnet", false},
      {"05/09/26 02:14:55 Fr    -1, S:   2k, R:   1k   0.1 min", "wwivnet", false},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min", "", false},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k,     0 cps, 0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr  2150, , R:   1k,     0 cps, 0.1 min  wwivnet", "wwivnet", true},
      {"05/09/26 02:14:55 Fr  2150, S:   2k, R:   1k   0.1 min  wwivnet \t", "wwivnet", true},
  };
  for (const auto& c : cases) {
    NetLogLine read;
    EXPECT_EQ(netLogConnection(c.line, c.network, 2026, &read), c.counts) << c.line << " / " << c.network;
  }
}

// A session line of the log: date mm/dd/yy, time, node, kilobytes, minutes, network.
std::string session(const std::string& date, const std::string& time, int node, int sent, int recd,
                    const std::string& minutes = "0.1", const std::string& network = "wwivnet") {
  char buffer[160];
  // The widths are minimums. Node 1 is padded to five places, so ordinary lines all have the same
  // length, while 14336k or 101.5 minutes simply make the line longer. Text beyond the buffer
  // would be cut off, so names passed in must stay short.
  std::snprintf(buffer, sizeof buffer, "%s %s To %5d, S:%4dk, R:%4dk            %4s min  %s", date.c_str(),
                time.c_str(), node, sent, recd, minutes.c_str(), network.c_str());
  return buffer;
}

std::string lines(const std::vector<std::string>& all, const std::string& end = "\n") {
  std::string joined;
  // The line end follows the last line too, which makes it a finished line. Tests that need an
  // unfinished one cut the end off again or build the log by hand.
  for (const auto& line : all) joined += line + end;
  return joined;
}

// node:time of each connection, in order
std::string shown(const std::vector<LogConnection>& day) {
  // Two connections give "2150@02:14:55 1@05:02:19", none gives an empty string, so one comparison
  // checks the number, the choice and the order. The date is not in it; a test that turns on the
  // date has to look at dateText itself.
  std::string out;
  for (const auto& c : day) {
    if (!out.empty()) out += " ";
    out += std::to_string(c.node) + "@" + text(c.timeText);
  }
  return out;
}

// The day is given as year, month, day. Seen from here, 05/09/26 is yesterday, 05/08/26 the day
// before, and lines of 05/10/26 are left out.
const CalendarDay kMay10{2026, 5, 10};

TEST(NetLogDays, TheTwoDaysBeforeTodayInTheOrderOfTheirStartTimes) {
  // Sessions are written when they end, so a long one stands after shorter ones that began later.
  std::string log = lines({
      session("05/07/26", "12:00:00", 1, 5, 5),          // three days ago: not read
      session("05/08/26", "09:00:00", 1, 1, 1),          // the day before yesterday
      session("05/08/26", "08:00:00", 2, 1, 1, "70.0"),  // began earlier, ended later
      session("05/08/26", "23:58:41", 3, 3, 41),         // began before midnight, written after it
      session("05/09/26", "00:00:07", 0, 0, 0),          // node 0: no connection
      session("05/09/26", "02:14:55", 2150, 2, 1), session("05/09/26", "03:30:02", 12345, 1024, 2048, "1.7", "rushnet"),
      session("05/09/26", "04:10:40", 32765, 5, 61, "0.4", "fsxnet"),
      session("05/09/26", "05:02:19", 1, 524, 14336, "101.5"),
      session("05/09/26", "05:02:19", 2, 1, 1),  // the same start: file order
      session("05/10/26", "00:30:00", 1, 9, 9),  // today's: tomorrow's run counts it
  });
  // A session belongs to the day it began: node 3 starts at 23:58:41 on the 8th and stays there,
  // although its line was written after midnight. Within a day the start time decides, so node 2
  // at 08:00:00 comes before node 1 at 09:00:00 in spite of the file order.
  NetLogDays days = netLogDays(log, "wwivnet", 2026, kMay10);
  EXPECT_EQ(shown(days.dayBeforeYesterday), "2@08:00:00 1@09:00:00 3@23:58:41");
  EXPECT_EQ(shown(days.yesterday), "2150@02:14:55 1@05:02:19 2@05:02:19");
  // The elements are indexed next, so a wrong size has to end the test here.
  ASSERT_EQ(days.yesterday.size(), 3u);
  // Nodes 1 and 2 both began at 05:02:19, and equal starts keep their file order, so index 1 is
  // the long session with 14336k. Its rate is 14860 * 1024 / 6090 seconds, about 2498.6, rounded
  // to 2499.
  EXPECT_EQ(days.yesterday[1].kbRecd, 14336);
  EXPECT_EQ(days.yesterday[1].cps, 2499);
  // The other network's log is another statistics directory's.
  NetLogDays rush = netLogDays(log, "RushNet", 2026, kMay10);
  EXPECT_EQ(shown(rush.dayBeforeYesterday), "");
  EXPECT_EQ(shown(rush.yesterday), "12345@03:30:02");
}

TEST(NetLogDays, TheLastLineWithoutItsLineEndIsLeftForTheNextRun) {
  const std::string done = session("05/09/26", "02:00:00", 1, 1, 1);
  const std::string last = session("05/09/26", "03:00:00", 2, 1, 1);
  struct Case {
    std::string name;
    std::string log;
    std::string yesterday;
  };
  // Only an LF finishes the last line; a CR alone does not, because the LF may still be on its
  // way. The cut at 40 characters falls in the R: field. In the damaged log a ^Z in the middle
  // must not hide the session before it, and the 60 nines are more than a float can hold. The NUL
  // is added as a string of length one, since inside a literal it would end the text.
  const Case cases[] = {
      {"whole lines", done + "\n" + last + "\n", "1@02:00:00 2@03:00:00"},
      {"CR LF line ends", done + "\r\n" + last + "\r\n", "1@02:00:00 2@03:00:00"},
      {"the last line complete but without its line end", done + "\n" + last, "1@02:00:00"},
      {"the last line half written", done + "\n" + last.substr(0, 40), "1@02:00:00"},
      {"the CR of its line end written, not the LF", done + "\r\n" + last + "\r", "1@02:00:00"},
      {"one line, no line end", last, ""},
      {"one line", last + "\n", "2@03:00:00"},
      {"nothing", "", ""},
      {"empty lines", "\n\n\r\n", ""},
      {"damaged lines between",
       done + "\n\x1a" + std::string(1, '\0') + "garbage\n" + std::string(5000, 'x') + "\n" +
           "05/01/26 01:00:00 To     1, S:   1k, R:   1k  " + std::string(60, '9') + ".0 min  wwivnet\n" + last + "\n",
       "1@02:00:00 2@03:00:00"},
  };
  for (const auto& c : cases) {
    NetLogDays days = netLogDays(c.log, "wwivnet", 2026, kMay10);
    EXPECT_EQ(shown(days.yesterday), c.yesterday) << c.name;
  }
}

TEST(NetLogDays, EveryLineEndTheNetdatLogsTakeCountsTheSame) {
  const std::vector<std::string> day = {session("05/09/26", "02:00:00", 1, 1, 1),
                                        session("05/09/26", "03:00:00", 2, 1, 1),
                                        session("05/09/26", "04:00:00", 3, 1, 1)};
  const std::string all = "1@02:00:00 2@03:00:00 3@04:00:00";
  struct Case {
    std::string name;
    std::string log;
    std::string yesterday;
  };
  // Blanks, tabs, CRs and a ^Z before the LF all belong to the line end and must not become part
  // of the network's name, or the line would no longer match. A ^Z at the very end marks the end
  // of the text, so the line before it counts as finished even without an LF. Cutting two
  // characters removes the CR LF of the last line.
  const Case cases[] = {
      {"LF", lines(day, "\n"), all},
      {"CR LF", lines(day, "\r\n"), all},
      {"CR CR LF, a CR LF file copied in text mode", lines(day, "\r\r\n"), all},
      {"blanks before the line end", lines(day, "   \n"), all},
      {"a tab before the line end", lines(day, "\t\r\n"), all},
      {"blanks and tabs before CR CR LF", lines(day, " \t \r\r\n"), all},
      {"a ^Z after the last line end", lines(day, "\r\n") + "\x1a", all},
      {"a ^Z in place of the last line end", lines(day, "\r\n").substr(0, lines(day, "\r\n").size() - 2) + "\x1a", all},
      {"a ^Z on each line", lines(day, "\x1a\r\n"), all},
      {"a ^Z alone, no line end at all", day[0] + "\x1a", "1@02:00:00"},
      // without a ^Z the last line may still be being written
      {"the last line without its line end", lines(day, "\r\n").substr(0, lines(day, "\r\n").size() - 2),
       "1@02:00:00 2@03:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(netLogDays(c.log, "wwivnet", 2026, kMay10).yesterday), c.yesterday) << c.name;
    // and in blocks of every size, as the file is read
    for (size_t blockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{75}, size_t{77}}) {
      // A scan holds the state of one pass through one log, so each block size starts with a new
      // one.
      NetLogScan scan;
      startNetLogScan("wwivnet", 2026, kMay10, &scan);
      for (size_t end = c.log.size(); end > 0;) {
        // Blocks touch without overlapping, and the one at the beginning of the log may be
        // shorter. Size 1 separates each CR from its LF and a ^Z from the line it ends.
        size_t start = end > blockSize ? end - blockSize : 0;
        if (!takeEarlierBlock(&scan, std::string_view(c.log).substr(start, end - start))) break;
        end = start;
      }
      NetLogDays days;
      // Called whether the scan stopped by itself or the log ran out. The session at 02:00:00 is
      // the first line of the log, with no line end before it to show where it begins, and it must
      // still be among the days.
      finishNetLogScan(&scan, &days);
      EXPECT_EQ(shown(days.yesterday), c.yesterday) << c.name << ", blocks of " << blockSize;
    }
  }
}

// The days are found by the calendar, including 29 February 2024, and by the full year. The log
// holds both 12/30/99 and 12/30/26, so comparing only month and day would find two connections
// where one is expected.
TEST(NetLogDays, YesterdayOverMonthAndYearEnds) {
  struct Case {
    CalendarDay today;
    std::string dayBefore;
    std::string yesterday;
  };
  const Case cases[] = {
      {{2027, 1, 1}, "12/30/26", "12/31/26"}, {{2027, 1, 2}, "12/31/26", "01/01/27"},
      {{2024, 3, 1}, "02/28/24", "02/29/24"}, {{2026, 3, 1}, "02/27/26", "02/28/26"},
      {{2026, 5, 1}, "04/29/26", "04/30/26"}, {{2000, 1, 1}, "12/30/99", "12/31/99"},
  };
  for (const auto& c : cases) {
    // All cases search the same 14 dates. The node is month and day run together, 1230 for
    // 12/30/99 and 228 for 02/28/24, which stays inside the range of nodes that count.
    std::vector<std::string> all;
    // in the order of the calendar, as a log has them
    for (const char* date : {"12/30/99", "12/31/99", "02/28/24", "02/29/24", "03/01/24", "02/27/26", "02/28/26",
                             "04/29/26", "04/30/26", "12/29/26", "12/30/26", "12/31/26", "01/01/27", "01/02/27"}) {
      // the node tells the line's date
      all.push_back(
          session(date, "12:00:00", std::stoi(std::string(date).substr(0, 2) + std::string(date).substr(3, 2)), 1, 1));
    }
    // The two-digit years are read relative to this year, so it has to follow the case: with 2000,
    // the 99 in 12/31/99 must become 1999 for that line to be yesterday's.
    int16_t systemYear = static_cast<int16_t>(c.today.year);
    NetLogDays days = netLogDays(lines(all), "wwivnet", systemYear, c.today);
    ASSERT_EQ(days.dayBeforeYesterday.size(), 1u) << c.dayBefore;
    ASSERT_EQ(days.yesterday.size(), 1u) << c.yesterday;
    EXPECT_EQ(text(days.dayBeforeYesterday[0].dateText), c.dayBefore);
    EXPECT_EQ(text(days.yesterday[0].dateText), c.yesterday);
  }
}

TEST(NetLogDays, ASessionThatEndedInTheLastHourBeforeTheDaysDoesNotEndTheSearch) {
  std::string log = lines({
      session("05/07/26", "21:00:00", 7, 1, 1),          // ended three hours before: the search ends here
      session("05/08/26", "00:01:00", 1, 1, 1),          // counted
      session("05/07/26", "23:30:00", 7, 1, 1, "40.0"),  // ended after midnight
      session("05/08/26", "00:02:00", 2, 1, 1),          // counted
      session("05/07/26", "23:20:00", 7, 1, 1, "5.0"),   // ended in the last hour (a clock set back)
      session("05/08/26", "01:00:00", 3, 1, 1),
  });
  NetLogDays days = netLogDays(log, "wwivnet", 2026, kMay10);
  // Lines of the 7th stand between those of the 8th. The one from 23:30:00 ran 40 minutes and
  // ended at 00:10 on the 8th; the one from 23:20:00 ended at 23:25, inside the last hour before
  // midnight. Neither may stop the search or be counted, as both began on the 7th.
  EXPECT_EQ(shown(days.dayBeforeYesterday), "1@00:01:00 2@00:02:00 3@01:00:00");
  // One older line is not the end: a line of the day before yesterday behind it is found.
  NetLogDays behind = netLogDays(session("05/08/26", "00:00:30", 9, 1, 1) + "\n" + log, "wwivnet", 2026, kMay10);
  // The line from 21:00:00 did end well before that hour, yet a single such line is too little to
  // stop at, so node 9 before it in the file is still found.
  EXPECT_EQ(shown(behind.dayBeforeYesterday), "9@00:00:30 1@00:01:00 2@00:02:00 3@01:00:00");
}

// n lines of the network, each ended long before the day before yesterday.
std::vector<std::string> olderLines(size_t n, const std::string& date = "05/01/26",
                                    const std::string& network = "wwivnet", const std::string& time = "10:00:00") {
  std::vector<std::string> older;
  for (size_t k = 0; k < n; ++k) {
    older.push_back(session(date, time, static_cast<int>(1 + k % 50), 1, 1, "0.1", network));
  }
  return older;
}

// The log read back in blocks of blockSize, as a run reads the file: the days, whether the scan
// ended before the log's start, and the bytes of the blocks it took.
struct ScanBack {
  NetLogDays days;
  bool ended = false;
  size_t bytesTaken = 0;
};

ScanBack scanBack(std::string_view log, size_t blockSize = size_t{1} << 16) {
  ScanBack back;
  NetLogScan scan;
  startNetLogScan("wwivnet", 2026, kMay10, &scan);
  for (size_t end = log.size(); end > 0 && !back.ended;) {
    size_t start = end > blockSize ? end - blockSize : 0;
    back.bytesTaken += end - start;
    back.ended = !takeEarlierBlock(&scan, log.substr(start, end - start));
    end = start;
  }
  finishNetLogScan(&scan, &back.days);
  return back;
}

TEST(NetLogDays, OnlyALongStretchOfOlderLinesThatJoinsTheLinesAfterItEndsTheSearch) {
  const std::vector<std::string> dayBefore = {session("05/08/26", "01:00:00", 1, 1, 1),
                                              session("05/08/26", "02:00:00", 2, 1, 1)};
  const std::vector<std::string> yesterday = {session("05/09/26", "01:00:00", 3, 1, 1),
                                              session("05/09/26", "02:00:00", 4, 1, 1)};
  const std::string bothDays = "1@01:00:00 2@02:00:00 | 3@01:00:00 4@02:00:00";
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return lines(all);
  };
  const size_t lineBytes = dayBefore[0].size() + 1;
  // The fewest lines that make the stretch that ends the search, and one fewer.
  const size_t stretch = (kOldStretchBytes + lineBytes - 1) / lineBytes;
  // A session of the last hour before the day before yesterday began (it ended at 23:10:06), the
  // lines of older sessions that end at 22:30:06, 22:10:06 (an hour before it) and 22:00:06.
  const std::vector<std::string> lastHour = {session("05/07/26", "23:10:00", 9, 1, 1)};
  const auto olderAt = [](size_t n, const std::string& time) { return olderLines(n, "05/07/26", "wwivnet", time); };
  struct Case {
    std::string name;
    std::string log;
    std::string found;  // the day before yesterday's connections | yesterday's
    bool ends;          // the scan ends before the log's start
  };
  const Case cases[] = {
      {"in order", join({olderLines(5), dayBefore, yesterday}), bothDays, false},
      {"a back-dated line at the end",
       join({olderLines(5), dayBefore, yesterday, {session("01/01/80", "00:00:00", 9, 1, 1)}}), bothDays, false},
      {"a back-dated line in the middle of yesterday",
       join({olderLines(5), dayBefore, {yesterday[0]}, {session("01/01/80", "00:00:00", 9, 1, 1)}, {yesterday[1]}}),
       bothDays, false},
      {"a line of three days before, between the two days",
       join({olderLines(5), dayBefore, {session("05/06/26", "12:00:00", 9, 1, 1)}, yesterday}), bothDays, false},
      {"a clock set back a month for a while, before yesterday",
       join({olderLines(5), dayBefore, olderLines(stretch - 1, "04/08/26"), yesterday}), bothDays, false},
      {"many older lines of another network",
       join({olderLines(5),
             dayBefore,
             olderLines(3 * stretch, "05/01/26", "fsxnet"),
             {session("04/08/26", "00:00:00", 9, 1, 1)},
             yesterday}),
       bothDays, false},
      {"many lines that are no session lines",
       join({olderLines(5),
             dayBefore,
             {session("04/08/26", "00:00:00", 9, 1, 1)},
             std::vector<std::string>(3 * stretch, std::string(70, '#')),
             yesterday}),
       bothDays, false},
      // A whole stretch of older lines that a clock set back wrote does not join the lines after it:
      // it is read through.
      {"a stretch of older lines before yesterday", join({olderLines(5), dayBefore, olderLines(stretch), yesterday}),
       bothDays, false},
      {"a stretch with other lines among them",
       join({olderLines(5), dayBefore, olderLines(stretch / 2), olderLines(40, "05/01/26", "fsxnet"),
             std::vector<std::string>(40, "garbage"), olderLines(stretch - stretch / 2), yesterday}),
       bothDays, false},
      {"a stretch of older lines at the end", join({olderLines(5), dayBefore, yesterday, olderLines(stretch)}),
       bothDays, false},
      // A stretch that ends within the hour before a line of the hour before the days is the end.
      {"a stretch that joins the hour before the days",
       join({olderLines(5), olderAt(stretch, "22:30:00"), lastHour, dayBefore, yesterday}), bothDays, true},
      {"one line short of a stretch", join({olderAt(stretch - 1, "22:30:00"), lastHour, dayBefore, yesterday}),
       bothDays, false},
      {"a stretch that ended an hour before that line",
       join({olderLines(5), olderAt(stretch, "22:10:00"), lastHour, dayBefore, yesterday}), bothDays, true},
      {"a stretch that ended more than an hour before it",
       join({olderLines(5), olderAt(stretch, "22:00:00"), lastHour, dayBefore, yesterday}), bothDays, false},
      {"a joining stretch with other lines among them",
       join({olderLines(5),
             olderAt(stretch / 2, "22:30:00"),
             olderLines(40, "05/07/26", "fsxnet", "22:50:00"),
             std::vector<std::string>(40, "garbage"),
             {session("05/12/26", "12:00:00", 9, 1, 1)},
             olderAt(stretch - stretch / 2, "22:30:00"),
             lastHour,
             dayBefore,
             yesterday}),
       bothDays, true},
      {"a stretch of another network's lines",
       join({olderLines(5), olderLines(3 * stretch, "05/07/26", "fsxnet", "22:30:00"), lastHour, dayBefore, yesterday}),
       bothDays, false},
      // Written in the order the sessions began, a long one may stand between: the stretch joins the
      // line that ended first.
      {"a long session just after the stretch",
       join({olderLines(5),
             olderAt(stretch, "22:30:00"),
             {session("05/07/26", "22:40:00", 8, 1, 1, "90.0")},
             lastHour,
             dayBefore,
             yesterday}),
       bothDays, true},
      // Nor does a session of the days join: the stretch may be a clock's, set back while they ran.
      {"a stretch before the days' first session",
       join({olderLines(5),
             olderAt(stretch, "22:59:00"),
             {session("05/08/26", "00:00:00", 7, 1, 1)},
             dayBefore,
             yesterday}),
       "7@00:00:00 " + bothDays, false},
  };
  for (const auto& c : cases) {
    NetLogDays days = netLogDays(c.log, "wwivnet", 2026, kMay10);
    EXPECT_EQ(shown(days.dayBeforeYesterday) + " | " + shown(days.yesterday), c.found) << c.name;
    ScanBack back = scanBack(c.log, c.log.size());
    EXPECT_EQ(shown(back.days.dayBeforeYesterday) + " | " + shown(back.days.yesterday), c.found) << c.name;
    EXPECT_EQ(back.ended, c.ends) << c.name;
  }
}

// Years of older sessions, then the last three days.
std::string longLog(int olderDays, int perDay) {
  std::string log;
  // Three steps back from May 10 is May 7, the newest of the older days; the loop goes on
  // backwards from there.
  CalendarDay day = dayBefore(dayBefore(dayBefore(kMay10)));
  std::vector<CalendarDay> older;
  for (int i = 0; i < olderDays; ++i) {
    older.push_back(day);
    day = dayBefore(day);
  }
  char date[16];
  char time[16];
  auto addDay = [&](const CalendarDay& d, int sessions) {
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    for (int s = 0; s < sessions; ++s) {
      // Spreads the sessions evenly and keeps each below 86000 seconds, so no time reaches
      // 24:00:00. With 60 a day they are about 1433 seconds apart, the second one at 00:23:53.
      int second = s * 86000 / sessions;
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
      // The received kilobytes are at least 1 and the nodes run from 1 to 40, so every session
      // counts and a day yields exactly perDay connections.
      log += session(date, time, 1 + s % 40, s % 7, 1 + s % 13) + "\n";
    }
  };
  // The days were collected newest first, but a log has its oldest day at the top.
  for (auto it = older.rbegin(); it != older.rend(); ++it) addDay(*it, perDay);
  addDay({2026, 5, 8}, perDay);
  addDay({2026, 5, 9}, perDay);
  addDay({2026, 5, 10}, perDay / 2);
  // Leaves a last line that stops after "S:" with no line end, as if a session were just being
  // written.
  log += session("05/10/26", "12:00:00", 1, 1, 1).substr(0, 30);
  return log;
}

TEST(NetLogDays, ALongLogIsReadBackOnlyAsFarAsTheDaysItNeeds) {
  std::string log = longLog(400, 60);
  NetLogDays whole = netLogDays(log, "wwivnet", 2026, kMay10);
  EXPECT_EQ(whole.dayBeforeYesterday.size(), 60u);
  EXPECT_EQ(whole.yesterday.size(), 60u);
  // Blocks from the end: the scan asks for no block beyond the hour before the days it needs.
  const size_t blockSize = 512;
  NetLogScan scan;
  startNetLogScan("wwivnet", 2026, kMay10, &scan);
  size_t end = log.size();
  size_t taken = 0;
  while (end > 0) {
    size_t start = end > blockSize ? end - blockSize : 0;
    ++taken;
    // A false return means that no earlier block is needed. The break skips the update of end,
    // which then still marks the upper edge of the last block taken.
    if (!takeEarlierBlock(&scan, std::string_view(log).substr(start, end - start))) break;
    end = start;
  }
  NetLogDays days;
  finishNetLogScan(&scan, &days);
  EXPECT_EQ(shown(days.dayBeforeYesterday), shown(whole.dayBeforeYesterday));
  EXPECT_EQ(shown(days.yesterday), shown(whole.yesterday));
  // The 150 lines are the 60 of each wanted day and the 30 of today. The limit below allows,
  // beyond these, the stretch of older lines that ends the search and four blocks for partly used
  // ones.
  size_t threeDays = 150 * log.substr(0, log.find('\n') + 1).size();
  EXPECT_LE(taken * blockSize, threeDays + static_cast<size_t>(kOldStretchBytes) + 4 * blockSize);
  // Shows that the scan stopped by itself: had it asked for everything, end would have come down
  // to the first block of the log.
  EXPECT_GT(end, log.size() / 100);
}

// A day's sessions spread over it, as longLog writes them.
std::vector<std::string> daySessions(const CalendarDay& d, int sessions) {
  char date[16];
  char time[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
  std::vector<std::string> day;
  for (int s = 0; s < sessions; ++s) {
    int second = s * 86000 / sessions;
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    day.push_back(session(date, time, 1 + s % 40, s % 7, 1 + s % 13));
  }
  return day;
}

// n lines a clock gone wrong wrote, all dated the one day, their times running through it.
std::string wrongClockLines(size_t n, const std::string& date) {
  std::string stretch;
  char time[16];
  for (size_t k = 0; k < n; ++k) {
    int second = static_cast<int>(k * 86000 / n);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    stretch += session(date, time, static_cast<int>(1 + k % 50), 1, 1) + "\n";
  }
  return stretch;
}

TEST(NetLogDays, AClockAccidentHidesNoSessionOfTheDays) {
  // Five weeks of a system's sessions, 60 a day, the last of them today's: the scan ends in the
  // days before the day before yesterday, and a stretch dated a week back is dated later than
  // most of them.
  std::string before;
  CalendarDay day = kMay10;
  std::vector<CalendarDay> days;
  for (int i = 0; i < 35; ++i) {
    days.insert(days.begin(), day);
    day = dayBefore(day);
  }
  for (const auto& d : days) {
    if (sameDay(d, {2026, 5, 9})) break;
    for (const auto& line : daySessions(d, 60)) before += line + "\n";
  }
  std::string after;
  for (const auto& line : daySessions({2026, 5, 9}, 60)) after += line + "\n";
  for (const auto& line : daySessions(kMay10, 30)) after += line + "\n";
  const ScanBack clean = scanBack(before + after);
  ASSERT_EQ(clean.days.dayBeforeYesterday.size(), 60u);
  ASSERT_EQ(clean.days.yesterday.size(), 60u);
  ASSERT_TRUE(clean.ended);
  const std::string expected = shown(clean.days.dayBeforeYesterday) + " | " + shown(clean.days.yesterday);
  // A week back, the clock of a dead battery, DOS's first day; and tomorrow, a clock set forward.
  for (const char* date : {"05/03/26", "01/01/00", "01/01/80", "05/11/26"}) {
    for (size_t n : {size_t{1}, size_t{900}, size_t{20000}, size_t{200000}}) {
      const std::string stretch = wrongClockLines(n, date);
      const std::pair<const char*, std::string> logs[] = {
          {"at the end", before + after + stretch},
          {"before yesterday's first line", before + stretch + after},
      };
      for (const auto& [where, log] : logs) {
        ScanBack back = scanBack(log);
        EXPECT_EQ(shown(back.days.dayBeforeYesterday) + " | " + shown(back.days.yesterday), expected)
            << n << " lines dated " << date << " " << where;
        // The stretch is read once, and the scan still ends where the log's own days do.
        EXPECT_TRUE(back.ended) << n << " lines dated " << date << " " << where;
        EXPECT_LE(back.bytesTaken, clean.bytesTaken + stretch.size() + (size_t{2} << 16))
            << n << " lines dated " << date << " " << where;
      }
    }
  }
}

TEST(NetLogDays, ALogOfOlderLinesOnlyIsReadToItsStart) {
  // No line of the hour before the days to join: the older lines may all be a wrong clock's, with
  // the days before them.
  std::string older;
  for (int d = 1; d <= 28; ++d) {
    for (const auto& line : daySessions({2026, 4, d}, 60)) older += line + "\n";
  }
  const std::string theDays = session("05/08/26", "12:00:00", 7, 1, 1) + "\n";
  for (const auto& log : {older, theDays + older, older + theDays + older}) {
    ScanBack back = scanBack(log, 4096);
    EXPECT_FALSE(back.ended);
    EXPECT_EQ(back.bytesTaken, log.size());
    EXPECT_EQ(shown(back.days.dayBeforeYesterday), log == older ? "" : "7@12:00:00");
  }
}

TEST(NetLogDays, EveryBlockSizeGivesTheSameDays) {
  std::string log = longLog(3, 12);
  NetLogDays whole = netLogDays(log, "wwivnet", 2026, kMay10);
  ASSERT_EQ(whole.yesterday.size(), 12u);
  // Runs from blocks far smaller than a line to blocks of several lines, so that a block edge
  // falls at many different places in a line. ASSERT stops at the first size that differs.
  for (size_t blockSize = 1; blockSize <= 300; ++blockSize) {
    NetLogScan scan;
    startNetLogScan("wwivnet", 2026, kMay10, &scan);
    for (size_t end = log.size(); end > 0;) {
      size_t start = end > blockSize ? end - blockSize : 0;
      if (!takeEarlierBlock(&scan, std::string_view(log).substr(start, end - start))) break;
      end = start;
    }
    NetLogDays days;
    finishNetLogScan(&scan, &days);
    ASSERT_EQ(shown(days.dayBeforeYesterday), shown(whole.dayBeforeYesterday)) << blockSize;
    ASSERT_EQ(shown(days.yesterday), shown(whole.yesterday)) << blockSize;
  }
}

TEST(NetLogDays, ReadsTheFileFromItsEnd) {
  TempDir dir;
  // The names given to the reader are relative, so the current directory must be the temporary one
  // while they are read. Being declared after dir, this object is destroyed before it.
  CurrentDir here(dir.path());
  std::string log = longLog(30, 20);
  writeFile(dir / "gfiles/net.log", log);
  NetLogDays whole = netLogDays(log, "wwivnet", 2026, kMay10);
  // The smallest size splits each line over many blocks; the largest takes the whole log, 650
  // sessions and the cut line, in one.
  for (size_t blockSize : {size_t{7}, size_t{100}, size_t{4096}, size_t{1} << 16}) {
    NetLogDays days;
    std::string err;
    // The file was written as gfiles/net.log but is asked for with a backslash and in capitals, so
    // the reader has to find it under that spelling too.
    ASSERT_TRUE(readNetLogDays("GFILES\\NET.LOG", "wwivnet", 2026, kMay10, &days, &err, blockSize)) << err;
    EXPECT_EQ(shown(days.dayBeforeYesterday), shown(whole.dayBeforeYesterday)) << blockSize;
    EXPECT_EQ(shown(days.yesterday), shown(whole.yesterday)) << blockSize;
    EXPECT_EQ(days.yesterday.size(), 20u);
  }
  NetLogDays days;
  std::string err;
  EXPECT_FALSE(readNetLogDays("GFILES\\OTHER.LOG", "wwivnet", 2026, kMay10, &days, &err));
  // The message has to hold the name as the caller gave it, backslash and capitals included.
  EXPECT_NE(err.find("GFILES\\OTHER.LOG"), std::string::npos) << err;
}

}  // namespace
}  // namespace quillmere

// Runs over days of logs as a BBS makes them: one log a calendar day, rotated at midnight, and the
// program run at any hour, any number of times. Every connection is counted once, in the files of
// its own month and year, whatever the schedule.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::copySampleBbs;
using quillmere::testing::readFile;
using quillmere::testing::recordsOf;
using quillmere::testing::runQuillmere;
using quillmere::testing::snapshot;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

struct Session {
  sys_days date;
  int second = 0;  // into the day
  int16_t node = 0;
  int sent = 0;
  int recd = 0;
  int tenths = 0;  // minutes online, in tenths
};

std::string twoDigits(unsigned n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + char('0' + n % 10); }

std::string dateText(sys_days date) {
  year_month_day ymd(date);
  return twoDigits(unsigned(ymd.month())) + "/" + twoDigits(unsigned(ymd.day())) + "/" +
         twoDigits(static_cast<unsigned>(int(ymd.year()) % 100));
}

std::string timeText(int second) {
  return twoDigits(static_cast<unsigned>(second / 3600)) + ":" + twoDigits(static_cast<unsigned>(second / 60 % 60)) +
         ":" + twoDigits(static_cast<unsigned>(second % 60));
}

// A NETDAT log of the sessions in their order: the connection line with its fields in their
// columns, then the rate, time and message lines and a blank line.
std::string logOf(const std::vector<Session>& sessions) {
  std::string log = "WWIV network log\r\n\r\n";
  for (const Session& s : sessions) {
    char line[80];
    std::snprintf(line, sizeof line, "=%s %s To %6d  Sent:%5dk Recd:%5dk\r\n", dateText(s.date).c_str(),
                  timeText(s.second).c_str(), s.node, s.sent, s.recd);
    log += line;
    std::snprintf(line, sizeof line, " CPS :    %6d\r\n TIME online  : %7d.%d\r\n", 1200 + s.node % 7 * 100,
                  s.tenths / 10, s.tenths % 10);
    log += line;
    log += "!  TOTAL        3\r\n!  LOCAL        1\r\n\r\n";
  }
  return log;
}

// A moment of the schedule: the day and the second of the day the program runs.
struct Moment {
  sys_days date;
  int second = 0;
};

std::string clockText(const Moment& m) {
  year_month_day ymd(m.date);
  return std::to_string(int(ymd.year())) + "-" + twoDigits(unsigned(ymd.month())) + "-" +
         twoDigits(unsigned(ymd.day())) + " " + timeText(m.second);
}

// The logs as they lie at the moment: today's so far, yesterday's and the day before's.
void layLogs(const std::filesystem::path& bbs, const std::vector<Session>& sessions, const Moment& now) {
  for (int log = 0; log < 3; ++log) {
    std::vector<Session> in;
    for (const Session& s : sessions) {
      if (s.date == now.date - days(log) && (log > 0 || s.second < now.second)) in.push_back(s);
    }
    writeFile(bbs / "GFILES" / ("NETDAT" + std::to_string(log) + ".LOG"), logOf(in));
  }
}

// Sessions of the days from first to last: each node a few a day at distinct seconds (two nodes
// never share a last time, which would hold the second back from the month's record), and the
// hub, when asked, a call at 00:02 every night.
std::vector<Session> sessionsOf(sys_days first, sys_days last, bool hubAfterMidnight, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Session> sessions;
  for (sys_days d = first; d <= last; d += days(1)) {
    std::map<int, int16_t> byTime;
    if (hubAfterMidnight) byTime[120] = 3021;
    for (int16_t node : {int16_t{3021}, int16_t{3050}, int16_t{1}, int16_t{4400}}) {
      int count = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < count; ++k) byTime[static_cast<int>(random() % 86400)] = node;
    }
    for (const auto& [second, node] : byTime) {
      sessions.push_back(Session{d, second, node, static_cast<int>(random() % 300),
                                 1 + static_cast<int>(random() % 900), static_cast<int>(random() % 200)});
    }
  }
  return sessions;
}

struct Totals {
  int connects = 0;
  int sent = 0;
  int recd = 0;
  int tenths = 0;
};

bool before(const Session& s, const Moment& m) { return s.date < m.date || (s.date == m.date && s.second < m.second); }

// The yearly records the sessions before the moment make, by (year, node, month).
std::map<std::tuple<int, int16_t, unsigned>, Totals> expectedYearly(const std::vector<Session>& sessions,
                                                                    const Moment& end) {
  std::map<std::tuple<int, int16_t, unsigned>, Totals> want;
  for (const Session& s : sessions) {
    if (!before(s, end)) continue;
    year_month_day ymd(s.date);
    Totals& t = want[{int(ymd.year()), s.node, unsigned(ymd.month())}];
    ++t.connects;
    t.sent += s.sent;
    t.recd += s.recd;
    t.tenths += s.tenths;
  }
  return want;
}

std::string yy(int year) { return twoDigits(static_cast<unsigned>(year % 100)); }

// Every yearly file holds exactly its year's sessions, node by node and month by month, and every
// monthly file's months their sums. A monthly record is shared by all nodes, and a node whose latest
// connection is not after the mark that the nodes before it in time order left gets no further:
// for a log out of time order only the yearly files are whole.
void expectCountedOnce(const std::filesystem::path& bbs, const std::vector<Session>& sessions, const Moment& end,
                       const std::string& name, bool inTimeOrder = true) {
  auto want = expectedYearly(sessions, end);
  std::map<std::tuple<int, int16_t, unsigned>, Totals> got;
  std::map<std::pair<int, unsigned>, Totals> monthsWanted;
  for (const auto& [key, t] : want) {
    Totals& m = monthsWanted[{std::get<0>(key), std::get<2>(key)}];
    m.connects += t.connects;
    m.sent += t.sent;
    m.recd += t.recd;
    m.tenths += t.tenths;
  }
  for (int y : {2026, 2027}) {
    auto path = bbs / "NETLOG" / ("NLYEAR." + yy(y));
    if (!std::filesystem::exists(path)) continue;
    for (const NodeStats& r : recordsOf(readFile(path))) {
      Totals& t = got[{y, r.node, static_cast<unsigned>(r.month)}];
      EXPECT_EQ(t.connects, 0) << name << ": a second record of node " << r.node << " in NLYEAR." << yy(y);
      EXPECT_EQ(r.year, y) << name << ": node " << r.node << " month " << r.month << " filed in NLYEAR." << yy(y);
      t = Totals{r.connects, r.kbSent, r.kbRecd, static_cast<int>(std::lround(r.netTime * 10))};
    }
    auto monthPath = bbs / "NETLOG" / ("NLMONTH." + yy(y));
    if (!inTimeOrder || !std::filesystem::exists(monthPath)) continue;
    std::vector<NodeStats> months = recordsOf(readFile(monthPath));
    ASSERT_EQ(months.size(), 12u);
    for (unsigned m = 1; m <= 12; ++m) {
      const Totals& w = monthsWanted[{y, m}];
      const NodeStats& r = months[m - 1];
      EXPECT_EQ(r.connects, w.connects) << name << ": NLMONTH." << yy(y) << " month " << m;
      EXPECT_EQ(r.kbTotal, w.sent + w.recd) << name << ": NLMONTH." << yy(y) << " month " << m;
      EXPECT_EQ(std::lround(r.netTime * 10), w.tenths) << name << ": NLMONTH." << yy(y) << " month " << m;
    }
  }
  for (const auto& [key, w] : want) {
    const Totals& g = got[key];
    std::string what = name + ": " + std::to_string(std::get<0>(key)) + " node " + std::to_string(std::get<1>(key)) +
                       " month " + std::to_string(std::get<2>(key));
    EXPECT_EQ(g.connects, w.connects) << what;
    EXPECT_EQ(g.sent, w.sent) << what;
    EXPECT_EQ(g.recd, w.recd) << what;
    EXPECT_EQ(g.tenths, w.tenths) << what;
  }
  EXPECT_EQ(got.size(), want.size()) << name << ": records of nodes and months without sessions";
}

sys_days dayOf(int y, unsigned m, unsigned d) { return sys_days(year(y) / month(m) / day(d)); }

TEST(CountedOnce, EveryScheduleCountsEachConnectionOnceInItsOwnYear) {
  struct Case {
    std::string name;
    sys_days first;
    sys_days last;
    bool hubAfterMidnight;
    std::vector<int> runSeconds;  // each day's runs
    int repeats;                  // each run made this many times
  };
  const Case cases[] = {
      // The 00:02 call is in today's log at the 00:05 run and in yesterday's the next night.
      {"nightly at 00:05 after the hub's call", dayOf(2026, 12, 1), dayOf(2026, 12, 10), true, {300}, 1},
      {"a run at noon and another at night", dayOf(2026, 11, 20), dayOf(2026, 12, 12), false, {43200, 82800}, 1},
      {"runs at four hours a day", dayOf(2026, 12, 1), dayOf(2026, 12, 31), true, {14400, 33333, 61000, 86000}, 1},
      {"three runs at once over the same logs", dayOf(2026, 12, 3), dayOf(2026, 12, 8), false, {21600}, 3},
      {"a year end, nightly at 04:00", dayOf(2026, 12, 26), dayOf(2027, 1, 4), true, {14400}, 1},
      {"a year end, every six hours", dayOf(2026, 12, 29), dayOf(2027, 1, 2), false, {1, 21600, 43200, 64800}, 1},
  };
  uint32_t seed = 3021;
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path bbs = dir / "bbs";
    copySampleBbs(bbs);
    std::vector<Session> sessions = sessionsOf(c.first, c.last, c.hubAfterMidnight, seed++);
    Moment end{c.first, 0};
    for (sys_days d = c.first; d <= c.last + days(1); d += days(1)) {
      for (int second : c.runSeconds) {
        end = Moment{d, second};
        layLogs(bbs, sessions, end);
        for (int k = 0; k < c.repeats; ++k) {
          auto run = runQuillmere(bbs, {}, clockText(end));
          ASSERT_EQ(run.status, 0) << c.name << " at " << clockText(end) << ": " << run.err;
        }
      }
    }
    expectCountedOnce(bbs, sessions, end, c.name);
    // One more run over the same logs adds nothing.
    auto after = snapshot(bbs / "NETLOG");
    ASSERT_EQ(runQuillmere(bbs, {}, clockText(end)).status, 0);
    EXPECT_EQ(snapshot(bbs / "NETLOG"), after) << c.name;
  }
}

TEST(CountedOnce, ALogOutOfTimeOrderReadAgainAddsNothing) {
  TempDir dir;
  std::filesystem::path bbs = dir / "bbs";
  copySampleBbs(bbs);
  sys_days today = dayOf(2026, 12, 10);
  auto at = [&](int hour, int16_t node) { return Session{today, hour * 3600, node, 10, 20, 15}; };
  // Sessions logged out of the order of their times, and a node whose latest connection is not its
  // last in the log.
  std::vector<Session> log = {at(10, 3021), at(8, 3050), at(12, 3021), at(9, 3021), at(11, 3050), at(7, 1)};
  for (const char* name : {"NETDAT1.LOG", "NETDAT2.LOG"}) std::filesystem::remove(bbs / "GFILES" / name);
  writeFile(bbs / "GFILES/NETDAT0.LOG", logOf(log));
  ASSERT_EQ(runQuillmere(bbs, {}, "2026-12-10 23:00:00").status, 0);
  auto first = snapshot(bbs / "NETLOG");
  expectCountedOnce(bbs, log, Moment{today + days(1), 0}, "out of order", false);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(runQuillmere(bbs, {}, "2026-12-10 23:30:00").status, 0);
    EXPECT_EQ(snapshot(bbs / "NETLOG"), first) << "run " << run + 2;
  }
}

// A figure as the bulletins show connections: right-aligned in five columns.
std::string connectsText(int n) {
  std::string text = std::to_string(n);
  return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

// The five columns of the figure after the label ("Total Connects ^0: ^1"), in the first section
// after the heading.
std::string figureAfter(const std::string& text, const std::string& heading, const std::string& label) {
  size_t at = text.find(heading);
  if (at == std::string::npos) return "no " + heading;
  std::string shown = label +
                      " \x03"
                      "0: \x03"
                      "1";
  at = text.find(shown, at);
  if (at == std::string::npos) return "no " + label;
  return text.substr(at + shown.size(), 5);
}

TEST(CountedOnce, OverTheYearEndEveryBulletinAgreesOnDecember) {
  TempDir dir;
  std::filesystem::path bbs = dir / "bbs";
  copySampleBbs(bbs);
  std::vector<Session> sessions = sessionsOf(dayOf(2026, 12, 28), dayOf(2027, 1, 3), true, 77);
  int december = 0;
  int january = 0;
  for (const Session& s : sessions) (year_month_day(s.date).year() == year(2026) ? december : january) += 1;
  // Nightly at 04:00 from the 29th to New Year's Day, then on the 4th with the December reports.
  for (unsigned d : {29u, 30u, 31u}) {
    Moment m{dayOf(2026, 12, d), 14400};
    layLogs(bbs, sessions, m);
    ASSERT_EQ(runQuillmere(bbs, {}, clockText(m)).status, 0);
  }
  Moment newYear{dayOf(2027, 1, 1), 14400};
  layLogs(bbs, sessions, newYear);
  ASSERT_EQ(runQuillmere(bbs, {}, clockText(newYear)).status, 0);
  // On New Year's Day this year's file has nothing of December, and the year's summary shows only
  // the new year's first hours.
  int firstHours = 0;
  for (const Session& s : sessions) firstHours += s.date == newYear.date && s.second < newYear.second;
  for (const NodeStats& r : recordsOf(readFile(bbs / "NETLOG/NLYEAR.27"))) EXPECT_NE(r.month, 12);
  std::string bulletin = readFile(bbs / "NETLOG/DAYSTAT.DOC");
  EXPECT_EQ(figureAfter(bulletin, "Yearly Summary for 2027", "Total Connects"), connectsText(firstHours));
  for (unsigned d : {2u, 3u, 4u}) {
    Moment m{dayOf(2027, 1, d), 14400};
    layLogs(bbs, sessions, m);
    ASSERT_EQ(runQuillmere(bbs, {}, clockText(m), {}).status, 0);
  }
  Moment end{dayOf(2027, 1, 4), 14400};
  expectCountedOnce(bbs, sessions, end, "year end");
  // December the same in the month-by-month report, in January's bulletin as last month (from last
  // year's monthly file) and in the hub's node report.
  ASSERT_EQ(runQuillmere(bbs, {"/Y2026"}, clockText(end)).status, 0);
  EXPECT_EQ(figureAfter(readFile(bbs / "NETLOG/YRSTAT.26"), "Monthly Statistics for Dec, in 2026", "Total Connects"),
            connectsText(december));
  bulletin = readFile(bbs / "NETLOG/DAYSTAT.DOC");
  EXPECT_EQ(figureAfter(bulletin, "Last Month's Totals for Dec, 2026", "Total Connects"), connectsText(december));
  int hubDecember = 0;
  for (const Session& s : sessions) hubDecember += s.node == 3021 && year_month_day(s.date).year() == year(2026);
  ASSERT_EQ(runQuillmere(bbs, {"/Y2026", "/N3021"}, clockText(end)).status, 0);
  std::string node = readFile(bbs / "NETLOG/N3021.26");
  EXPECT_EQ(figureAfter(node, "Node ", "Connections"), connectsText(hubDecember));
  EXPECT_NE(node.find("Monthly Statistics for Dec, in 2026"), std::string::npos);
  EXPECT_GT(january, 0);
}

}  // namespace
}  // namespace quillmere

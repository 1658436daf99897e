// Runs over days of logs as a BBS makes them: one log a calendar day, rotated at midnight, and the
// program run at any hour, any number of times. Every connection is counted once, in the files of
// its own month and year, whatever the schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "support/hub_scenario.h"
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::copySampleBbs;
using quillmere::testing::HubDay;
using quillmere::testing::HubScenario;
using quillmere::testing::hubScenario;
using quillmere::testing::readFile;
using quillmere::testing::recordsOf;
using quillmere::testing::runQuillmere;
using quillmere::testing::snapshot;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
using quillmere::testing::writeHubBbs;
using quillmere::testing::writeHubLogs;
using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

struct Session {
  sys_days date;
  int second = 0;  // into the day, when it began
  int16_t node = 0;
  int sent = 0;
  int recd = 0;
  int tenths = 0;  // minutes online, in tenths
  int cps = 0;     // 0: the node's own rate, 1200 + node % 7 * 100
  int total = 3;
  int local = 1;
  int length = 0;  // seconds from its start until the log has its lines
};

int rateOf(const Session& s) { return s.cps != 0 ? s.cps : 1200 + s.node % 7 * 100; }

// Seconds since 1970 of a second of a day.
long long secondsOf(sys_days date, int second) {
  return static_cast<long long>(date.time_since_epoch().count()) * 86400 + second;
}
long long loggedAt(const Session& s) { return secondsOf(s.date, s.second) + s.length; }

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
    std::snprintf(line, sizeof line, " CPS :    %6d\r\n TIME online  : %7d.%d\r\n", rateOf(s), s.tenths / 10,
                  s.tenths % 10);
    log += line;
    std::snprintf(line, sizeof line, "!  TOTAL %8d\r\n!  LOCAL %8d\r\n\r\n", s.total, s.local);
    log += line;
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

// The logs as they lie at the moment, rotated every day at `rotation` seconds past midnight:
// today's so far, yesterday's and the day before's. A session's lines are written when it ends, so
// the log holds the sessions in that order, a long one after shorter ones that began after it, and
// one that ends after a rotation, in the next log under its own date.
void layLogs(const std::filesystem::path& bbs, const std::vector<Session>& sessions, const Moment& now,
             int rotation = 0) {
  long long nowAt = secondsOf(now.date, now.second);
  long long todayFrom = secondsOf(now.second >= rotation ? now.date : now.date - days(1), rotation);
  for (int log = 0; log < 3; ++log) {
    long long from = todayFrom - 86400LL * log;
    long long to = log == 0 ? nowAt : from + 86400;
    std::vector<Session> in;
    for (const Session& s : sessions) {
      if (loggedAt(s) >= from && loggedAt(s) < to) in.push_back(s);
    }
    std::stable_sort(in.begin(), in.end(),
                     [](const Session& a, const Session& b) { return loggedAt(a) < loggedAt(b); });
    writeFile(bbs / "GFILES" / ("NETDAT" + std::to_string(log) + ".LOG"), logOf(in));
  }
}

// Sessions of the days from first to last: each node a few a day at distinct seconds, and the hub,
// when asked, a call at 00:02 every night.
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
// monthly file's months their sums.
void expectCountedOnce(const std::filesystem::path& bbs, const std::vector<Session>& sessions, const Moment& end,
                       const std::string& name) {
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
    if (!std::filesystem::exists(monthPath)) continue;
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
  expectCountedOnce(bbs, log, Moment{today + days(1), 0}, "out of order");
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

// A busy week across a year end. Nodes call at whole ten minutes, so that several nodes of a log
// share a last time; some sessions last long. Around each hour the logs may rotate at, one night a
// session begins ten minutes before it and ends ten minutes after, so that its lines stand in the
// next log, under a time before another node's session of the log before. On the 28th 3050 calls
// at 23:58 and 1 at 00:05 the next day, while 3050's session still runs. No session runs across a
// moment of a run of the given schedules: such a one is counted only if no session already counted
// began after it (for the monthly file, a session of any node).
std::vector<Session> busyWeek(const std::vector<long long>& runs, uint32_t seed) {
  std::mt19937 random(seed);
  const int16_t nodes[] = {1, 3021, 3050, 3099, 4400, 5005};
  std::vector<Session> sessions;
  for (sys_days d = dayOf(2026, 12, 26); d <= dayOf(2027, 1, 5); d += days(1)) {
    int count = 10 + static_cast<int>(random() % 10);
    for (int k = 0; k < count; ++k) {
      Session s;
      s.date = d;
      s.second = static_cast<int>(random() % 144) * 600;
      s.node = nodes[random() % 6];
      s.sent = static_cast<int>(random() % 400);
      s.recd = 1 + static_cast<int>(random() % 900);
      s.tenths = static_cast<int>(random() % 300);
      s.cps = 300 + static_cast<int>(random() % 27) * 100;
      s.total = static_cast<int>(random() % 40);
      s.local = static_cast<int>(random() % static_cast<unsigned>(s.total + 1));
      s.length = random() % 4 == 0 ? 600 + static_cast<int>(random() % 3000) : 30 + static_cast<int>(random() % 90);
      sessions.push_back(s);
    }
  }
  std::vector<Session> fixed = {
      Session{dayOf(2026, 12, 28), 23 * 3600 + 58 * 60, 3050, 120, 340, 95, 2400, 7, 2, 900},
      Session{dayOf(2026, 12, 29), 5 * 60, 1, 60, 80, 12, 1200, 3, 0, 60},
  };
  struct Rotation {
    sys_days date;
    int second;
    int16_t across;
    int16_t before;
  };
  for (const Rotation& r :
       {Rotation{dayOf(2026, 12, 31), 0, 3021, 4400}, Rotation{dayOf(2027, 1, 1), 300, 3050, 5005},
        Rotation{dayOf(2027, 1, 2), 7200, 1, 3099}, Rotation{dayOf(2027, 1, 3), 10800, 3021, 4400}}) {
    auto begun = [&](long long second) {
      sys_days d = r.date - days(second < 0 ? 1 : 0);
      return std::make_pair(d, static_cast<int>(second < 0 ? second + 86400 : second));
    };
    auto [acrossDate, acrossSecond] = begun(r.second - 600);
    auto [beforeDate, beforeSecond] = begun(r.second - 300);
    fixed.push_back(Session{acrossDate, acrossSecond, r.across, 90, 400, 200, 2900, 11, 3, 1200});
    fixed.push_back(Session{beforeDate, beforeSecond, r.before, 30, 70, 20, 900, 2, 1, 120});
  }
  // The fixed sessions first: a random one that would overlap them, or run at a run, is left out.
  std::map<int16_t, std::vector<std::pair<long long, long long>>> busy;
  for (const Session& s : fixed) busy[s.node].push_back({secondsOf(s.date, s.second), loggedAt(s)});
  // A node is in one session at a time, and no session runs at a run's moment. The first run's logs
  // reach back to the 26th at 03:00 whatever the rotation.
  std::vector<Session> kept = fixed;
  for (const Session& s : sessions) {
    long long start = secondsOf(s.date, s.second);
    bool clash = loggedAt(s) < secondsOf(dayOf(2026, 12, 26), 10800);
    for (long long run : runs) clash = clash || (start < run && loggedAt(s) >= run);
    for (const auto& [from, to] : busy[s.node]) clash = clash || (start <= to && loggedAt(s) >= from);
    if (clash) continue;
    busy[s.node].push_back({start, loggedAt(s)});
    kept.push_back(s);
  }
  return kept;
}

// What the sessions logged before a moment make of a record: its sums and its mark.
struct Held {
  int connects = 0;
  int sent = 0;
  int recd = 0;
  int tenths = 0;
  int total = 0;
  int local = 0;
  long long rates = 0;
  std::tuple<int, std::string, std::string> latest;  // by the file's order
};

void take(Held* h, const Session& s, std::tuple<int, std::string, std::string> order) {
  ++h->connects;
  h->sent += s.sent;
  h->recd += s.recd;
  h->tenths += s.tenths;
  h->total += s.total;
  h->local += s.local;
  h->rates += rateOf(s);
  if (h->connects == 1 || order >= h->latest) h->latest = order;
}

void expectHeld(const NodeStats& r, const Held& h, const std::string& what, bool monthly) {
  EXPECT_EQ(r.connects, h.connects) << what;
  EXPECT_EQ(r.kbSent, h.sent) << what;
  EXPECT_EQ(r.kbRecd, h.recd) << what;
  EXPECT_EQ(r.kbTotal, h.sent + h.recd) << what;
  EXPECT_EQ(std::lround(r.netTime * 10), h.tenths) << what;
  EXPECT_EQ(r.msgsTotal, h.total) << what;
  EXPECT_EQ(r.msgsLocal, h.local) << what;
  EXPECT_EQ(r.msgsNet, h.total - h.local) << what;
  std::string date(text8View(r.lastDate));
  std::string time(text8View(r.lastTime));
  EXPECT_EQ(std::make_tuple(monthly ? int{r.day} : 0, date, time), h.latest) << what;
  // The rate is the mean over the connections, give or take its rounding at each fold.
  double mean = static_cast<double>(h.rates) / h.connects;
  EXPECT_NEAR(r.cpsValue, mean, mean / 100) << what;
}

// The figure after a label in the section that a heading opens, its blanks taken off.
std::string shownFigure(const std::string& text, const std::string& heading, const std::string& words) {
  size_t at = text.find(heading);
  if (at == std::string::npos) return "no " + heading;
  std::string label = words +
                      " \x03"
                      "0: \x03"
                      "1";
  at = text.find(label, at);
  if (at == std::string::npos) return "no " + words;
  size_t start = text.find_first_not_of(' ', at + label.size());
  return text.substr(start, text.find(' ', start) - start);
}

TEST(CountedOnce, EveryFigureIsTheSameWhateverTheScheduleAndTheRotation) {
  const sys_days first = dayOf(2026, 12, 28);
  const sys_days last = dayOf(2027, 1, 5);  // eight nights
  struct Schedule {
    std::string name;
    std::vector<int> seconds;  // each day's runs
  };
  const Schedule schedules[] = {
      {"nightly", {5400}}, {"twice a day", {5400, 48600}}, {"four times a day", {5400, 27000, 48600, 70200}}};
  std::vector<long long> moments;
  for (const Schedule& schedule : schedules) {
    for (sys_days d = first; d <= last; d += days(1)) {
      for (int second : schedule.seconds) {
        if (d < last || second == 5400) moments.push_back(secondsOf(d, second));
      }
    }
  }
  std::vector<Session> sessions = busyWeek(moments, 1228);
  const Moment end{last, 5400};
  // The hand count: each session logged before the last run, in its own year, month and node.
  std::map<std::tuple<int, int16_t, unsigned>, Held> yearly;
  std::map<std::pair<int, unsigned>, Held> monthly;
  for (const Session& s : sessions) {
    if (loggedAt(s) >= secondsOf(end.date, end.second)) continue;
    year_month_day ymd(s.date);
    std::string date = dateText(s.date);
    std::string time = timeText(s.second);
    take(&yearly[{int(ymd.year()), s.node, unsigned(ymd.month())}], s, {0, date, time});
    take(&monthly[{int(ymd.year()), unsigned(ymd.month())}], s, {int(unsigned(ymd.day())), date, time});
  }
  ASSERT_GT((monthly[{2026, 12}].connects), 40);
  ASSERT_GT((monthly[{2027, 1}].connects), 40);
  std::map<std::string, std::string> firstFiles;
  for (int rotation : {0, 300, 7200, 10800}) {
    for (const Schedule& schedule : schedules) {
      std::string name = schedule.name + ", logs rotated at " + timeText(rotation);
      TempDir dir;
      std::filesystem::path bbs = dir / "bbs";
      copySampleBbs(bbs);
      std::filesystem::remove(bbs / "NETLOG/NLYEAR.26");  // the sample's own year gets nothing else
      for (sys_days d = first; d <= last; d += days(1)) {
        for (int second : schedule.seconds) {
          Moment m{d, second};
          if (d == last && second != end.second) continue;
          layLogs(bbs, sessions, m, rotation);
          auto run = runQuillmere(bbs, {}, clockText(m));
          ASSERT_EQ(run.status, 0) << name << " at " << clockText(m) << ": " << run.err;
        }
      }
      for (int y : {2026, 2027}) {
        std::vector<NodeStats> records = recordsOf(readFile(bbs / "NETLOG" / ("NLYEAR." + yy(y))));
        size_t expected = 0;
        for (const auto& [key, h] : yearly) expected += std::get<0>(key) == y;
        EXPECT_EQ(records.size(), expected) << name << ": NLYEAR." << yy(y);
        for (const NodeStats& r : records) {
          std::string what =
              name + ": NLYEAR." + yy(y) + " node " + std::to_string(r.node) + " month " + std::to_string(r.month);
          auto found = yearly.find({y, r.node, static_cast<unsigned>(r.month)});
          ASSERT_NE(found, yearly.end()) << what;
          expectHeld(r, found->second, what, false);
        }
        std::vector<NodeStats> months = recordsOf(readFile(bbs / "NETLOG" / ("NLMONTH." + yy(y))));
        ASSERT_EQ(months.size(), 12u);
        unsigned month = y == 2026 ? 12 : 1;
        expectHeld(months[month - 1], monthly[{y, month}], name + ": NLMONTH." + yy(y), true);
      }
      // The same records whatever the schedule and the rotation, but for the rates' rounding, the
      // order in which the yearly files took their nodes and the node a month's record names (the
      // one it took last).
      for (const char* file : {"NLYEAR.26", "NLYEAR.27", "NLMONTH.26", "NLMONTH.27"}) {
        std::vector<std::string> records;
        for (const NodeStats& r : recordsOf(readFile(bbs / "NETLOG" / file))) {
          records.push_back((file[2] == 'M' ? std::string("-") : std::to_string(r.node)) + " " +
                            std::to_string(r.year) + "/" + std::to_string(r.month) + "/" + std::to_string(r.day) + " " +
                            std::string(text8View(r.lastDate)) + " " + std::string(text8View(r.lastTime)) + " " +
                            std::to_string(r.connects) + " " + std::to_string(r.netTime) + " " +
                            std::to_string(r.msgsTotal) + " " + std::to_string(r.kbTotal) + " " +
                            std::to_string(r.kbSent) + " " + std::to_string(r.kbRecd) + " " +
                            std::to_string(r.msgsLocal) + " " + std::to_string(r.msgsNet) + "\n");
        }
        std::sort(records.begin(), records.end());
        std::string sorted;
        for (const std::string& r : records) sorted += r;
        auto [kept, isFirst] = firstFiles.emplace(file, sorted);
        EXPECT_EQ(sorted, kept->second) << name << ": " << file << " differs from the first schedule's";
      }
      // The bulletins agree with each other: this month's and last month's totals (from the monthly
      // files) with the month-by-month reports (from the yearly files), and so do the years.
      std::string statistics;
      for (const char* file : {"NLYEAR.26", "NLYEAR.27", "NLMONTH.26", "NLMONTH.27"}) {
        statistics += readFile(bbs / "NETLOG" / file);
      }
      ASSERT_EQ(runQuillmere(bbs, {"/Y2026"}, clockText(end)).status, 0);
      std::string again;
      for (const char* file : {"NLYEAR.26", "NLYEAR.27", "NLMONTH.26", "NLMONTH.27"}) {
        again += readFile(bbs / "NETLOG" / file);
      }
      EXPECT_EQ(again, statistics) << name << ": a run again over the same logs changed the statistics";
      std::string lastYear = readFile(bbs / "NETLOG/YRSTAT.26");
      ASSERT_EQ(runQuillmere(bbs, {"/Y"}, clockText(end)).status, 0);
      std::string thisYear = readFile(bbs / "NETLOG/YRSTAT.27");
      std::string bulletin = readFile(bbs / "NETLOG/DAYSTAT.DOC");
      struct Pair {
        std::string heading;
        const std::string* report;
        std::string reportHeading;
      };
      const Pair pairs[] = {{"Monthly Totals for Jan, 2027", &thisYear, "Monthly Statistics for Jan, in 2027"},
                            {"Last Month's Totals for Dec, 2026", &lastYear, "Monthly Statistics for Dec, in 2026"},
                            {"Yearly Summary for 2027", &thisYear, "Yearly Summary for 2027"},
                            {"Last Year's Totals for 2026", &lastYear, "Yearly Summary for 2026"}};
      for (const Pair& p : pairs) {
        std::string what = name + ": " + p.heading;
        EXPECT_EQ(shownFigure(bulletin, p.heading, "Total MB Sent"), shownFigure(*p.report, p.reportHeading, "MB Sent"))
            << what;
        EXPECT_EQ(shownFigure(bulletin, p.heading, "Total MB Recd"), shownFigure(*p.report, p.reportHeading, "MB Recd"))
            << what;
        EXPECT_EQ(shownFigure(bulletin, p.heading, "Total MB"), shownFigure(*p.report, p.reportHeading, "Total MB"))
            << what;
        EXPECT_EQ(shownFigure(bulletin, p.heading, "Total Connects"),
                  shownFigure(*p.report, p.reportHeading, "Total Connects"))
            << what;
        if (p.heading.find("Month") != std::string::npos) {
          EXPECT_EQ(shownFigure(bulletin, p.heading, "Total Net Msgs"),
                    shownFigure(*p.report, p.reportHeading, "Net Msgs"))
              << what;
        }
      }
      // This month's totals are the sums of its node blocks.
      int blocks = 0;
      for (size_t at = bulletin.find("Connections \x03"
                                     "0: \x03"
                                     "1");
           at != std::string::npos; at = bulletin.find("Connections \x03"
                                                       "0: \x03"
                                                       "1",
                                                       at + 1)) {
        blocks += std::stoi(bulletin.substr(at + 18, 5));
      }
      EXPECT_EQ(std::to_string(blocks), shownFigure(bulletin, "Monthly Totals for Jan, 2027", "Total Connects"))
          << name;
    }
  }
}

TEST(CountedOnce, AMonthsRecordIsTheSumOfItsNodesRecords) {
  // A hub over seven nights across a year end, its logs rotated at 03:00: 300 nodes, 12000 connections
  // a day, so that a month holds more connections than a record's count does.
  HubScenario scenario = hubScenario(29, 7, 300, 12000);
  TempDir dir;
  writeHubBbs(dir.path(), scenario);
  for (const HubDay& day : scenario.days) {
    writeHubLogs(dir.path(), day);
    auto run = runQuillmere(dir.path(), {}, day.dateTime);
    ASSERT_EQ(run.status, 0) << day.dateTime << ": " << run.err;
    for (auto [yy, month] : {std::pair{"26", 12}, std::pair{"27", 1}}) {
      auto yearPath = dir / "NETLOG" / (std::string("NLYEAR.") + yy);
      if (!std::filesystem::exists(yearPath)) continue;
      NodeStats sum;
      long long connects = 0;
      double minutes = 0;
      for (const NodeStats& r : recordsOf(readFile(yearPath))) {
        if (r.month != month) continue;
        connects += r.connects;
        minutes += r.netTime;
        sum.kbSent += r.kbSent;
        sum.kbRecd += r.kbRecd;
        sum.kbTotal += r.kbTotal;
        sum.msgsTotal += r.msgsTotal;
        sum.msgsLocal += r.msgsLocal;
        sum.msgsNet += r.msgsNet;
      }
      NodeStats m = recordsOf(readFile(dir / "NETLOG" / (std::string("NLMONTH.") + yy)))[month - 1];
      std::string what = day.dateTime + ", NLMONTH." + yy;
      // The count stays at 32767 once the month has more.
      EXPECT_EQ(m.connects, std::min(connects, 32767LL)) << what;
      EXPECT_EQ(m.kbSent, sum.kbSent) << what;
      EXPECT_EQ(m.kbRecd, sum.kbRecd) << what;
      EXPECT_EQ(m.kbTotal, sum.kbTotal) << what;
      EXPECT_EQ(m.msgsTotal, sum.msgsTotal) << what;
      EXPECT_EQ(m.msgsLocal, sum.msgsLocal) << what;
      EXPECT_EQ(m.msgsNet, sum.msgsNet) << what;
      // Sums held to seven digits at each addition, in another order.
      EXPECT_NEAR(m.netTime, minutes, 1.0 + minutes / 1e5) << what;
    }
  }
  NodeStats january = recordsOf(readFile(dir / "NETLOG/NLMONTH.27"))[0];
  EXPECT_EQ(january.connects, 32767);
}

}  // namespace
}  // namespace quillmere

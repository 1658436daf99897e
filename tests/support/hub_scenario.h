// Test support: a hub-sized BBS over several days, each day a run at 06:00 with the three logs as
// the BBS leaves them then. The logs rotate at 03:00, so yesterday's log spans midnight and today's
// log grows into tomorrow's yesterday's log; the days cross a year end. Deterministic per seed.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere::testing {

struct HubDay {
  std::string dateTime;  // of the run, for libfaketime: "2026-12-29 06:00:00"
  std::string logs[3];   // NETDAT0.LOG, NETDAT1.LOG, NETDAT2.LOG at that time
};

struct HubScenario {
  std::string callout;  // CALLOUT.NET
  std::vector<HubDay> days;
};

namespace hub {

struct Connection {
  long minute = 0;  // minutes since the scenario's first midnight
  int second = 0;
  std::string text;  // the connection line and its follow-up lines
};

inline std::string connectionText(int year, int month, int day, long minuteOfDay, int second, int node,
                                  std::mt19937* random) {
  char buffer[512];
  int sent = 1 + static_cast<int>((*random)() % 900);
  int recd = static_cast<int>((*random)() % 900);
  int cps = 1200 + static_cast<int>((*random)() % 20) * 100;
  double minutes = static_cast<double>((*random)() % 300) / 10.0;
  int total = static_cast<int>((*random)() % 60);
  int local = static_cast<int>((*random)() % (total + 1));
  std::snprintf(buffer, sizeof buffer,
                "=%02d/%02d/%02d %02ld:%02ld:%02d To  %4d   Sent: %4dk, Recd %4dk\r\n"
                " CPS : %9d\r\n"
                " TIME online  : %10.1f\r\n"
                "!  TOTAL %8d\r\n"
                "!  LOCAL %8d\r\n",
                month, day, year % 100, minuteOfDay / 60, minuteOfDay % 60, second, node, sent, recd, cps, minutes,
                total, local);
  return buffer;
}

}  // namespace hub

// connectionsPerDay connections spread over nodes firstNode to firstNode + nodes - 1, for the given
// days starting 2026-12-29.
inline HubScenario hubScenario(unsigned seed, int days, int nodes, int connectionsPerDay, int firstNode = 1000) {
  struct Date {
    int year, month, day;
  };
  std::vector<Date> dates;
  for (int d = -2; d < days; ++d) {
    int dayOfMonth = 29 + d;
    dates.push_back(dayOfMonth <= 31 ? Date{2026, 12, dayOfMonth} : Date{2027, 1, dayOfMonth - 31});
  }
  std::mt19937 random(seed);
  HubScenario scenario;
  for (int k = 0; k < nodes; k += 7) scenario.callout += "@" + std::to_string(firstNode + k) + " \r\n";
  // Every connection of the whole period, in time order; day i of dates starts at minute i * 1440.
  std::vector<hub::Connection> all;
  for (size_t i = 0; i < dates.size(); ++i) {
    std::vector<long> minutes;
    for (int c = 0; c < connectionsPerDay; ++c) minutes.push_back(static_cast<long>(random() % 1440));
    std::sort(minutes.begin(), minutes.end());
    for (long m : minutes) {
      hub::Connection c;
      c.minute = static_cast<long>(i) * 1440 + m;
      c.second = static_cast<int>(random() % 60);
      int node = firstNode + static_cast<int>(random() % static_cast<unsigned>(nodes));
      c.text = hub::connectionText(dates[i].year, dates[i].month, dates[i].day, m, c.second, node, &random);
      all.push_back(std::move(c));
    }
  }
  auto logBetween = [&](long from, long to) {
    std::string log = "WWIV network log\r\n\r\n";
    for (const auto& c : all) {
      if (c.minute >= from && c.minute < to) log += c.text;
    }
    return log;
  };
  for (int d = 0; d < days; ++d) {
    long day = static_cast<long>(d + 2) * 1440;
    long rotation = day + 180;  // 03:00
    HubDay run;
    const Date& date = dates[static_cast<size_t>(d + 2)];
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d 06:00:00", date.year, date.month, date.day);
    run.dateTime = when;
    run.logs[0] = logBetween(rotation, day + 360);
    run.logs[1] = logBetween(rotation - 1440, rotation);
    run.logs[2] = logBetween(rotation - 2880, rotation - 1440);
    scenario.days.push_back(std::move(run));
  }
  return scenario;
}

// The BBS's main directory for the scenario, without logs: CHAIN.TXT, CALLOUT.NET, NETLOG.CFG.
inline void writeHubBbs(const std::filesystem::path& bbs, const HubScenario& scenario) {
  std::string chain;
  for (int n = 1; n <= 16; ++n) chain += "line " + std::to_string(n) + "\r\n";
  chain += "GFILES\\\r\nDATA\\\r\n";
  writeFile(bbs / "CHAIN.TXT", chain);
  writeFile(bbs / "DATA/CALLOUT.NET", scenario.callout);
  writeFile(bbs / "NETLOG/NETLOG.CFG", "303\r\n1000\r\n1099\r\n");
}

inline void writeHubLogs(const std::filesystem::path& bbs, const HubDay& day, const std::string& textDir = "GFILES") {
  for (int n = 0; n < 3; ++n) writeFile(bbs / textDir / ("NETDAT" + std::to_string(n) + ".LOG"), day.logs[n]);
}

}  // namespace quillmere::testing

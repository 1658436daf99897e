#include "ingest/day_logs.h"

#include "ingest/log_parser.h"
#include "platform/dos_path.h"
#include "platform/files.h"

namespace quillmere {

namespace {

// The order must match kDayLogNumbers, as place n stands for the same log in both.
constexpr const char* kNetdatNames[kDayLogCount] = {"NETDAT2.LOG", "NETDAT1.LOG", "NETDAT0.LOG"};

}  // namespace

bool findDayLogs(const BbsLayout& bbs, int16_t systemYear, const CalendarDay& today, DayLogs* logs, std::string* inHand,
                 std::string* err) {
  *logs = DayLogs{};
  logs->kind = bbs.logs;
  if (bbs.logs == LogKind::netLog) {
    std::string path = platform::joinDosPath(bbs.textDir, "net.log");
    for (size_t n = 0; n < kDayLogCount; ++n) {
      logs->paths[n] = path;
      logs->present[n] = true;
    }
    *inHand = "reading " + path;
    return readNetLogDays(path, bbs.network, systemYear, today, &logs->days, err);
  }
  for (size_t n = 0; n < kDayLogCount; ++n) {
    logs->paths[n] = platform::joinDosPath(bbs.textDir, kNetdatNames[n]);
    if (!platform::fileExists(logs->paths[n], platform::FileRole::input, &logs->present[n], err)) return false;
  }
  // A WWIV 5 system without net.log: only NETDAT logs of the 4.x layout are connection logs (those
  // WWIV 5.6 and later write beside net.log say what the network programs did).
  for (size_t n = 0; n < kDayLogCount && !bbs.network.empty(); ++n) {
    // An empty bbs.network skips this whole loop, so every log found stays present whatever its
    // layout.
    if (!logs->present[n]) continue;
    *inHand = "reading " + logs->paths[n];
    if (!isOldLayoutLog(logs->paths[n], &logs->present[n], err)) return false;
  }
  return true;
}

bool foldDayLog(const DayLogs& logs, size_t n, LogFold* fold, std::string* err) {
  if (logs.kind == LogKind::netdat) return parseLog(logs.paths[n], fold, err);
  const std::vector<LogConnection>* day = n == 0   ? &logs.days.dayBeforeYesterday
                                          : n == 1 ? &logs.days.yesterday
                                                   : nullptr;
  for (size_t k = 0; day != nullptr && k < day->size(); ++k) {
    // The group of the session after next is fetched while this one is folded (see
    // prefetchGroupOf).
    if (k + 2 < day->size()) prefetchGroupOf(*fold->table, (*day)[k + 2].node);
    if (!foldConnection((*day)[k], fold)) {
      *err = fold->err;
      return false;
    }
  }
  return true;
}

}  // namespace quillmere

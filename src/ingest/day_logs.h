// The day's three logs as a run reads them, the day before yesterday's first: NETDAT2.LOG,
// NETDAT1.LOG and NETDAT0.LOG, or on WWIV 5 the day before yesterday's and yesterday's sessions of
// net.log in the places of the first two, today's being left for the next run.
#pragma once

#include <cstddef>
#include <string>

#include "bbs/bbs_layout.h"
#include "ingest/log_fold.h"
#include "ingest/net_log.h"

namespace quillmere {

inline constexpr size_t kDayLogCount = 3;
/// The logs in the order they are folded, by their numbers: 2, 1, 0. Log 1 is yesterday's, which
/// feeds the day's totals; log 0 is today's, whose nodes the bulletin lists.
inline constexpr int kDayLogNumbers[kDayLogCount] = {2, 1, 0};

struct DayLogs {
  LogKind kind = LogKind::netdat;
  std::string paths[kDayLogCount];  // each log's file (net.log for all three on WWIV 5)
  bool present[kDayLogCount] = {};  // the log is there to be read
  NetLogDays days;                  // net.log's two whole days
};

/// Finds the day's logs in the layout's text-files directory. Every log is looked at before any is
/// read: one that is no regular file (a FIFO would hold the run for ever) is a failure. On WWIV 5
/// without net.log only the NETDAT logs of the 4.x layout count as there; with net.log, its two
/// days are read (from its end) and all three count as there. *inHand names the file being read.
bool findDayLogs(const BbsLayout& bbs, int16_t systemYear, const CalendarDay& today, DayLogs* logs, std::string* inHand,
                 std::string* err);

/// Folds the log at place n (0 for the first folded) into the fold: a NETDAT log parsed line by
/// line, or a day of net.log's sessions. False, with *err set, when the log cannot be read or a
/// statistics file its connections need cannot be loaded.
bool foldDayLog(const DayLogs& logs, size_t n, LogFold* fold, std::string* err);

}  // namespace quillmere

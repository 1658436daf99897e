// DAYSTAT.DOC, the bulletin of every run: yesterday's totals, this month's nodes one by one, this
// month's and last month's totals, this year's and last year's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/dates.h"
#include "records/day_totals.h"
#include "records/node_stats.h"
#include "reports/summaries.h"

namespace quillmere {

struct DailyBulletinInput {
  std::string dateText;  // mm-dd-yyyy, read from the clock as the bulletin is written
  int16_t todayMonth = 0;
  int16_t todayYear = 0;
  std::string areaCode;
  int16_t lowNode = 0;
  int16_t highNode = 0;
  bool messagesUnknown = false;      // the logs keep no message counts: a figure of 0 shows as n/a
  DayTotals dailyTotals;             // sums of yesterday's log
  CalendarDay yesterday;             // the day before the run's date, named when the log counted none
  std::vector<int16_t> listedNodes;  // the callout list, then the nodes today's log added
  // this year's NLYEAR.yy: its records of this month, and the sums over all its records, both in
  // file order (see takeYearRecord)
  std::vector<NodeStats> yearMonthRecords;
  Totals yearTotals;
  std::vector<NodeStats> monthRecords;  // this year's NLMONTH.yy
  bool havePreviousYear = false;        // last year's NLMONTH.yy exists
  std::vector<NodeStats> previousYearMonths;
};

/// Takes the next record of this year's NLYEAR.yy into the input.
void takeYearRecord(DailyBulletinInput* input, const NodeStats& record);

/// The bytes of DAYSTAT.DOC.
std::string dailyBulletinText(const DailyBulletinInput& input);

// DAYSTAT.DOC in pieces, for a hub's bulletin of megabytes, which is then never held whole: the
// text before the nodes' blocks, the blocks some 64 KB at a time, and the text after them. Joined,
// the pieces are dailyBulletinText.
struct DailyBulletinPieces {
  std::vector<NodeStats> monthNodes;  // this month's nodes, in node order
  size_t nextNode = 0;                // the next node's block
  int part = 0;                       // 0 the text before the blocks, 1 the blocks, 2 the text after, 3 none
  std::string noConnections;          // the texts every node's block repeats, made once
  std::string localTraffic;
  std::string headingStart;  // "Monthly Statistics for ... as of "
  std::string heading;       // room for the heading of each node's block
};
/// Readies the pieces of the bulletin of that input, which must stay as it is until the last piece.
void startDailyBulletin(const DailyBulletinInput& input, DailyBulletinPieces* pieces);
/// The next piece in *out, replacing what it held; false, with *out empty, once all were given.
bool nextDailyBulletinPiece(const DailyBulletinInput& input, DailyBulletinPieces* pieces, std::string* out);

/// Where DAYSTAT.DOC goes: the /P directory, or NETLOG.
std::string dailyBulletinPath(const std::string& outputDir);

}  // namespace quillmere

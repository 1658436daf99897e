// The network log parser: sums every counted connection of one NETDAT log into its node's element
// of the node table and, for yesterday's log, into the day's totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/node_table.h"
#include "records/node_stats.h"

namespace quillmere {

// The values of the connection being read. Held as 32-bit values, so no field wraps within one
// connection.
struct LogConnection {
  int16_t node = 0;
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  Text8 dateText{};
  Text8 timeText{};
  int32_t kbSent = 0;
  int32_t kbRecd = 0;
  int32_t cps = 0;
  float minutes = 0;
  int32_t msgsTotal = 0;
  int32_t msgsLocal = 0;
};

// The parser between lines: a counted connection waits here while the lines after it are examined.
struct LogParser {
  int logNumber = 0;  // 2, 1 or 0; log 1 is yesterday's and feeds the day's totals
  int16_t systemYear = 0;
  bool lookingAhead = false;
  int linesLeft = 0;         // lines the look-ahead may still examine
  LogConnection connection;  // the connection waiting for its follow-up lines
  // connectionYear of "00" to "99" for yearsOf, worked out at the first connection line
  int16_t yearsOf = 0;
  bool yearsKnown = false;
  int32_t twoDigitYears[100] = {};
};

/// Adds one counted connection to its node's element of the table and, for log 1, to the day's
/// totals.
void foldConnection(const LogConnection& connection, int logNumber, NodeTable* table, NodeStats* dailyTotals);
/// Takes the next line of the log. allBlank tells that the whole line is empty or blanks only.
void parseLine(LogParser* parser, std::string_view line, bool allBlank, NodeTable* table, NodeStats* dailyTotals);
/// Ends the log: a connection still waiting for its follow-up lines is counted as read so far.
void finishLog(LogParser* parser, NodeTable* table, NodeStats* dailyTotals);
/// Parses a whole log file. False, with *err set, when it cannot be read.
bool parseLog(std::string_view dosPath, int logNumber, int16_t systemYear, NodeTable* table, NodeStats* dailyTotals,
              std::string* err);

}  // namespace quillmere

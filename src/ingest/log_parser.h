// The network log parser: sums every counted connection of one NETDAT log into its node's element
// of the node table and, for yesterday's log, into the day's totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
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

/// The four-digit year of a connection line's two-character year: two digits give the year ending
/// in them that lies nearest to the system year (a tie to the earlier); anything else is read as
/// "19" followed by the two characters. False when the result does not fit 16 bits.
bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year);

// The parser between lines: a counted connection waits here while the lines after it are examined.
struct LogParser {
  int logNumber = 0;  // 2, 1 or 0; log 1 is yesterday's and feeds the day's totals
  int16_t systemYear = 0;
  bool lookingAhead = false;
  int linesLeft = 0;         // lines the look-ahead may still examine
  LogConnection connection;  // the connection waiting for its follow-up lines
  // When set, counted connections are gathered here in their order instead of being added to the
  // table, to be folded later with foldConnection.
  std::vector<LogConnection>* gathered = nullptr;
  // connectionYear of "00" to "99" for yearsOf, worked out at the first connection line
  int16_t yearsOf = 0;
  bool yearsKnown = false;
  int32_t twoDigitYears[100] = {};
};

/// Adds one counted connection to its node's element of the table and, for log 1, to the day's
/// totals.
void foldConnection(const LogConnection& connection, int logNumber, NodeTable* table, NodeStats* dailyTotals);
/// True for a line after which no connection is waiting, whatever came before it: one that ends
/// the look-ahead (blank, a control character first, a LOCAL line) and starts none.
bool leavesNothingWaiting(std::string_view line, bool allBlank);
/// Takes the next line of the log. allBlank tells that the whole line is empty or blanks only.
void parseLine(LogParser* parser, std::string_view line, bool allBlank, NodeTable* table, NodeStats* dailyTotals);
/// Ends the log: a connection still waiting for its follow-up lines is counted as read so far.
void finishLog(LogParser* parser, NodeTable* table, NodeStats* dailyTotals);
/// The lines of a run of whole lines (see platform::nextLines) into the parser.
void parseLines(LogParser* parser, std::string_view lines, NodeTable* table, NodeStats* dailyTotals);
/// Parses a whole log file. False, with *err set, when it cannot be read.
bool parseLog(std::string_view dosPath, int logNumber, int16_t systemYear, NodeTable* table, NodeStats* dailyTotals,
              std::string* err);

// One of the day's logs, read into a node table of its own.
struct LogRead {
  std::string dosPath;
  int logNumber = 0;
  int16_t systemYear = 0;
  uint64_t length = 0;  // bytes, as the file was found
  size_t helpers = 0;   // threads that parse pieces of the log for it (see log_pieces.h)
  NodeTable table;      // seeded before the read
  NodeStats dailyTotals;
  bool ok = true;
  std::string err;
};

// The day's logs, each read into its own table. The logs are independent of each other, so big
// ones are read side by side, each on a thread of its own, with helpers that parse pieces of it
// where the machine has processors to spare, while the caller does other work and takes each log
// as soon as it is read; small ones are read on the caller's thread when it waits for them.
struct LogReads {
  std::vector<LogRead*> here;      // the logs this thread reads when they are waited for
  std::vector<LogRead*> threaded;  // the logs read by the threads, one each
  std::vector<std::thread> threads;
};
void startLogReads(const std::vector<LogRead*>& logs, LogReads* reads);
/// Waits until the log is read: reads it here, or waits for its thread.
void finishLogRead(LogReads* reads, LogRead* log);
/// Waits for the threads; a log left to be read here and not waited for is not read (a run that
/// stops at a failure reads no further log).
void finishLogReads(LogReads* reads);

}  // namespace quillmere

// The network log parser: reads every counted connection of one NETDAT log, with the lines after
// it, and folds it into the node table (and, for yesterday's log, into the day's totals).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/log_connection.h"
#include "ingest/log_fold.h"

namespace quillmere {

// The parser between lines: a counted connection waits here while the lines after it are examined.
struct LogParser {
  LogFold* fold = nullptr;  // where the connections go, with the log's number and the system year
  bool failed = false;      // a connection could not be folded (fold->err); nothing more is taken
  bool lookingAhead = false;
  int linesLeft = 0;         // lines the look-ahead may still examine
  LogConnection connection;  // the connection waiting for its follow-up lines
};

/// Takes the next line of the log. allBlank tells that the whole line is empty or blanks only.
void parseLine(LogParser* parser, std::string_view line, bool allBlank);
/// Ends the log: a connection still waiting for its follow-up lines is counted as read so far.
/// False, with the fold's err set, when a connection could not be folded.
bool finishLog(LogParser* parser);
/// Parses a whole log file into the fold. False, with *err set, when it cannot be read or a
/// statistics file its connections need cannot be loaded.
bool parseLog(std::string_view dosPath, LogFold* fold, std::string* err);

}  // namespace quillmere

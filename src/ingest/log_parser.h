// The network log parser: reads every counted connection of one NETDAT log, with the lines after
// it, and folds it into the node table (and, for yesterday's log, into the day's totals).
#pragma once

#include <cstddef>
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
  // The last two year digits a block read at once gave, and their year by the fold's system year.
  uint16_t yearDigits = 0;
  int16_t yearOfDigits = 0;
};

/// Takes the next line of the log. allBlank tells that the whole line is empty or blanks only.
void parseLine(LogParser* parser, std::string_view line, bool allBlank);
/// parseLine without the fold: true when the line ends the look-ahead of a counted connection,
/// which is then in parser->connection.
bool readLogLine(LogParser* parser, std::string_view line, bool allBlank);
/// Ends the log: a connection still waiting for its follow-up lines is counted as read so far.
/// False, with the fold's err set, when a connection could not be folded.
bool finishLog(LogParser* parser);

/// The bytes of a connection block as the network software writes it: the connection line, then
/// the CPS, TIME, TOTAL and LOCAL lines, each field at its width, every line ended by CR LF.
constexpr size_t kWrittenBlockBytes = 139;
/// Reads the kWrittenBlockBytes at bytes when they are such a block and its connection is counted,
/// into parser->connection: then exactly the connection that parseLine, given the block's five
/// lines one after the other, counts at its last. False on any byte that differs from the shape
/// (the lines are then parsed one by one). Only for a parser that is not looking ahead.
bool readWrittenBlock(LogParser* parser, const char* bytes);

/// Parses a whole log file into the fold. False, with *err set, when it cannot be read or a
/// statistics file its connections need cannot be loaded.
bool parseLog(std::string_view dosPath, LogFold* fold, std::string* err);

}  // namespace quillmere

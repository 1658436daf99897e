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

// The shape of a connection block of this log, learned from a block that the line-by-line rules
// took (see readHeldBlock), against which the next blocks are tested sixteen bytes at a time. A
// byte of the block is one of: free (a column no rule reads: any byte but LF), itself (the "=",
// a keyword, a line end, a byte of a field's columns beside its number), a digit (of the date, and
// the minutes' tenth), or a byte of a number (blanks, then digits, ending where the learned block's
// number ended). Each class is a range of bytes: a byte of the block is in its class exactly when
// the byte plus `add` is at most `most` (wrapping at 256), except that a number's range also
// admits the punctuation from "!" to "/", which the numbers' own test turns away.
struct BlockShape {
  static constexpr size_t kMaxBytes = 256;
  static constexpr size_t kMaxVectors = kMaxBytes / 16;
  size_t bytes = 0;  // 0 while none is learned
  size_t vectors = 0;
  alignas(16) uint8_t add[kMaxBytes] = {};
  alignas(16) uint8_t most[kMaxBytes] = {};
  // The numbers: kilobytes sent and received, rate, node, messages all and local, the minutes'
  // whole part, and an eighth that reads 0, each read as the eight bytes that end with it: where
  // they begin, and 0xFF in each byte of the number (0 in the bytes in front of it).
  uint16_t numberAt[8] = {};
  alignas(16) uint64_t numberKept[8] = {};
  uint16_t tenthAt = 0;  // the minutes' digit after the point, 0 for minutes without a point
  int misses = 0;        // blocks in a row of another shape
};

// The parser between lines: a counted connection waits here while the lines after it are examined.
struct LogParser {
  LogFold* fold = nullptr;  // where the connections go, with the log's number and the system year
  bool failed = false;      // a connection could not be folded (fold->err); nothing more is taken
  bool lookingAhead = false;
  int linesLeft = 0;         // lines the look-ahead may still examine
  LogConnection connection;  // the connection waiting for its follow-up lines
  // The two bytes of the year columns that a block read in place gave last (kNoYearBytes before
  // the first), and their year by the fold's system year.
  uint32_t yearBytes = kNoYearBytes;
  int16_t yearOfBytes = 0;
  static constexpr uint32_t kNoYearBytes = 0x10000;  // no two bytes read as this
  BlockShape shape;
};

/// Takes the next line of the log. allBlank tells that the whole line is empty or blanks only.
void parseLine(LogParser* parser, std::string_view line, bool allBlank);
/// parseLine without the fold: true when the line ends the look-ahead of a counted connection,
/// which is then in parser->connection.
bool readLogLine(LogParser* parser, std::string_view line, bool allBlank);
/// Ends the log: a connection still waiting for its follow-up lines is counted as read so far.
/// False, with the fold's err set, when a connection could not be folded.
bool finishLog(LogParser* parser);

/// What reading in place made of the lines at a connection line.
enum class HeldBlock {
  lineByLine,  // the lines are left to parseLine, one by one
  notCounted,  // the connection line counts nothing, and parseLine would pass over it
  counted,     // a connection, in the parser's connection, with the lines its look-ahead takes
};
/// Reads the connection line at the start of bytes in place, and the lines after it that its
/// look-ahead takes, when each is there whole (ended by LF) and every field read of them is
/// well-formed: a number field padded digits, a digits field its digits together with no point
/// (the minutes one point) and any other bytes around them. The words, blanks and punctuation
/// outside the columns read, and the lengths of the lines, do not matter. *used is then the bytes
/// taken, and the result what parseLine, given those lines one by one, does with them: counts the
/// connection at the last of them (counted) or takes no connection (notCounted). Only for a parser
/// that is not looking ahead.
HeldBlock readHeldBlock(LogParser* parser, std::string_view bytes, size_t* used);

/// Parses a whole log file into the fold. False, with *err set, when it cannot be read or a
/// statistics file its connections need cannot be loaded.
bool parseLog(std::string_view dosPath, LogFold* fold, std::string* err);

}  // namespace quillmere

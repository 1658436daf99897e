#include "ingest/log_parser.h"

#include "ingest/log_fields.h"
#include "platform/files.h"
#include "records/two_digit_years.h"

namespace quillmere {

namespace {

void countConnection(LogParser* parser) {
  if (!parser->failed && !foldConnection(parser->connection, parser->fold)) parser->failed = true;
  parser->lookingAhead = false;
}

// Reads a line beginning with "=" into the parser's connection. False when it is no connection to
// count: no kilobytes either way, or a node, month, day or year that does not fit 16 bits.
bool readConnectionLine(LogParser* parser, std::string_view line) {
  LogConnection* c = &parser->connection;
  *c = LogConnection{};
  c->dateText = text8(columns(line, 2, 9));
  c->timeText = text8(columns(line, 11, 18));
  if (!field16(line, 2, 3, FieldReader::number, &c->month) || !field16(line, 5, 6, FieldReader::number, &c->day) ||
      !connectionYear(columns(line, 8, 9), parser->fold->systemYear, &c->year) ||
      !field16(line, 23, 29, FieldReader::digits, &c->node)) {
    return false;
  }
  c->kbSent = field32(line, 37, 40, FieldReader::digits);
  c->kbRecd = field32(line, 48, 52, FieldReader::digits);
  return c->kbRecd > 0 || c->kbSent > 0;
}

// parseLine, kept apart so that the loop over a log's lines takes it in place.
inline void takeLogLine(LogParser* parser, std::string_view line, bool allBlank) {
  if (parser->lookingAhead) {
    LogConnection& c = parser->connection;
    bool ended = false;
    // Most lines are told apart by their second character (the keywords' first letter) alone.
    char first = line.empty() ? '\0' : line[0];
    char second = line.size() > 1 ? static_cast<char>(line[1] & ~0x20) : '\0';
    if (second == 'C' && capitalsAt(line, 2, "CPS")) {
      c.cps = field32(line, 11, 16, FieldReader::number);
    } else if (second == 'T' && capitalsAt(line, 2, "TIME")) {
      c.minutes = static_cast<float>(minutesField(line));
    } else if (first == '!' && capitalsAt(line, 4, "TOTA") && capitalsAt(line, 8, "L")) {
      c.msgsTotal = field32(line, 11, 17, FieldReader::digits);
    } else if (first == '!' && capitalsAt(line, 4, "LOCA") && capitalsAt(line, 8, "L")) {
      c.msgsLocal = field32(line, 11, 17, FieldReader::digits);
      ended = true;
    }
    // A line that is empty, blanks only, or begins with a control character ends the block.
    if (!ended && (allBlank || static_cast<unsigned char>(first) < 32)) ended = true;
    if (ended || --parser->linesLeft == 0) countConnection(parser);
    return;
  }
  if (line.empty() || line[0] != '=' || !readConnectionLine(parser, line)) return;
  parser->lookingAhead = true;
  parser->linesLeft = 100;
}

}  // namespace

void parseLine(LogParser* parser, std::string_view line, bool allBlank) { takeLogLine(parser, line, allBlank); }

bool finishLog(LogParser* parser) {
  if (parser->lookingAhead) countConnection(parser);
  return !parser->failed;
}

bool parseLog(std::string_view dosPath, LogFold* fold, std::string* err) {
  LogParser parser;
  parser.fold = fold;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, platform::FileRole::input, &reader, err)) return false;
  platform::TextLine line;
  bool got = false;
  bool ok = true;
  while (!parser.failed && (ok = platform::nextLine(&reader, &line, &got, err)) && got) {
    takeLogLine(&parser, line.text, line.allBlank);
  }
  platform::closeLines(&reader);
  if (!ok) return false;
  if (!finishLog(&parser)) {
    *err = fold->err;
    return false;
  }
  return true;
}

}  // namespace quillmere

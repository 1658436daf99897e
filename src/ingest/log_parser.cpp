#include "ingest/log_parser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "records/numbers.h"

namespace quillmere {

namespace {

// Columns from..to (counted from 1) of a line; a field reaching beyond the line holds what is there.
std::string_view columns(std::string_view line, size_t from, size_t to) {
  if (from > line.size()) return {};
  return line.substr(from - 1, to - from + 1);
}

// The keyword test of a follow-up line: the columns, letters a-z taken as A-Z, equal the word.
bool keywordAt(std::string_view line, size_t from, std::string_view word) {
  if (line.size() < from - 1 + word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = line[from - 1 + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  return true;
}

// keywordAt for a word of one to four capital letters, four bytes at once where the line has them:
// a byte equals a capital letter, or the small letter, exactly when with bit 5 cleared it equals
// the capital.
inline bool capitalsAt(std::string_view line, size_t from, std::string_view word) {
  if (line.size() < from + 3) return keywordAt(line, from, word);
  uint8_t maskBytes[4] = {0, 0, 0, 0};
  uint8_t wordBytes[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < word.size() && i < 4; ++i) {
    maskBytes[i] = 0xDF;
    wordBytes[i] = static_cast<uint8_t>(word[i]);
  }
  uint32_t have = 0;
  uint32_t mask = 0;
  uint32_t want = 0;
  std::memcpy(&have, line.data() + from - 1, 4);
  std::memcpy(&mask, maskBytes, 4);
  std::memcpy(&want, wordBytes, 4);
  return (have & mask) == want;
}

// A value of one connection that does not fit 32 bits (only a damaged line gives one) counts as 0.
int32_t connectionValue(double x) {
  int32_t v = 0;
  return toInt32(x, &v) ? v : 0;
}

// The fields of a line, columns from..to: the plain ones, blanks and digits as the network
// software writes them, are read at once, eight bytes at a time where the line has them; any
// other takes the general reader.
inline bool plainColumns(std::string_view line, size_t from, size_t to, uint32_t* value) {
  uint64_t digits = 0;
  int afterPoint = 0;
  if (to >= 8 && to <= line.size() && to - from < 8) {
    if (!plainWord(line.data() + to, to - from + 1, false, &digits, &afterPoint)) return false;
    *value = static_cast<uint32_t>(digits);
    return true;
  }
  return plainWhole(columns(line, from, to), value);
}

// Which general reader a field takes when it is not plain: the number reader (a sign, a point, an
// exponent...) or the one that keeps only digits and points.
enum class FieldReader { number, digits };

inline double generalValue(std::string_view field, FieldReader reader) {
  return reader == FieldReader::number ? textToNumber(field) : digitsNumber(field);
}

// A field as a 16-bit value; false when it does not fit.
inline bool field16(std::string_view line, size_t from, size_t to, FieldReader reader, int16_t* out) {
  uint32_t v = 0;
  if (!plainColumns(line, from, to, &v)) return toInt16(generalValue(columns(line, from, to), reader), out);
  if (v > 32767) return false;
  *out = static_cast<int16_t>(v);
  return true;
}

inline int32_t field32(std::string_view line, size_t from, size_t to, FieldReader reader) {
  uint32_t v = 0;
  if (plainColumns(line, from, to, &v)) return static_cast<int32_t>(v);
  return connectionValue(generalValue(columns(line, from, to), reader));
}

// The minutes of a TIME line, columns 17 to 26: the last eight at once when the first two are blank.
inline double minutesField(std::string_view line) {
  uint64_t digits = 0;
  int afterPoint = 0;
  if (line.size() >= 26 && line[16] == ' ' && line[17] == ' ' &&
      plainWord(line.data() + 26, 8, true, &digits, &afterPoint)) {
    return decimalValue(digits, afterPoint);
  }
  std::string_view field = columns(line, 17, 26);
  double v = 0;
  return plainDecimal(field, &v) ? v : digitsNumber(field);
}

void addConnection(NodeStats* target, const LogConnection& c, bool setNode) {
  if (setNode) target->node = c.node;
  target->year = c.year;
  target->month = c.month;
  target->day = c.day;
  target->lastTime = c.timeText;
  target->lastDate = c.dateText;
  target->connects = wrapAdd16(target->connects, 1);
  target->netTime = roundTenths(static_cast<float>(static_cast<double>(target->netTime) + c.minutes));
  target->kbTotal = wrapAdd32(wrapAdd32(target->kbTotal, c.kbRecd), c.kbSent);
  target->cpsValue = wrapAdd32(target->cpsValue, c.cps);
  target->kbSent = wrapAdd32(target->kbSent, c.kbSent);
  target->kbRecd = wrapAdd32(target->kbRecd, c.kbRecd);
  target->msgsTotal = wrapAdd32(target->msgsTotal, c.msgsTotal);
  target->msgsLocal = wrapAdd32(target->msgsLocal, c.msgsLocal);
  target->msgsNet = wrapAdd32(target->msgsNet, wrapAdd32(c.msgsTotal, -c.msgsLocal));
}

}  // namespace

void foldConnection(const LogConnection& c, int logNumber, NodeTable* table, NodeStats* dailyTotals) {
  size_t k = findOrAddNode(table, c.node);
  addConnection(&table->elements[k], c, true);
  if (logNumber == 1) addConnection(dailyTotals, c, false);
}

namespace {

void countConnection(LogParser* parser, NodeTable* table, NodeStats* dailyTotals) {
  foldConnection(parser->connection, parser->logNumber, table, dailyTotals);
  parser->lookingAhead = false;
}

}  // namespace

bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year) {
  if (twoChars.size() == 2 && twoChars[0] >= '0' && twoChars[0] <= '9' && twoChars[1] >= '0' && twoChars[1] <= '9') {
    int yy = (twoChars[0] - '0') * 10 + (twoChars[1] - '0');
    int century = systemYear - ((systemYear % 100) + 100) % 100;
    // The year in the system year's century lies within 99 years of it; a century earlier or later
    // is nearer beyond 50 years, and at 50 years either way the earlier of the two is taken.
    int best = century + yy;
    if (best - systemYear >= 50) {
      best -= 100;
    } else if (systemYear - best > 50) {
      best += 100;
    }
    if (best < -32768 || best > 32767) return false;
    *year = static_cast<int16_t>(best);
    return true;
  }
  char text[4] = {'1', '9', ' ', ' '};
  for (size_t i = 0; i < twoChars.size() && i < 2; ++i) text[2 + i] = twoChars[i];
  return toInt16(textToNumber(std::string_view(text, 2 + std::min<size_t>(twoChars.size(), 2))), year);
}

namespace {

// A year beyond 16 bits, which no connection line may have.
constexpr int32_t kNoYear = INT32_MIN;

// A connection line's year through the parser's table of two-digit years.
bool parserYear(LogParser* parser, std::string_view line, int16_t* year) {
  if (line.size() >= 9 && line[7] >= '0' && line[7] <= '9' && line[8] >= '0' && line[8] <= '9') {
    if (!parser->yearsKnown || parser->yearsOf != parser->systemYear) {
      for (int yy = 0; yy < 100; ++yy) {
        char text[2] = {static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
        int16_t y = 0;
        parser->twoDigitYears[yy] = connectionYear(std::string_view(text, 2), parser->systemYear, &y) ? y : kNoYear;
      }
      parser->yearsOf = parser->systemYear;
      parser->yearsKnown = true;
    }
    int32_t y = parser->twoDigitYears[(line[7] - '0') * 10 + (line[8] - '0')];
    if (y == kNoYear) return false;
    *year = static_cast<int16_t>(y);
    return true;
  }
  return connectionYear(columns(line, 8, 9), parser->systemYear, year);
}

}  // namespace

namespace {

// Reads a line beginning with "=" into the parser's connection. False when it is no connection to
// count: no kilobytes either way, or a node, month, day or year that does not fit 16 bits.
bool readConnectionLine(LogParser* parser, std::string_view line) {
  LogConnection* c = &parser->connection;
  *c = LogConnection{};
  c->dateText = text8(columns(line, 2, 9));
  c->timeText = text8(columns(line, 11, 18));
  if (!field16(line, 2, 3, FieldReader::number, &c->month) || !field16(line, 5, 6, FieldReader::number, &c->day) ||
      !parserYear(parser, line, &c->year) || !field16(line, 23, 29, FieldReader::digits, &c->node)) {
    return false;
  }
  c->kbSent = field32(line, 37, 40, FieldReader::digits);
  c->kbRecd = field32(line, 48, 52, FieldReader::digits);
  return c->kbRecd > 0 || c->kbSent > 0;
}

// parseLine, kept apart so that the loop over a log's lines takes it in place.
inline void takeLogLine(LogParser* parser, std::string_view line, bool allBlank, NodeTable* table,
                        NodeStats* dailyTotals) {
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
    if (ended || --parser->linesLeft == 0) countConnection(parser, table, dailyTotals);
    return;
  }
  if (line.empty() || line[0] != '=' || !readConnectionLine(parser, line)) return;
  parser->lookingAhead = true;
  parser->linesLeft = 100;
}

}  // namespace

void parseLine(LogParser* parser, std::string_view line, bool allBlank, NodeTable* table, NodeStats* dailyTotals) {
  takeLogLine(parser, line, allBlank, table, dailyTotals);
}

void finishLog(LogParser* parser, NodeTable* table, NodeStats* dailyTotals) {
  if (parser->lookingAhead) countConnection(parser, table, dailyTotals);
}

bool parseLog(std::string_view dosPath, int logNumber, int16_t systemYear, NodeTable* table, NodeStats* dailyTotals,
              std::string* err) {
  LogParser parser;
  parser.logNumber = logNumber;
  parser.systemYear = systemYear;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, &reader, err)) return false;
  platform::TextLine line;
  bool got = false;
  bool ok = true;
  while ((ok = platform::nextLine(&reader, &line, &got, err)) && got) {
    takeLogLine(&parser, line.text, line.allBlank, table, dailyTotals);
  }
  platform::closeLines(&reader);
  if (!ok) return false;
  finishLog(&parser, table, dailyTotals);
  return true;
}

}  // namespace quillmere

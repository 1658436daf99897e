#include "ingest/net_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ingest/log_fields.h"
#include "platform/dos_path.h"
#include "platform/file_tail.h"
#include "platform/files.h"
#include "records/dates.h"
#include "records/marks.h"
#include "records/number_reading.h"

namespace quillmere {

namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Fields are parted by blanks; a tab is one too.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

int32_t twoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// What is left of a line being read, from at to end: each field is read by a loop of its own over
// the bytes. Measured on the bench's three days of net.log, a run takes 184 million instructions
// so, 187 million with the line taken apart as views of text.
struct LineCursor {
  const char* at;
  const char* end;
};

// A run of blanks: WWIV pads the minutes with one, taken eight at a time where they are all blanks.
void skipBlankRun(LineCursor* c) {
  while (c->end - c->at >= 8 && std::memcmp(c->at, "        ", 8) == 0) c->at += 8;
  while (c->at < c->end && isBlank(*c->at)) ++c->at;
}

// Most fields stand after no blank or one.
inline void skipBlanks(LineCursor* c) {
  if (c->at == c->end || !isBlank(*c->at)) return;
  ++c->at;
  if (c->at != c->end && isBlank(*c->at)) skipBlankRun(c);
}

std::string_view withoutBlanksAround(LineCursor c) {
  skipBlanks(&c);
  while (c.end > c.at && isBlank(c.end[-1])) --c.end;
  return std::string_view(c.at, static_cast<size_t>(c.end - c.at));
}

// The words are a few letters, compared byte by byte.
bool takeWord(LineCursor* c, std::string_view word) {
  if (static_cast<size_t>(c->end - c->at) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (c->at[i] != word[i]) return false;
  }
  c->at += word.size();
  return true;
}

// At least one digit; false for none or more than 18 (no field of a session line has that many).
bool takeDigits(LineCursor* c, int64_t* value) {
  const char* start = c->at;
  const char* end = c->end - start > 18 ? start + 18 : c->end;
  int64_t v = 0;
  const char* p = start;
  for (; p < end && isDigit(*p); ++p) v = v * 10 + (*p - '0');
  // A nineteenth digit is not added in: nineteen nines do not fit 64 bits.
  if (p == start || (p < c->end && isDigit(*p))) return false;
  c->at = p;
  *value = v;
  return true;
}

// A kilobyte count of the "S:" or "R:" field: digits and "k", within 32 bits.
bool takeKilobytes(LineCursor* c, int32_t* kb) {
  skipBlanks(c);
  int64_t value = 0;
  if (!takeDigits(c, &value) || value > INT32_MAX || !takeWord(c, "k")) return false;
  *kb = static_cast<int32_t>(value);
  return true;
}

// A number of minutes or a rate: digits with at most one point among them ("0.2", "101.5"), read
// as textToNumber reads that text: up to fifteen characters, its digits over the power of ten of
// those after the point, as textToNumber takes such a text too.
bool takeMinutes(LineCursor* c, double* value, bool* point) {
  const char* start = c->at;
  if (start == c->end || !isDigit(*start)) return false;
  uint64_t digits = 0;
  int afterPoint = 0;
  *point = false;
  for (; c->at < c->end; ++c->at) {
    char ch = *c->at;
    if (isDigit(ch)) {
      digits = digits * 10 + static_cast<uint64_t>(ch - '0');
      afterPoint += *point ? 1 : 0;
    } else if (ch == '.' && !*point) {
      *point = true;
    } else {
      break;
    }
  }
  auto length = static_cast<size_t>(c->at - start);
  *value = length <= 15 ? exactQuotient(digits, afterPoint) : textToNumber(std::string_view(start, length));
  return true;
}

// A word ends at a blank or at the end of the line.
bool wordEnds(const LineCursor& c) { return c.at == c.end || isBlank(*c.at); }

// The date "mm/dd/yy" and the time "hh:mm:ss", or "hh:mmss" as builds of 2018 to 2020 wrote it.
bool takeDateAndTime(LineCursor* cursor, int16_t systemYear, NetLogLine* out) {
  const char* s = cursor->at;
  if (cursor->end - s < 8 || !isDigit(s[0]) || !isDigit(s[1]) || s[2] != '/' || !isDigit(s[3]) || !isDigit(s[4]) ||
      s[5] != '/' || !isDigit(s[6]) || !isDigit(s[7])) {
    return false;
  }
  LogConnection& c = out->connection;
  int32_t month = twoDigits(s);
  int32_t day = twoDigits(s + 3);
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (!connectionYear(std::string_view(s + 6, 2), systemYear, &c.year)) return false;
  c.month = static_cast<int16_t>(month);
  c.day = static_cast<int16_t>(day);
  c.dateText = text8(std::string_view(s, 8));
  out->day = {c.year, month, day};
  LineCursor rest{s + 8, cursor->end};
  if (rest.at == rest.end || !isBlank(*rest.at)) return false;
  skipBlanks(&rest);
  s = rest.at;
  ptrdiff_t left = rest.end - s;
  if (left < 7 || !isDigit(s[0]) || !isDigit(s[1]) || s[2] != ':' || !isDigit(s[3]) || !isDigit(s[4])) return false;
  ptrdiff_t secondsAt = s[5] == ':' ? 6 : 5;
  if (left < secondsAt + 2 || !isDigit(s[secondsAt]) || !isDigit(s[secondsAt + 1])) return false;
  int32_t hours = twoDigits(s);
  int32_t minutes = twoDigits(s + 3);
  int32_t seconds = twoDigits(s + secondsAt);
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  char time[8] = {s[0], s[1], ':', s[3], s[4], ':', s[secondsAt], s[secondsAt + 1]};
  c.timeText = text8(std::string_view(time, 8));
  out->startSecond = hours * 3600 + minutes * 60 + seconds;
  rest.at = s + secondsAt + 2;
  if (!wordEnds(rest)) return false;
  *cursor = rest;
  return true;
}

}  // namespace

std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\x1a' || isBlank(line.back()))) {
    line.remove_suffix(1);
  }
  return line;
}

bool readNetLogLine(std::string_view line, int16_t systemYear, NetLogLine* out) {
  *out = NetLogLine{};
  LineCursor rest{line.data(), line.data() + line.size()};
  if (!takeDateAndTime(&rest, systemYear, out)) return false;
  LogConnection& c = out->connection;
  skipBlanks(&rest);
  // "To" when this system called, "Fr" when it answered; both are connections.
  if (!takeWord(&rest, "To") && !takeWord(&rest, "Fr")) return false;
  skipBlanks(&rest);
  // WWIV has written -1 for a session whose other side it never learnt.
  bool negative = takeWord(&rest, "-");
  if (!takeDigits(&rest, &out->node)) return false;
  if (negative) out->node = -out->node;
  if (out->node >= 0 && out->node <= INT16_MAX) c.node = static_cast<int16_t>(out->node);
  // Then the kilobytes each way and a rate, each after a comma, in any order, and the minutes;
  // commas with nothing between them part nothing.
  bool haveSent = false;
  bool haveRecd = false;
  bool haveCps = false;
  double minutes = 0;
  for (;;) {
    skipBlanks(&rest);
    if (takeWord(&rest, ",")) continue;
    if (takeWord(&rest, "S:")) {
      if (haveSent || !takeKilobytes(&rest, &c.kbSent)) return false;
      haveSent = true;
      continue;
    }
    if (takeWord(&rest, "R:")) {
      if (haveRecd || !takeKilobytes(&rest, &c.kbRecd)) return false;
      haveRecd = true;
      continue;
    }
    bool point = false;
    if (!takeMinutes(&rest, &minutes, &point)) return false;
    skipBlanks(&rest);
    if (takeWord(&rest, "cps") && (wordEnds(rest) || *rest.at == ',')) {
      // The rate that very old builds wrote; the rate counted is worked out below like the others.
      if (haveCps || point) return false;
      haveCps = true;
      continue;
    }
    if (!takeWord(&rest, "min") || !wordEnds(rest)) return false;
    break;
  }
  out->network = withoutBlanksAround(rest);
  if (out->network.empty()) return false;
  // The minutes read as a TIME line's are, held in single precision.
  c.minutes = static_cast<float>(minutes);
  double held = c.minutes;
  if (held >= 0.1) {
    double rate = std::floor((static_cast<double>(c.kbSent) + c.kbRecd) * 1024.0 / (held * 60.0) + 0.5);
    int32_t cps = 0;
    c.cps = toInt32(rate, &cps) ? cps : 0;
  }
  return true;
}

bool isConnectionNode(int64_t node) { return node >= 1 && node <= 32764; }

bool sameNetworkName(std::string_view a, std::string_view b) { return platform::sameIgnoringCase(a, b); }

bool netLogConnection(std::string_view line, std::string_view network, int16_t systemYear, NetLogLine* out) {
  return readNetLogLine(line, systemYear, out) && sameNetworkName(out->network, network) &&
         isConnectionNode(out->node) && (out->connection.kbSent > 0 || out->connection.kbRecd > 0);
}

namespace {

// A session line is well under 100 bytes; a longer line is none, and only this much of it is kept.
constexpr size_t kLongestLine = 1024;
// Sessions that end at about the same time may be written in either order, and a clock may be set
// back an hour: only a session that ended this long before the day before yesterday began is older
// than the days; and a stretch of older lines joins the lines after it when its latest session
// ended at most this long before the earliest of theirs.
constexpr int64_t kOldMarginSeconds = 3600;
// Longer than any session, and than the days between any two lines of a log.
constexpr double kLongestSessionSeconds = 1e9;

// One whole line met going back, without its LF.
//
// Where the scan ends. The lines stand in the order they were written, whatever date a clock gave
// them, and each is written when its session ends. A line of the network whose session ended before
// the day before yesterday began, if its clock was right, was therefore written before the days
// began, and so was every line before it: none of them is a session of the days. The scan ends at a
// stretch of the network's older lines, 64 KB on end, that joins the lines written after it: its
// latest session ended at most an hour before the earliest end among the network's lines met since
// the log's end that are not older, so that line ended in the last hour before the days began, and
// the stretch bears its clock out. A line set wrong alone (one session, a line pasted from an older
// log) makes no stretch. A stretch that a clock set back wrote is older than the lines written
// after it by as long as the clock was behind: behind by more than an hour, it joins nothing,
// however long it is, and the scan reads through it and on before it until a stretch joins; behind
// by an hour or less, it dates a line older than the days only if the line was written before they
// began. Only a line that a wrong clock dated to the last hour before the days, with such a
// stretch before it, can end the scan before a session of the days.
//
// Cost: the days, today's lines and 64 KB more on a log with sessions ending in that hour (a hub's
// hour of lines, a quiet system's months); lines a clock dated back, read through once more; a log
// with no session ending in that hour after its older lines (a quiet system, a log of older lines
// only) is read to its start, once, at the parser's pace (1 GB in about two seconds).
//
// Lines dated after today (a clock set forward, then back) are no session of the days: they make
// no stretch, break none and join none.
void takeLine(NetLogScan* scan, std::string_view line) {
  NetLogLine read;
  if (!readNetLogLine(withoutLineEnd(line), scan->systemYear, &read)) return;
  // Mostly the name as the configuration spells it, and the day of the line before. With these,
  // the blanks' commonest case in place and the year worked out in place (connectionYear),
  // measured on the bench's three days of net.log, a run takes 168 million instructions, 184
  // million without.
  if (read.network != scan->network && !sameNetworkName(read.network, scan->network)) return;
  if (!sameDay(read.day, scan->lastDay)) {
    scan->lastDay = read.day;
    scan->lastDayNumber = dayNumber(read.day);
  }
  int64_t day = scan->lastDayNumber;
  if (day > scan->today) return;
  // A damaged minutes field may read as more than any session lasts, even as infinite.
  double seconds = static_cast<double>(read.connection.minutes) * 60.0;
  if (!(seconds < kLongestSessionSeconds)) seconds = kLongestSessionSeconds;
  int64_t ended = day * 86400 + read.startSecond + static_cast<int64_t>(std::floor(seconds));
  if (ended < scan->oldBefore) {
    // The line's bytes as the file holds them, with its LF.
    scan->oldStretch += static_cast<int64_t>(line.size()) + 1;
    scan->stretchLatestEnd = std::max(scan->stretchLatestEnd, ended);
    if (scan->oldStretch >= kOldStretchBytes && scan->laterSeen &&
        scan->stretchLatestEnd >= scan->laterEarliestEnd - kOldMarginSeconds) {
      scan->done = true;
    }
    return;
  }
  scan->oldStretch = 0;
  scan->stretchLatestEnd = INT64_MIN;
  scan->laterEarliestEnd = scan->laterSeen ? std::min(scan->laterEarliestEnd, ended) : ended;
  scan->laterSeen = true;
  if (!isConnectionNode(read.node) || (read.connection.kbSent <= 0 && read.connection.kbRecd <= 0)) return;
  if (sameDay(read.day, scan->yesterday)) {
    scan->yesterdayBack.push_back(read.connection);
  } else if (sameDay(read.day, scan->dayBeforeYesterday)) {
    scan->dayBeforeBack.push_back(read.connection);
  }
}

// The bytes of a block before its first line end: the end of a line that began further back.
void carry(NetLogScan* scan, std::string_view head) {
  if (scan->carriedTooLong) return;
  if (head.size() + scan->carried.size() > kLongestLine) {
    scan->carriedTooLong = true;
    scan->carried.clear();
    return;
  }
  scan->carried.insert(0, head);
}

// A day's connections, gathered going back, in the order of their start times; ties in file order.
// The times are sorted as numbers beside their places in file order, which settle ties, and only
// where they are out of order; then the connections are put in their order once. Measured on the
// bench's three days of net.log (in order), a run takes 186 million instructions so, 191 million
// sorting the times all the same, 206 million with a stable sort of the connections themselves.
std::vector<LogConnection> inStartOrder(const std::vector<LogConnection>& back) {
  size_t count = back.size();
  std::vector<std::pair<uint64_t, size_t>> keyed(count);  // the time text's textKey, the place in file order
  for (size_t i = 0; i < count; ++i) keyed[i] = {textKey(back[count - 1 - i].timeText), i};
  if (!std::is_sorted(keyed.begin(), keyed.end())) std::sort(keyed.begin(), keyed.end());
  std::vector<LogConnection> day;
  day.reserve(count);
  for (const auto& [key, place] : keyed) day.push_back(back[count - 1 - place]);
  return day;
}

}  // namespace

void startNetLogScan(std::string_view network, int16_t systemYear, const CalendarDay& today, NetLogScan* scan) {
  *scan = NetLogScan{};
  scan->network = std::string(network);
  scan->systemYear = systemYear;
  scan->today = dayNumber(today);
  scan->yesterday = dayBefore(today);
  scan->dayBeforeYesterday = dayBefore(scan->yesterday);
  scan->oldBefore = dayNumber(scan->dayBeforeYesterday) * 86400 - kOldMarginSeconds;
}

bool takeEarlierBlock(NetLogScan* scan, std::string_view block) {
  if (!scan->lastBlockSeen) {
    // A file that ends with the ^Z of DOS is being written by no one.
    scan->lastBlockSeen = true;
    scan->endsWithEof = !block.empty() && block.back() == '\x1a';
  }
  // The block's line ends, found forward (memchr goes many bytes a step, a search back one) and
  // taken from the last. Measured on the bench's three days of net.log, a run takes 206 million
  // instructions so, 229 million searching back.
  std::vector<size_t>& lineEnds = scan->lineEnds;
  lineEnds.clear();
  for (const char* p = block.data(); p != nullptr && p < block.data() + block.size(); ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(block.data() + block.size() - p)));
    if (p == nullptr) break;
    lineEnds.push_back(static_cast<size_t>(p - block.data()));
  }
  size_t end = block.size();
  while (!scan->done && !lineEnds.empty()) {
    size_t lineEnd = lineEnds.back();
    lineEnds.pop_back();
    std::string_view piece = block.substr(lineEnd + 1, end - lineEnd - 1);
    bool lastLine = !scan->lineEndSeen;
    scan->lineEndSeen = true;
    if (lastLine && !scan->endsWithEof) {
      // What follows the log's last line end is a line still being written: the next run reads it.
    } else if (scan->carriedTooLong || piece.size() + scan->carried.size() > kLongestLine) {
      // no session line
    } else if (scan->carried.empty()) {
      takeLine(scan, piece);
    } else {
      takeLine(scan, std::string(piece) + scan->carried);
    }
    scan->carried.clear();
    scan->carriedTooLong = false;
    end = lineEnd;
  }
  if (scan->done) return false;
  carry(scan, block.substr(0, end));
  return true;
}

void finishNetLogScan(NetLogScan* scan, NetLogDays* days) {
  // At the start of the log, what was carried is its first line.
  if (!scan->done && (scan->lineEndSeen || scan->endsWithEof) && !scan->carriedTooLong) {
    std::string first = std::move(scan->carried);
    takeLine(scan, first);
  }
  days->dayBeforeYesterday = inStartOrder(scan->dayBeforeBack);
  days->yesterday = inStartOrder(scan->yesterdayBack);
}

NetLogDays netLogDays(std::string_view log, std::string_view network, int16_t systemYear, const CalendarDay& today) {
  NetLogScan scan;
  startNetLogScan(network, systemYear, today, &scan);
  takeEarlierBlock(&scan, log);
  NetLogDays days;
  finishNetLogScan(&scan, &days);
  return days;
}

bool readNetLogDays(std::string_view dosPath, std::string_view network, int16_t systemYear, const CalendarDay& today,
                    NetLogDays* days, std::string* err, size_t blockSize) {
  platform::TailReader reader;
  if (!platform::openTail(dosPath, &reader, err)) return false;
  NetLogScan scan;
  startNetLogScan(network, systemYear, today, &scan);
  std::string block;
  bool got = false;
  for (;;) {
    if (!platform::readEarlierBlock(&reader, blockSize, &block, &got, err)) return false;
    if (!got || !takeEarlierBlock(&scan, block)) break;
  }
  finishNetLogScan(&scan, days);
  return true;
}

bool isOldLayoutConnectionLine(std::string_view line) {
  if (line.size() < 18 || line[0] != '=' || line[9] != ' ') return false;
  // the date in columns 2 to 9 (line[1] to line[8]), the time in columns 11 to 18
  constexpr std::string_view kDate = "dd/dd/dd";
  constexpr std::string_view kTime = "dd:dd:dd";
  for (size_t i = 0; i < 8; ++i) {
    char d = line[1 + i];
    char t = line[10 + i];
    if (kDate[i] == 'd' ? !isDigit(d) : d != kDate[i]) return false;
    if (kTime[i] == 'd' ? !isDigit(t) : t != kTime[i]) return false;
  }
  return true;
}

bool isOldLayoutLog(std::string_view dosPath, bool* oldLayout, std::string* err) {
  *oldLayout = false;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, platform::FileRole::input, &reader, err)) return false;
  for (platform::TextLine line; !*oldLayout && platform::readLine(&reader, &line, err);) {
    *oldLayout = isOldLayoutConnectionLine(line.text);
  }
  return !reader.failed;
}

}  // namespace quillmere

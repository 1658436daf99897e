// The high-water marks of the statistics records: the date and time of the last connection a record
// took (in the monthly file also its day), and the two orders that tell whether a connection, or what
// a node brings, lies beyond a record's mark. Only what lies beyond counts, so a log read again after
// it grew adds just what is new.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "records/node_stats.h"

namespace quillmere {

/// A date or time text as one number that orders as the text does, byte by byte: its bytes read
/// most significant first.
inline uint64_t textKey(const Text8& text) {
  uint64_t key = 0;
  std::memcpy(&key, text.data(), sizeof key);
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  return key;
}
/// The text of a textKey.
Text8 keyText(uint64_t key);

// Where a connection or a record stands for the monthly file: its day of the month, its date text
// and its time text.
// The points are packed (20 bytes, not 24): a node table's group holds four of them, and a group in
// three cache lines instead of four folds a hub's connections faster (see MonthGroup).
struct [[gnu::packed, gnu::aligned(4)]] MonthPoint {
  int16_t day = 0;
  uint64_t date = 0;
  uint64_t time = 0;
};

/// The monthly test: the mark's date and a later time, otherwise a later day of the month.
inline bool laterInMonth(const MonthPoint& point, const MonthPoint& mark) {
  return (point.date == mark.date && point.time > mark.time) || point.day > mark.day;
}
/// The monthly order among the connections a record takes: by day, then date text, then time. True
/// when point is not before latest, so that the last in file order wins among equals.
inline bool notBeforeInMonth(const MonthPoint& point, const MonthPoint& latest) {
  if (point.day != latest.day) return point.day > latest.day;
  if (point.date != latest.date) return point.date > latest.date;
  return point.time >= latest.time;
}

// Where a connection or a record stands for the yearly file: marks are ordered by their year first,
// so that last December's marks never hold back this December's dates (in the first days of January
// a record may see dates of two years). A date (digits in columns 1-2, 4-5 and 7-8) ranks by the year
// of its two digits, read by the nearest-year rule from the system year; any other text (a cleared
// record's blanks, a damaged date) ranks before every date. Equal ranks go by the date text, then the
// time. Within one year this is the text comparison of date, then time.
struct [[gnu::packed, gnu::aligned(4)]] YearPoint {
  int32_t rank = 0;  // 0 for a text that is no date, otherwise the year + 32769
  uint64_t date = 0;
  uint64_t time = 0;
};

/// The rank of a date of that four-digit year.
inline int32_t dateRank(int16_t year) { return int32_t{year} + 32769; }
/// True for a date text: digits in columns 1-2, 4-5 and 7-8. Looked at as its textKey: each of
/// those bytes, less "0", lies from 0 to 9 (the bytes are taken apart, so no carry crosses them).
inline bool isDateKey(uint64_t key) {
  constexpr uint64_t kColumns = 0xFFFF00FFFF00FFFF;  // columns 1-2, 4-5 and 7-8, most significant first
  uint64_t x = key ^ 0x3030303030303030;
  return (((x & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | x) & 0x8080808080808080 & kColumns ? false : true;
}
inline bool isDateText(const Text8& date) { return isDateKey(textKey(date)); }
/// A record's or a node's place in the yearly order, its two-digit year read from the system year.
YearPoint yearPoint(const Text8& date, const Text8& time, int16_t systemYear);
/// The yearly order: strictly after.
inline bool laterInYear(const YearPoint& point, const YearPoint& mark) {
  if (point.rank != mark.rank) return point.rank > mark.rank;
  if (point.date != mark.date) return point.date > mark.date;
  return point.time > mark.time;
}

/// The monthly order, strictly: point lies after other by day, then date text, then time.
inline bool laterMonthPoint(const MonthPoint& point, const MonthPoint& other) {
  return !notBeforeInMonth(other, point);
}

/// The monthly point of a record or of what a node brings.
inline MonthPoint monthPoint(const NodeStats& r) { return {r.day, textKey(r.lastDate), textKey(r.lastTime)}; }

/// The yearly mark test: what the node brings lies after the record's mark in the yearly order.
bool passesYearMark(const NodeStats& element, const NodeStats& record, int16_t systemYear);

}  // namespace quillmere

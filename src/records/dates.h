// The calendar of the run: the days of the clock and of the log lines, the day before, the days
// since 1970 that put the lines of a log in time, and the two-digit years of the files and the
// logs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

// A day of the calendar (Gregorian, before 1582 too), as the clock and the log lines give it. The
// year lies within 16 bits.
struct CalendarDay {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
};

/// True when both name the same day.
inline bool sameDay(const CalendarDay& a, const CalendarDay& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
/// The day before: across month ends, leap years (29 February) and 1 January. A day beyond its
/// month's length only goes down by one, and one of 0 or below is taken as the first; for the
/// month, 0 or below is taken as January and 13 as the month after December.
CalendarDay dayBefore(const CalendarDay& day);
/// Days since 1 January 1970 (negative before). A day beyond its month's length, or of 0 or below,
/// runs on into the months after or back into those before; month 0 is the December before, 13 and
/// 14 the January and February after.
int64_t dayNumber(const CalendarDay& day);

/// The month, day and year of the clock's date mm-dd-yyyy, each read as a number of 16 bits (the
/// year from its first four characters). False when one is no such number.
bool readClockDate(std::string_view text, int16_t* month, int16_t* day, int16_t* year);

/// The file-name year of a statistics file: the last two digits, always two characters (2005 -> "05").
std::string twoDigitYear(int32_t year);
/// The year part of a report's file names and of the year check before a report: the last two
/// characters of the year's decimal text (1994 -> "94", a year typed as 5 -> "5").
std::string reportFileYear(int32_t year);
/// The four-digit year of a date's two-character year, as a log line or a record's lastDate holds
/// it: two digits give the year ending in them that lies nearest to the system year (a tie to the
/// earlier); anything else is read as "19" followed by the two characters. False when the result
/// does not fit 16 bits. Worked out in place, as every line of a log gives its year.
inline bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year);
/// connectionYear of a text that is not two digits: "19" and the text read as a number.
bool connectionYearOfOtherText(std::string_view twoChars, int16_t* year);

inline bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year) {
  if (twoChars.size() != 2 || twoChars[0] < '0' || twoChars[0] > '9' || twoChars[1] < '0' || twoChars[1] > '9') {
    return connectionYearOfOtherText(twoChars, year);
  }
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

}  // namespace quillmere

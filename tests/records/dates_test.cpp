#include "records/dates.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quillmere {
namespace {

std::string shown(const CalendarDay& day) {
  std::ostringstream out;
  out << day.year << "-" << day.month << "-" << day.day;
  return out.str();
}

TEST(CalendarDays, TheDayBeforeAcrossMonthsYearsAndLeapDays) {
  struct Case {
    CalendarDay day;
    CalendarDay before;
  };
  const Case cases[] = {
      {{2026, 5, 10}, {2026, 5, 9}},   {{2026, 5, 1}, {2026, 4, 30}},  {{2026, 8, 1}, {2026, 7, 31}},
      {{2026, 3, 1}, {2026, 2, 28}},   {{2024, 3, 1}, {2024, 2, 29}},  {{2000, 3, 1}, {2000, 2, 29}},
      {{1900, 3, 1}, {1900, 2, 28}},   {{2100, 3, 1}, {2100, 2, 28}},  {{2027, 1, 1}, {2026, 12, 31}},
      {{2026, 12, 1}, {2026, 11, 30}}, {{2026, 1, 31}, {2026, 1, 30}},
  };
  for (const auto& c : cases) {
    CalendarDay got = dayBefore(c.day);
    EXPECT_TRUE(sameDay(got, c.before)) << shown(c.day) << " gave " << shown(got);
  }
}

TEST(CalendarDays, DayNumbersCountDaysSince1970) {
  EXPECT_EQ(dayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(dayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(dayNumber({2000, 3, 1}), 11017);
  EXPECT_EQ(dayNumber({2026, 5, 10}), 20583);
  // Every day of sixty years is one after the day before it.
  CalendarDay day{2040, 1, 1};
  for (int i = 0; i < 366 * 60; ++i) {
    CalendarDay before = dayBefore(day);
    ASSERT_EQ(dayNumber(before), dayNumber(day) - 1) << shown(day);
    day = before;
  }
  EXPECT_TRUE(sameDay(day, {1979, 11, 17}));
}

// The edges of the day arithmetic: the leap rules of 4, 100 and 400 years, year 0 and the years
// before it, the ends of 16-bit years, and the days and months a valid date never holds.
TEST(CalendarDays, TheDayBeforeAtTheEdges) {
  struct Case {
    CalendarDay day;
    CalendarDay before;
  };
  const Case cases[] = {
      {{2400, 3, 1}, {2400, 2, 29}},
      {{0, 1, 1}, {-1, 12, 31}},
      {{0, 3, 1}, {0, 2, 29}},
      {{-1, 3, 1}, {-1, 2, 28}},
      {{-4, 3, 1}, {-4, 2, 29}},
      {{-100, 3, 1}, {-100, 2, 28}},
      {{-400, 3, 1}, {-400, 2, 29}},
      {{32767, 12, 31}, {32767, 12, 30}},
      {{32767, 1, 1}, {32766, 12, 31}},
      {{-32767, 3, 1}, {-32767, 2, 28}},
      {{-32767, 1, 1}, {-32768, 12, 31}},
      // A day beyond its month's length goes down by one; a day 0 or below is taken as the first.
      {{2026, 4, 32}, {2026, 4, 31}},
      {{2026, 2, 30}, {2026, 2, 29}},
      {{2026, 2, 29}, {2026, 2, 28}},
      {{2026, 3, 0}, {2026, 2, 28}},
      {{2026, 1, 0}, {2025, 12, 31}},
      {{2026, 7, -3}, {2026, 6, 30}},
      // Month 13 follows December; a month 0 or below is taken as January.
      {{2026, 13, 1}, {2026, 12, 31}},
      {{2026, 13, 5}, {2026, 13, 4}},
      {{2026, 0, 1}, {2025, 12, 31}},
      {{2026, 0, 0}, {2025, 12, 31}},
      {{2026, 0, 5}, {2026, 0, 4}},
      {{2026, -3, 1}, {2025, 12, 31}},
  };
  for (const auto& c : cases) {
    CalendarDay got = dayBefore(c.day);
    EXPECT_TRUE(sameDay(got, c.before)) << shown(c.day) << " gave " << shown(got);
  }
}

TEST(CalendarDays, DayNumbersAtTheEdges) {
  struct Case {
    CalendarDay day;
    int64_t number;
  };
  const Case cases[] = {
      {{2000, 2, 29}, 11016},
      {{1900, 2, 28}, -25509},
      {{1900, 3, 1}, -25508},
      {{2038, 1, 19}, 24855},
      {{1600, 1, 1}, -135140},
      {{0, 1, 1}, -719528},
      {{0, 3, 1}, -719468},
      {{-1, 12, 31}, -719529},
      {{-4713, 11, 24}, -2440588},
      {{32767, 12, 31}, 11248737},
      {{-32767, 1, 1}, -12687428},
      // A day beyond its month's length, or 0 or below, runs on into the months after or back.
      {{2026, 3, 0}, 20512},
      {{2026, 1, 0}, 20453},
      {{2026, 1, 32}, 20485},
      {{2026, 2, 30}, 20514},
      {{2024, 2, 31}, 19784},
      {{2026, 4, 31}, 20574},
      {{2026, 1, -1}, 20452},
      {{2026, 1, 300}, 20753},
      {{2026, 12, 32}, 20819},
      // Month 0 is the December before, 13 and 14 the January and February after.
      {{2026, 0, 1}, 20423},
      {{2026, 0, 31}, 20453},
      {{2026, 13, 1}, 20819},
      {{2026, 13, 0}, 20818},
      {{2026, 14, 1}, 20850},
      {{2024, 14, 29}, 20148},
  };
  for (const auto& c : cases) EXPECT_EQ(dayNumber(c.day), c.number) << shown(c.day);
}

TEST(ClockDate, TheFieldsOfTheClocksText) {
  struct Case {
    std::string text;
    int16_t month;
    int16_t day;
    int16_t year;
  };
  // A year of five digits is read by its first four; one before year 0 by its sign and three.
  const Case cases[] = {{"05-10-2026", 5, 10, 2026}, {"12-31-1999", 12, 31, 1999}, {"02-29-2000", 2, 29, 2000},
                        {"01-01-0099", 1, 1, 99},    {"01-01-10000", 1, 1, 1000},  {"01-01--327", 1, 1, -327}};
  for (const auto& c : cases) {
    int16_t month = 0;
    int16_t day = 0;
    int16_t year = 0;
    EXPECT_TRUE(readClockDate(c.text, &month, &day, &year)) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
    EXPECT_EQ(day, c.day) << c.text;
    EXPECT_EQ(year, c.year) << c.text;
  }
  int16_t month = 0;
  int16_t day = 0;
  int16_t year = 0;
  // Two characters always give a month and a day that fit; four may give a year that does not.
  for (std::string text : {"05-10-9E99", "05-10-1D10", "05-10-4E04"}) {
    EXPECT_FALSE(readClockDate(text, &month, &day, &year)) << text;
  }
}

TEST(TwoDigitYear, TheLastTwoDigitsOfTheFileNames) {
  EXPECT_EQ(twoDigitYear(1994), "94");
  EXPECT_EQ(twoDigitYear(2005), "05");
  EXPECT_EQ(twoDigitYear(2000), "00");
}

TEST(ConnectionYear, TwoDigitsGiveTheNearestYear) {
  struct Case {
    std::string text;
    int16_t systemYear;
    int16_t expected;
  };
  const Case cases[] = {{"26", 2026, 2026}, {"94", 2026, 1994}, {"75", 2026, 2075}, {"76", 2026, 1976},
                        {"99", 2000, 1999}, {"00", 1999, 2000}, {"50", 2000, 1950}, {"9 ", 2026, 199},
                        {" 9", 2026, 199},  {"", 2026, 19},     {"x4", 2026, 19}};
  for (const auto& c : cases) {
    int16_t year = 0;
    EXPECT_TRUE(connectionYear(c.text, c.systemYear, &year)) << c.text;
    EXPECT_EQ(year, c.expected) << "[" << c.text << "] in " << c.systemYear;
  }
  int16_t year = 0;
  EXPECT_FALSE(connectionYear("E9", 2026, &year));
}

}  // namespace
}  // namespace quillmere

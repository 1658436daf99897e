// The two orders of the statistics records' marks: the monthly test by date and time, then by day;
// the yearly order by year first, then date, then time.
#include "records/marks.h"

#include <gtest/gtest.h>

#include <string>

#include "support/record_images.h"

namespace quillmere {
namespace {

NodeStats element(int16_t node, const std::string& date, const std::string& time, int16_t connects = 1) {
  return quillmere::testing::nodeTotals(node, date, time, connects);
}

TEST(MarkTests, MonthlyByDateAndTimeThenByDayYearlyByWholeDate) {
  struct Case {
    std::string name;
    NodeStats node;
    NodeStats mark;
    bool month;
    bool year;
  };
  const Case cases[] = {
      {"same date, later time", element(1, "12/05/26", "10:00:01"), element(2, "12/05/26", "10:00:00"), true, true},
      {"same date and time", element(1, "12/05/26", "10:00:00"), element(2, "12/05/26", "10:00:00"), false, false},
      {"same date, earlier time", element(1, "12/05/26", "09:00:00"), element(2, "12/05/26", "10:00:00"), false, false},
      {"later day, earlier time", element(1, "12/06/26", "00:10:00"), element(2, "12/05/26", "23:59:00"), true, true},
      {"earlier day, later time", element(1, "12/05/26", "23:59:50"), element(2, "12/06/26", "00:10:00"), false, false},
      // a mark of last year is passed: the monthly test, by the day, is not
      {"next year's January", element(1, "01/01/27", "00:10:00"), element(2, "12/31/26", "23:00:00"), false, true},
      {"a cleared mark", element(1, "12/05/26", "10:00:00"), clearedRecord(), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(laterInMonth(monthPoint(c.node), monthPoint(c.mark)), c.month) << c.name;
    EXPECT_EQ(passesYearMark(c.node, c.mark, 2027), c.year) << c.name;
  }
}

TEST(MarkTests, AYearlyMarkOfAnEarlierYearIsAlwaysPassed) {
  // The first days of January bring last December's connections into this year's file as
  // month-12 records; in this year's December they must not hold the new connections back.
  // Marks are ordered by year first, then as texts; texts that are no dates come before every
  // date, so a damaged or far-future date in a record blocks no more than before.
  struct Case {
    std::string name;
    std::string elementDate;
    Text8 markDate;
    int16_t systemYear;
    bool passes;
  };
  const Case cases[] = {
      {"this December after last December's 31st", "12/05/27", text8("12/31/26"), 2027, true},
      {"this December's first day after last December's last", "12/01/27", text8("12/31/26"), 2027, true},
      {"two years on", "06/01/28", text8("07/01/26"), 2028, true},
      {"across a century end", "12/02/00", text8("12/31/99"), 2000, true},
      {"the same year, an earlier date", "12/05/27", text8("12/31/27"), 2027, false},
      {"the same year, a later date", "12/31/27", text8("12/05/27"), 2027, true},
      {"a later year in the record", "01/05/26", text8("12/01/27"), 2027, false},
      // the year decides also where the month would not: otherwise the two marks would take
      // turns, and every run over the same logs would add the node again
      {"a later year in the record, a later month in the log", "12/05/27", text8("01/02/28"), 2027, false},
      {"a far-future year in the record", "12/05/27", text8("12/31/76"), 2027, false},
      {"80 read as 1980, an earlier year", "12/05/27", text8("12/31/80"), 2027, true},
      // no dates come before every date, and among themselves compare as texts
      {"a damaged year in the record", "12/05/27", text8("12/31/2x"), 2027, true},
      {"a damaged month in the record", "12/05/27", text8("1a/31/26"), 2027, true},
      {"a damaged date in the log", "1a/05/27", text8("12/31/26"), 2027, false},
      {"damaged dates in both", "12/3x/27", text8("12/2x/27"), 2027, true},
      {"eight blanks", "12/05/27", text8(""), 2027, true},
  };
  for (const auto& c : cases) {
    NodeStats node = element(1, "12/05/27", "01:00:00");
    node.lastDate = text8(c.elementDate);
    NodeStats mark = element(1, "12/31/26", "23:00:00");
    mark.lastDate = c.markDate;
    EXPECT_EQ(passesYearMark(node, mark, c.systemYear), c.passes) << c.name;
  }
}

TEST(MarkTests, KeysOrderAsTheTextsDo) {
  const char* texts[] = {"", "        ", "00:00:01", "12/05/26", "12/31/26", "\xff"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      EXPECT_EQ(textKey(text8(a)) < textKey(text8(b)), compareText8(text8(a), text8(b)) < 0) << a << " " << b;
    }
    EXPECT_EQ(keyText(textKey(text8(a))), text8(a));
  }
}

TEST(MarkTests, ADateHasDigitsInColumnsOneTwoFourFiveSevenAndEight) {
  // Every byte value in each column, the others digits: only digits make a date.
  for (size_t column = 0; column < 8; ++column) {
    for (int b = 0; b < 256; ++b) {
      Text8 date = text8("12/31/26");
      date[column] = static_cast<uint8_t>(b);
      bool digitColumn = column != 2 && column != 5;
      EXPECT_EQ(isDateText(date), !digitColumn || (b >= '0' && b <= '9')) << column << " " << b;
    }
  }
  EXPECT_FALSE(isDateText(text8("")));
  EXPECT_TRUE(isDateText(text8("99x00y00")));
}

}  // namespace
}  // namespace quillmere

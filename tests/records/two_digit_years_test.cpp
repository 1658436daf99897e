/*
 * Checks the two-digit year used in file names, and the way back from such text to a full year,
 * which depends on the system's year.
 */
#include "records/two_digit_years.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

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
  // From 2026, 75 is 49 years ahead and gives 2075; 76 is 50 years off either way and goes to the
  // past.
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

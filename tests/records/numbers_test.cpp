/*
 * Fixes by worked cases how texts are read, how numbers are converted, rounded and printed, and
 * how the column texts of sizes, hours and counts are built. The tenths rule checked on bare texts
 * and singles shows again in the megabyte and hour columns, where the result is padded to seven
 * places. Widths are minimums, so a value too long for its column comes out whole.
 */
#include "records/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quillmere {
namespace {

TEST(TextToNumber, ReadsWhatTheFormAllowsAndStops) {
  struct Case {
    std::string text;
    double expected;
  };
  // A sign may have blanks behind it but not a second sign: "- 5" is -5 and "+-5" is 0. An
  // exponent without digits is ignored, as in "12E+", and D serves as E. After & the digits are
  // octal unless H follows, so "&17" is 1 * 8 + 7 = 15.
  const Case cases[] = {
      {"", 0},
      {" ", 0},
      {"abc", 0},
      {".", 0},
      {"  -3", -3},
      {"1 2 3", 123},
      {" 12 34", 1234},
      {"12,5", 12},
      {"12abc", 12},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"-5", -5},
      {"1E3", 1000},
      {"1e3", 1000},
      {"2D2", 200},
      {"1.5E-1", 0.15},
      {"12E", 12},
      {"12E+", 12},
      {"- 5", -5},
      {"+7", 7},
      {"+-5", 0},
      {"\t\r\n42", 42},
      {"&H1F", 31},
      {"&h10", 16},
      {"&O17", 15},
      {"&17", 15},
      {"&X", 0},
      {"&H 1", 0},
      {"1 E 3", 1000},
      {"3.", 3},
      {std::string("4\0"
                   "5",
                   3),
       4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(textToNumber(c.text), c.expected) << "text: [" << c.text << "]";
  EXPECT_TRUE(std::isinf(textToNumber("9E+999")));
  // Both sides are far beyond the range of double, so this compares infinities; the x ends the
  // number after 100000 digits.
  EXPECT_EQ(textToNumber(std::string(100000, '9') + "x"), std::strtod(std::string(100000, '9').c_str(), nullptr));
}

TEST(Conversions, RoundHalvesToEvenAndRefuseWhatDoesNotFit) {
  struct Case {
    double x;
    bool fits;
    int16_t expected;
  };
  const Case cases[] = {{2.5, true, 2},       {3.5, true, 4},          {-2.5, true, -2},    {0.5, true, 0},
                        {-0.5, true, 0},      {32767.4, true, 32767},  {32767.5, false, 0}, {-32768.5, true, -32768},
                        {-32768.6, false, 0}, {std::nan(""), false, 0}};
  for (const auto& c : cases) {
    int16_t v = 99;
    EXPECT_EQ(toInt16(c.x, &v), c.fits) << c.x;
    if (c.fits) {
      EXPECT_EQ(v, c.expected) << c.x;
    }
  }
  int32_t w = 0;
  EXPECT_TRUE(toInt32(2147483647.0, &w));
  EXPECT_FALSE(toInt32(2147483648.0, &w));
  EXPECT_EQ(floorOf(2.7), 2);
  // Floor goes down, not toward zero: -2.5 gives -3, where a plain cast to an integer would give
  // -2.
  EXPECT_EQ(floorOf(-2.5), -3);
  EXPECT_EQ(floorOf(-0.5), -1);
  EXPECT_EQ(wrapAdd16(32767, 1), -32768);
  EXPECT_EQ(wrapAdd32(2147483647, 1), -2147483647 - 1);
}

TEST(NumberText, IntegersHaveASignPlace) {
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(1234), " 1234");
  EXPECT_EQ(numberText(-7), "-7");
  EXPECT_EQ(decimalText(-7), "-7");
  EXPECT_EQ(decimalText(1234), "1234");
  EXPECT_EQ(decimalText(-2147483647 - 1), "-2147483648");
}

TEST(NumberText, SinglesShowSevenSignificantDigits) {
  struct Case {
    float x;
    std::string expected;
  };
  // With seven significant digits 1234567.5 loses its half and becomes 1234568, while 12345678 has
  // too many whole digits and turns to 1.234568 with an exponent, written with its sign and two
  // digits.
  const Case cases[] = {
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1234.5f, " 1234.5"},
      {1000000.0f, " 1000000"},
      {1234567.5f, " 1234568"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
      {-0.5f, "-.5"},
      {100.0f, " 100"},
      {0.5f, " .5"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.001f, " .001"},
      {12.5f, " 12.5"},
      {99.83334f, " 99.83334"},
      {3.0e38f, " 3E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {std::numeric_limits<float>::infinity(), " 0"},
      {std::numeric_limits<float>::quiet_NaN(), " 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.x), c.expected) << c.x;
}

TEST(TextHelpers, KeepDigitsAndPoints) {
  EXPECT_EQ(digitsOnly("1,234 KB"), "1234");
  EXPECT_EQ(digitsOnly("12.5m"), "12.5");
  EXPECT_EQ(digitsOnly("a.b.c"), "..");
  // The first point stays and later ones go, where digitsOnly keeps them all.
  EXPECT_EQ(decimalDigitsOnly("1.50.8333"), "1.508333");
  EXPECT_EQ(decimalDigitsOnly("123"), "123");
}

TEST(RoundTextToTenths, DecidesOnTheSecondDecimal) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Texts with an exponent come back unchanged, 1.5E-07 included although it has a point.
  const Case cases[] = {{"12", "12"},
                        {"12.3", "12.3"},
                        {"12.34", "12.3"},
                        {"12.35", "12.4"},
                        {"9.96", "10"},
                        {"999.95", "1000"},
                        {".05", ".1"},
                        {".95", "1"},
                        {".949", ".9"},
                        {"1E+07", "1E+07"},
                        {"1.5E-07", "1.5E-07"},
                        {"32767.95", "32768"},
                        {"9999999.99", "10000000"}};
  for (const auto& c : cases) EXPECT_EQ(roundTextToTenths(c.text), c.expected) << c.text;
}

TEST(RoundTenths, HoldsOneDecimal) {
  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {{0, 0},        {0.04f, 0},    {0.05f, 0.1f},        {0.949f, 0.9f},
                        {0.95f, 1},    {5, 5},        {12.34f, 12.3f},      {12.35f, 12.4f},
                        {12.96f, 13},  {99.95f, 100}, {1234.567f, 1234.6f}, {1234.5f, 1234.5f},
                        {2.25f, 2.3f}, {9.96f, 10}};
  // Compared exactly: the result must be the very single that the literal of the decimal gives,
  // not one a step beside it.
  for (const auto& c : cases) EXPECT_EQ(roundTenths(c.x), c.expected) << c.x;
}

TEST(FormatMegabytes, WorkedExamples) {
  struct Case {
    int32_t kb;
    std::string expected;
  };
  // The value is kb / 1000 to one decimal. 12345649 is 12345.649, which seven significant digits
  // show as 12345.65, and the second decimal then takes it up to 12345.7. An exact zero prints
  // 0.0, but a small amount that rounds to nothing prints .0.
  const Case cases[] = {
      {0, "    0.0"},          {1, "     .0"},      {5, "     .0"},       {50, "     .1"},       {94, "     .1"},
      {949, "     .9"},        {950, "    1.0"},    {1000, "    1.0"},    {1049, "    1.0"},     {1050, "    1.1"},
      {1234, "    1.2"},       {1500, "    1.5"},   {1960, "    2.0"},    {9950, "   10.0"},     {12345, "   12.3"},
      {999949, "  999.9"},     {999950, " 1000.0"}, {1234567, " 1234.6"}, {12345678, "12345.7"}, {12345649, "12345.7"},
      {123456789, "123456.8"}, {-1500, "   -1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatMegabytes(c.kb), c.expected) << c.kb;
}

TEST(FormatHours, WorkedExamples) {
  struct Case {
    float minutes;
    std::string expected;
  };
  // The value is minutes / 60: 597 gives 9.95 and so 10.0, and 3 gives .05 and so .1. 59.9 gives
  // .9983333, whose second decimal 9 carries into the whole part.
  const Case cases[] = {
      {0, "    0.0"},    {0.1f, "     .0"},   {0.5f, "     .0"}, {3, "     .1"},     {5, "     .1"},
      {30, "     .5"},   {36, "     .6"},     {45, "     .8"},   {59.9f, "    1.0"}, {60, "    1.0"},
      {90, "    1.5"},   {90.5f, "    1.5"},  {100, "    1.7"},  {597, "   10.0"},   {1234.5f, "   20.6"},
      {6000, "  100.0"}, {599999, "10000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatHours(c.minutes), c.expected) << c.minutes;
}

TEST(Padding, RightAlignsInFiveColumns) {
  EXPECT_EQ(padInt5(0), "    0");
  EXPECT_EQ(padInt5(42), "   42");
  EXPECT_EQ(padInt5(1234), " 1234");
  EXPECT_EQ(padInt5(32767), "32767");
  EXPECT_EQ(padInt5(-1), "   -1");
  EXPECT_EQ(padLong5(99999), "99999");
  EXPECT_EQ(padLong5(123456), "123456");
}

TEST(Names, MonthsAndFileYears) {
  EXPECT_EQ(monthName(0), "");
  EXPECT_EQ(monthName(13), "");
  EXPECT_EQ(monthName(1), "Jan");
  EXPECT_EQ(monthName(12), "Dec");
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
  // Two digits take the century nearest to systemYear; 76 in 2026 is fifty years away both as 1976
  // and as 2076, and the earlier wins. The odd texts give what reading "19" with the text behind
  // it would: "9 " becomes 199, "x4" stops at 19, and neither is moved to another century.
  const Case cases[] = {{"26", 2026, 2026}, {"94", 2026, 1994}, {"75", 2026, 2075}, {"76", 2026, 1976},
                        {"99", 2000, 1999}, {"00", 1999, 2000}, {"50", 2000, 1950}, {"9 ", 2026, 199},
                        {" 9", 2026, 199},  {"", 2026, 19},     {"x4", 2026, 19}};
  for (const auto& c : cases) {
    int16_t year = 0;
    EXPECT_TRUE(connectionYear(c.text, c.systemYear, &year)) << c.text;
    EXPECT_EQ(year, c.expected) << "[" << c.text << "] in " << c.systemYear;
  }
  int16_t year = 0;
  // Read as 19E9 this is 19000000000, far more than an int16_t holds, so the year is refused.
  EXPECT_FALSE(connectionYear("E9", 2026, &year));
}

}  // namespace
}  // namespace quillmere

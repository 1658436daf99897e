#include "records/bulletin_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/numbers_long_way.h"

namespace quillmere {
namespace {

using longway::bitsOf;

TEST(FormatMegabytes, WorkedExamples) {
  struct Case {
    int32_t kb;
    std::string expected;
  };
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

TEST(MonthNames, ThreeLettersForOneToTwelve) {
  EXPECT_EQ(monthName(0), "");
  EXPECT_EQ(monthName(13), "");
  EXPECT_EQ(monthName(1), "Jan");
  EXPECT_EQ(monthName(12), "Dec");
}

TEST(DecimalDigitsOnly, KeepsThePointAndTheDigitsAfterIt) {
  EXPECT_EQ(decimalDigitsOnly("1.50.8333"), "1.508333");
  EXPECT_EQ(decimalDigitsOnly("123"), "123");
  EXPECT_EQ(decimalDigitsOnly("-1a.5x"), "-1a.5");
}

TEST(BulletinFiguresAgainstTheLongWay, MegabytesOfKilobyteCounts) {
  std::mt19937 random(950);
  std::vector<int32_t> counts;
  for (int32_t kb = -20000; kb <= 2000000; kb += 3) counts.push_back(kb);
  for (int i = 0; i < 200000; ++i) counts.push_back(static_cast<int32_t>(random()));
  counts.push_back(INT32_MAX);
  counts.push_back(INT32_MIN);
  for (int32_t kb : counts) ASSERT_EQ(formatMegabytes(kb), longway::formatMegabytes(kb)) << kb;
}

// Every count below 200,000 kilobytes, the counts on each side of each power of ten and of the top
// of the integer way (ten million), and every 97th count between.
TEST(BulletinFiguresAgainstTheLongWay, MegabytesByTheIntegerWay) {
  std::vector<int32_t> counts;
  for (int32_t kb = -100; kb < 200000; ++kb) counts.push_back(kb);
  for (int32_t power = 1000000; power <= 10000000; power *= 10) {
    for (int32_t kb = power - 20000; kb <= power + 20000; ++kb) counts.push_back(kb);
  }
  for (int32_t kb = 200000; kb < 10000000; kb += 97) counts.push_back(kb);
  for (int32_t kb : counts) ASSERT_EQ(formatMegabytes(kb), longway::formatMegabytes(kb)) << kb;
}

TEST(BulletinFiguresAgainstTheLongWay, PaddedCountsAreTheDecimalText) {
  for (int32_t n = -32768; n <= 32767; ++n) {
    std::string expected = longway::padLeft(std::to_string(n), 5);
    ASSERT_EQ(padInt5(static_cast<int16_t>(n)), expected) << n;
    ASSERT_EQ(padLong5(n), expected) << n;
  }
  for (int32_t n : {INT32_MIN, INT32_MIN + 1, -100000, -99999, 99999, 100000, 123456, INT32_MAX}) {
    EXPECT_EQ(padLong5(n), longway::padLeft(std::to_string(n), 5)) << n;
  }
}

TEST(BulletinFiguresAgainstTheLongWay, HoursOfConnectionMinutes) {
  // Sums of tenths of minutes up to 200,000 minutes and their float neighbours.
  for (int t = 0; t < 2000000; t += 3) {
    uint32_t b = bitsOf(static_cast<float>(t / 10.0));
    for (uint32_t d = 0; d < 2; ++d) {
      ASSERT_EQ(formatHours(std::bit_cast<float>(b + d)), longway::formatHours(std::bit_cast<float>(b + d)));
    }
  }
}

// The hours of the minutes next to a whole number of hundredths of hours, each from `spread` single
// reals below it to `spread` above.
void expectHoursNearWholeHundredths(const std::vector<int32_t>& wholes, uint32_t spread) {
  for (int32_t w : wholes) {
    uint32_t b = bitsOf(static_cast<float>(w * 0.6));
    for (uint32_t d = b < spread ? 0 : b - spread; d <= b + spread; ++d) {
      float minutes = std::bit_cast<float>(d);
      ASSERT_EQ(formatHours(minutes), longway::formatHours(minutes)) << minutes;
    }
  }
}

// Where the last digit before the point decides, and where the hours' text loses its point: every
// whole number of hundredths below 200,000 and those on each side of each power of ten up to ten
// million with three neighbours; with 24, which reach beyond a unit of the seventh digit on each
// side, those below 3,000 and on each side of each power of ten.
TEST(BulletinFiguresAgainstTheLongWay, HoursByTheirWholeHundredths) {
  std::vector<int32_t> wholes;
  for (int32_t w = 0; w < 200000; ++w) wholes.push_back(w);
  for (int32_t power = 1000000; power <= 10000000; power *= 10) {
    for (int32_t w = power - 20000; w <= power + 20000; ++w) wholes.push_back(w);
  }
  expectHoursNearWholeHundredths(wholes, 3);
  std::vector<int32_t> near;
  for (int32_t w = 0; w < 3000; ++w) near.push_back(w);
  for (int32_t power = 10000; power <= 10000000; power *= 10) {
    for (int32_t w = power - 3000; w <= power + 3000; ++w) near.push_back(w);
  }
  expectHoursNearWholeHundredths(near, 24);
}

TEST(BulletinFiguresAgainstTheLongWay, HoursOfSingleRealsAcrossTheWholeRange) {
  for (float x : longway::realsAcrossTheWholeRange()) ASSERT_EQ(formatHours(x), longway::formatHours(x)) << x;
}

TEST(BulletinFiguresAgainstTheLongWay, HoursOfSingleRealsNearPowersOfTenAndTenths) {
  for (float x : longway::realsNearPowersOfTenAndTenths()) ASSERT_EQ(formatHours(x), longway::formatHours(x)) << x;
}

TEST(BulletinFiguresAgainstTheLongWay, HoursOfSingleRealsFromAMillionToTenBillion) {
  for (float x : longway::realsFromAMillionToTenBillion()) ASSERT_EQ(formatHours(x), longway::formatHours(x)) << x;
}

}  // namespace
}  // namespace quillmere

/*
 * Checks the texts that numbers are printed as and the rounding of texts and singles to one
 * decimal. Written-out cases fix the forms; after them, lists of singles and simulated running
 * sums are put through a second implementation in longway, and the two must agree. The comparisons
 * over singles and sums stop at the first difference, which keeps one fault from flooding the
 * output.
 */
#include "records/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/number_reading.h"
#include "support/numbers_long_way.h"

namespace quillmere {
namespace {

using longway::bitsOf;

TEST(NumberText, IntegersHaveASignPlace) {
  // numberText puts a blank where a minus would stand; decimalText leaves it out.
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(1234), " 1234");
  EXPECT_EQ(numberText(-7), "-7");
  EXPECT_EQ(decimalText(-7), "-7");
  EXPECT_EQ(decimalText(1234), "1234");
  // The smallest int32_t is written as a difference because the literal 2147483648 does not fit an
  // int, and the minus would be applied only afterwards.
  EXPECT_EQ(decimalText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(numberText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(numberText(2147483647), " 2147483647");
  EXPECT_EQ(decimalText(2147483647), "2147483647");
  EXPECT_EQ(numberText(-1), "-1");
  EXPECT_EQ(decimalText(9), "9");
}

TEST(NumberText, SinglesShowSevenSignificantDigits) {
  struct Case {
    float x;
    std::string expected;
  };
  // Plain digits are kept while seven places suffice: .0000001 has seven decimals and stays plain,
  // .00000015 would need eight, and 10000000 has eight digits before the point. No zero stands
  // before the point of a fraction, and negative zero, infinity and NaN print as " 0".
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

TEST(RoundedTenthsText, DecidesOnTheSecondDecimal) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The second decimal alone decides: .949 has a 4 there and becomes .9, although rounding to two
  // decimals first would give .95 and then 1. In 9.96 the 6 carries through the 9 into the whole
  // part, and the zero fraction is dropped to leave 10.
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
  for (const auto& c : cases) EXPECT_EQ(roundedTenthsText(c.text), c.expected) << c.text;
}

// A decimal that is no digit is read as the reading reads a text of that one character.
TEST(RoundedTenthsTextAgainstTheLongWay, DecimalsThatAreNoDigits) {
  const char* const texts[] = {"1.-5", "1. 5",  "1.5 ", "1.+9",  "1.&5", "1.&H",
                               "-.95", "12.3x", "x.yz", "1.\t7", "7..5"};
  for (const char* text : texts) EXPECT_EQ(roundedTenthsText(text), longway::roundedTenthsText(text)) << text;
}

TEST(RoundedTenthsReal, HoldsOneDecimal) {
  struct Case {
    float x;
    float expected;
  };
  // 2.25 goes up to 2.3, so ties are not taken to even. 0.95f is stored slightly below 0.95 yet
  // gives 1, as its seven-digit text .95 does.
  const Case cases[] = {{0, 0},        {0.04f, 0},    {0.05f, 0.1f},        {0.949f, 0.9f},
                        {0.95f, 1},    {5, 5},        {12.34f, 12.3f},      {12.35f, 12.4f},
                        {12.96f, 13},  {99.95f, 100}, {1234.567f, 1234.6f}, {1234.5f, 1234.5f},
                        {2.25f, 2.3f}, {9.96f, 10}};
  for (const auto& c : cases) EXPECT_EQ(roundedTenthsReal(c.x), c.expected) << c.x;
}

// Both ways for one single real; false (with the value named) on the first difference.
::testing::AssertionResult sameForReal(float x) {
  if (numberText(x) != longway::numberText(x)) {
    return ::testing::AssertionFailure() << "numberText of " << std::hexfloat << x << ": " << numberText(x)
                                         << " instead of " << longway::numberText(x);
  }
  if (bitsOf(roundedTenthsReal(x)) != bitsOf(longway::roundedTenthsReal(x))) {
    return ::testing::AssertionFailure() << "roundedTenthsReal of " << std::hexfloat << x << ": "
                                         << roundedTenthsReal(x) << " instead of " << longway::roundedTenthsReal(x);
  }
  return ::testing::AssertionSuccess();
}

TEST(NumberTextAgainstTheLongWay, SingleRealsAcrossTheWholeRange) {
  for (float x : longway::realsAcrossTheWholeRange()) ASSERT_TRUE(sameForReal(x));
}

TEST(NumberTextAgainstTheLongWay, SingleRealsNearPowersOfTenAndTenths) {
  for (float x : longway::realsNearPowersOfTenAndTenths()) ASSERT_TRUE(sameForReal(x));
}

TEST(NumberTextAgainstTheLongWay, SingleRealsFromAMillionToTenBillion) {
  for (float x : longway::realsFromAMillionToTenBillion()) ASSERT_TRUE(sameForReal(x));
}

TEST(NumberTextAgainstTheLongWay, ConnectionTimesSummedTheWayTheParserSumsThem) {
  std::mt19937 random(20261222);
  for (int node = 0; node < 200; ++node) {
    float sum = 0;
    float longSum = 0;
    for (int connection = 0; connection < 2000; ++connection) {
      char field[16];
      // Fields run from 0.0 to 399.9, right-aligned in ten columns; with the closing zero byte
      // they take 11 of the 16.
      std::snprintf(field, sizeof field, "%10.1f", (random() % 4000) / 10.0);
      float minutes = static_cast<float>(digitsNumber(field));
      float longMinutes = static_cast<float>(longway::textToNumber(longway::digitsOnly(field)));
      ASSERT_EQ(bitsOf(minutes), bitsOf(longMinutes)) << field;
      // The addition is done in double and narrowed once before rounding. The rounded sum is the
      // start of the next addition, so a single differing step would carry on; comparing after
      // each connection catches it where it arises.
      sum = roundedTenthsReal(static_cast<float>(static_cast<double>(sum) + minutes));
      longSum = longway::roundedTenthsReal(static_cast<float>(static_cast<double>(longSum) + longMinutes));
      ASSERT_EQ(bitsOf(sum), bitsOf(longSum)) << "node " << node << " connection " << connection;
    }
  }
}

}  // namespace
}  // namespace quillmere

#include "records/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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

TEST(RoundedTenthsReal, TheShortWaysAreTheLongWayFromAHundredThousandToTenBillion) {
  // Every seventh single real of the range against the rounding worked out in full, and every
  // 4,999th against the long way of the text itself.
  for (float x = 99999.0f; x < 1.0e10f;) {
    uint32_t bits = bitsOf(x);
    ASSERT_EQ(bitsOf(roundedTenthsReal(x)), bitsOf(roundedTenthsRealInFull(x))) << std::hexfloat << x;
    if (bits % 4999 == 0) {
      ASSERT_TRUE(sameForReal(x));
    }
    bits += 7;
    std::memcpy(&x, &bits, sizeof x);
  }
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

// The single real of n tenths, as reading the text of n tenths with one decimal gives it.
float tenthsReal(int32_t n) { return static_cast<float>(n / 10.0); }

// A unit in the last place of a positive single real.
double unitInLastPlace(float x) {
  int exponent = 0;
  std::frexp(x, &exponent);
  return std::ldexp(1.0, exponent - 24);
}

TEST(TimeSums, EverySumOfTenthsBelowTheLimit) {
  // The step of TimeSum's reasoning that is not plain arithmetic: every single real g within 1.5
  // units of its last place of n / 10 (within 2 here), for every n below the limit, is held to one
  // decimal as the single real of n tenths. A sum with a time of 0, or of 0 before it, is the other
  // time's single real itself, so the reals near n / 10 come from two times of a tenth at least:
  // from n = 2 on (below 0.1 the seven digits are in exponent form). And every single real of n
  // tenths is one that tenthsOf takes.
  for (int32_t n = 0; n < kExactTenthsLimit; ++n) {
    float held = tenthsReal(n);
    ASSERT_EQ(tenthsOf(held), n);
    ASSERT_EQ(bitsOf(static_cast<float>(n * 0.1)), bitsOf(held)) << n;
    ASSERT_EQ(bitsOf(roundedTenthsReal(held)), bitsOf(held)) << n;
    if (n < 2) continue;
    for (int direction : {-1, 1}) {
      for (float g = held;; g = std::nextafter(g, direction * std::numeric_limits<float>::infinity())) {
        if (std::fabs(static_cast<double>(g) * 10.0 - n) > 20.0 * unitInLastPlace(g)) break;
        ASSERT_EQ(bitsOf(roundedTenthsReal(g)), bitsOf(held)) << std::hexfloat << g << " near " << n << " tenths";
      }
    }
  }
}

TEST(TimeSums, TimesOfOneDecimalAddUpInTenthsAndOthersAsTheRuleHasThem) {
  struct Case {
    std::vector<const char*> minutes;  // the times' texts, read as a log's fields are
    float sum;
    bool inTenths;  // the sum is still held in whole tenths
  };
  const Case cases[] = {
      {{}, 0, true},
      {{"0.1", "0.2"}, 0.3f, true},
      {{"0.0", "0.0"}, 0, true},
      {{"12.3", "0.7", "100"}, 113, true},
      {{"9999.8", "0.1"}, 9999.9f, true},
      // The limit: from 10,000 minutes on the sum is the rounding's.
      {{"9999.9", "0.1"}, 10000, false},
      {{"10000.0"}, 10000, false},
      // Times that are no tenths: 1.25 is held as 1.3, and 2.55 as 2.6.
      {{"1.25", "1.25"}, 2.6f, false},
      {{"0.3", "1.25"}, 1.6f, false},
      {{"1.05", "0.1", "0.2"}, 1.4f, false},
  };
  for (const Case& c : cases) {
    TimeSum sum;
    for (const char* text : c.minutes) {
      float minutes = static_cast<float>(textToNumber(text));
      addTime(&sum, minutes, tenthsOf(minutes));
    }
    EXPECT_EQ(bitsOf(timeSumValue(sum)), bitsOf(c.sum)) << c.minutes.size() << " times to " << c.sum;
    EXPECT_EQ(sum.tenths >= 0, c.inTenths) << c.minutes.size() << " times to " << c.sum;
  }
}

TEST(TimeSums, AgainstTheRuleAsWritten) {
  // Groups of connections as logs hold them: mostly times of one decimal, short and long, now and
  // then one of two decimals or none, and sums that run past the limit; each sum held both ways and
  // compared after every addition.
  std::mt19937 random(20270104);
  for (int group = 0; group < 3000; ++group) {
    TimeSum sum;
    float longSum = 0;
    int scale = (group % 3 == 0) ? 40 : (group % 3 == 1) ? 4000 : 400000;
    for (int connection = 0; connection < 60; ++connection) {
      char text[32];
      uint32_t pick = random() % 20;
      int32_t tenths = static_cast<int32_t>(random() % static_cast<uint32_t>(scale));
      if (pick == 0) {
        std::snprintf(text, sizeof text, "%.2f", tenths / 100.0);
      } else if (pick == 1) {
        std::snprintf(text, sizeof text, "%d", tenths / 10);
      } else {
        std::snprintf(text, sizeof text, "%.1f", tenths / 10.0);
      }
      float minutes = static_cast<float>(longway::textToNumber(text));
      addTime(&sum, minutes, tenthsOf(minutes));
      longSum = longway::roundedTenthsReal(static_cast<float>(static_cast<double>(longSum) + minutes));
      ASSERT_EQ(bitsOf(timeSumValue(sum)), bitsOf(longSum)) << "group " << group << " connection " << connection;
    }
  }
}

}  // namespace
}  // namespace quillmere

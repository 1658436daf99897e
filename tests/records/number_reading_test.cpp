/*
 * Checks how texts become numbers and how doubles become integers, first with worked cases and
 * then by running the same input through a second implementation in longway. The random inputs
 * come from fixed seeds, so a failure comes back on the next run. In the comparisons digitsNumber
 * must agree with digitsOnly followed by textToNumber, and the integer conversions must agree on
 * both the accept flag and the stored value.
 */
#include "records/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/numbers_long_way.h"

namespace quillmere {
namespace {

using longway::bitsOf;

TEST(TextToNumber, ReadsWhatTheFormAllowsAndStops) {
  struct Case {
    std::string text;
    double expected;
  };
  // Blanks between digits are skipped, so "1 2 3" is 123, but a blank right after &H ends the
  // reading and gives 0. The last case needs its length of 3: built from the literal alone, the
  // string would end at the zero byte and the 5 behind it would not be tested.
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
  EXPECT_EQ(textToNumber(std::string(100000, '9') + "x"), std::strtod(std::string(100000, '9').c_str(), nullptr));
}

TEST(TextToNumber, DigitsOnlyKeepsDigitsAndPoints) {
  EXPECT_EQ(digitsOnly("1,234 KB"), "1234");
  EXPECT_EQ(digitsOnly("12.5m"), "12.5");
  EXPECT_EQ(digitsOnly("a.b.c"), "..");
  EXPECT_EQ(digitsNumber("  -1,234.5 KB"), 1234.5);
  // The x is dropped before reading, so the digits on both sides join to 1.23; textToNumber on the
  // same text would stop at 1.2.
  EXPECT_EQ(digitsNumber("1.2x3"), 1.23);
}

TEST(Conversions, RoundHalvesToEvenAndRefuseWhatDoesNotFit) {
  struct Case {
    double x;
    bool fits;
    int16_t expected;
  };
  // 32767.5 is a tie whose even neighbour, 32768, is out of range, so it is refused; -32768.5 is a
  // tie too, but goes to -32768 and fits.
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
  EXPECT_EQ(wrapAdd16(32767, 1), -32768);
  EXPECT_EQ(wrapAdd32(2147483647, 1), -2147483647 - 1);
}

TEST(Conversions, FloorsWrapAroundThirtyTwoBits) {
  struct Case {
    double x;
    int32_t expected;
  };
  // The floor is taken first and then brought into the signed range modulo 2^32: 4294967301.5
  // gives 4294967301, and less 4294967296 that is 5. NaN and infinity have no such remainder and
  // give 0.
  const Case cases[] = {
      {2.7, 2},
      {-2.5, -3},
      {-0.5, -1},
      {2147483647.9, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {4294967296.0 + 5.5, 5},
      {-2147483649.0, 2147483647},
      {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(floorToInt32(c.x), c.expected) << c.x;
}

TEST(NumberReadingAgainstTheLongWay, TextsAndFields) {
  std::mt19937_64 random(7);
  const std::string alphabet = " 0123456789.-+eEdD&hHoOx\t9999000..";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    size_t length = random() % 26;
    for (size_t k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
    ASSERT_EQ(bitsOf(textToNumber(text)), bitsOf(longway::textToNumber(text))) << "[" << text << "]";
    ASSERT_EQ(bitsOf(digitsNumber(text)), bitsOf(longway::textToNumber(longway::digitsOnly(text))))
        << "[" << text << "]";
  }
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    size_t length = 1 + random() % 24;
    for (size_t k = 0; k < length; ++k) text.push_back(static_cast<char>('0' + random() % 10));
    // The point goes in before the minus, so it can stand first or last among the digits but not
    // ahead of the sign.
    if (random() % 2) text.insert(text.begin() + static_cast<std::ptrdiff_t>(random() % (text.size() + 1)), '.');
    if (random() % 4 == 0) text.insert(text.begin(), '-');
    ASSERT_EQ(bitsOf(textToNumber(text)), bitsOf(longway::textToNumber(text))) << "[" << text << "]";
    ASSERT_EQ(bitsOf(digitsNumber(text)), bitsOf(longway::textToNumber(longway::digitsOnly(text))))
        << "[" << text << "]";
  }
}

TEST(NumberReadingAgainstTheLongWay, ConversionsToIntegers) {
  std::mt19937_64 random(3);
  std::vector<double> values = {0.0,          -0.0,          0.5,           -0.5,          1.5,
                                2.5,          -2.5,          32767.0,       32767.5,       32768.0,
                                -32768.0,     -32768.5,      -32769.0,      2147483647.0,  2147483647.5,
                                2147483648.0, -2147483648.0, -2147483648.5, -2147483649.0, INFINITY,
                                -INFINITY,    NAN,           1e300,         -1e300,        4503599627370496.5};
  for (int i = 0; i < 400000; ++i) {
    // Four sources in turn: any bit pattern of a double, NaNs and infinities included; whole
    // numbers of widely varying size; halves from -50000 to 49999.5, where ties and the 16-bit
    // limits lie; and thousandths over about the same range.
    switch (i % 4) {
      case 0:
        values.push_back(std::bit_cast<double>(random()));
        break;
      case 1:
        values.push_back(static_cast<double>(static_cast<int64_t>(random()) >> (random() % 64)));
        break;
      case 2:
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 200000) - 100000) / 2.0);
        break;
      default:
        values.push_back((static_cast<double>(random() % 100000000) - 5e7) / 1000.0);
        break;
    }
  }
  for (double x : values) {
    // Both outputs start at the same 7, so they still match if neither conversion writes on
    // refusal, and a write by one side alone shows unless it stores 7.
    int16_t a = 7, b = 7;
    int32_t c = 7, d = 7;
    ASSERT_EQ(toInt16(x, &a), longway::toInt16(x, &b)) << x;
    ASSERT_EQ(a, b) << x;
    ASSERT_EQ(toInt32(x, &c), longway::toInt32(x, &d)) << x;
    ASSERT_EQ(c, d) << x;
  }
}

}  // namespace
}  // namespace quillmere

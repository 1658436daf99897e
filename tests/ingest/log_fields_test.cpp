#include "ingest/log_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "records/number_reading.h"

namespace quillmere {
namespace {

// Comparing bit patterns is stricter than ==: it tells -0.0 from 0.0, and it lets two identical
// NaNs count as equal.
uint64_t bitsOf(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The fast readers of plain fields give what both general readers give, whenever they take a field.
::testing::AssertionResult paddedFieldsAgree(const std::string& text) {
  double expected = textToNumber(text);
  if (bitsOf(expected) != bitsOf(digitsNumber(text))) {
    // Only fields on which both readers agree can be plain.
    uint32_t whole = 0;
    double real = 0;
    if (paddedDigits(text, &whole) || paddedDecimal(text, &real)) {
      return ::testing::AssertionFailure() << "[" << text << "] taken as plain";
    }
    return ::testing::AssertionSuccess();
  }
  uint32_t whole = 0;
  // Comparing by value is enough here, as a double holds every 32-bit whole number exactly.
  if (paddedDigits(text, &whole) && static_cast<double>(whole) != expected) {
    return ::testing::AssertionFailure() << "paddedDigits [" << text << "]: " << whole << " instead of " << expected;
  }
  double real = 0;
  if (paddedDecimal(text, &real) && bitsOf(real) != bitsOf(expected)) {
    return ::testing::AssertionFailure() << "paddedDecimal [" << text << "]: " << real << " instead of " << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST(PaddedFields, AgreeWithTheGeneralReaders) {
  std::mt19937_64 random(7);
  const std::string alphabet = " 0123456789.-+eEdD&hHoOx\t9999000..";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    size_t length = random() % 26;
    for (size_t k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
    ASSERT_TRUE(paddedFieldsAgree(text));
  }
  // Fields as the logs hold them: blanks, digits, a point, blanks again, now and then something else.
  const std::string fieldAlphabet = "     0123456789.k";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    size_t length = random() % 12;
    for (size_t k = 0; k < length; ++k) text.push_back(fieldAlphabet[random() % fieldAlphabet.size()]);
    ASSERT_TRUE(paddedFieldsAgree(text));
  }
  // Eight bytes at once, as a block read in place reads its fields: whenever a reader takes a field,
  // its value is what the line parser's reader gives for the same bytes; the bytes in front of the
  // field, and those of a line too short for it, do not change that.
  const std::string wordAlphabet = "    0123456789.k:,/x";
  for (int i = 0; i < 300000; ++i) {
    std::string text = "xxxxxxxx";
    for (size_t k = 0; k < 8; ++k) text.push_back(wordAlphabet[random() % wordAlphabet.size()]);
    size_t width = 1 + random() % 8;
    size_t length = random() % 3 == 0 ? 8 + random() % 9 : 16;  // the line's length; column 16 ends the field
    std::string line = text.substr(0, length);
    std::string field = std::string(columns(line, 17 - width, 16));
    uint64_t w = columnsWord(text.data(), length, 16);
    uint64_t fieldBytes = ~uint64_t{0} << (8 * (8 - width)) & 0x8080808080808080ULL;
    uint32_t value = 0;
    if (digitRunValue(w, fieldBytes, &value)) {
      ASSERT_EQ(static_cast<double>(value), digitsNumber(field)) << "[" << field << "]";
    }
    if (paddedRunValue(w, blankBytes(w), fieldBytes, &value)) {
      uint32_t whole = 0;
      ASSERT_TRUE(paddedDigits(field, &whole)) << "[" << field << "]";
      ASSERT_EQ(value, whole) << "[" << field << "]";
    }
    uint64_t digits = 0;
    int afterPoint = 0;
    if (width == 8 && decimalRunValue(w, &digits, &afterPoint)) {
      ASSERT_EQ(bitsOf(exactQuotient(digits, afterPoint)), bitsOf(digitsNumber(field))) << "[" << field << "]";
    }
  }
}

TEST(PaddedFields, Cases) {
  // A value counts only where its flag is true; beside a false flag the 0 is a filler.
  struct Case {
    std::string field;
    bool whole;
    uint32_t wholeValue;
    bool decimal;
    double decimalValue;
  };
  // Ten digits are refused as a whole number even though 1234567890 would fit 32 bits, while the
  // decimal reader takes them. Blank and empty fields are taken as 0, but a blank between digits
  // makes both readers refuse.
  const Case cases[] = {
      {"  5258  ", true, 5258, true, 5258},
      {"      ", true, 0, true, 0},
      {"", true, 0, true, 0},
      {" 52 58", false, 0, false, 0},
      {"1234567890", false, 0, true, 1234567890},
      {"       8.3", false, 0, true, 8.3},
      {"  1.2.3", false, 0, false, 0},
      {"  -5", false, 0, false, 0},
      {"12k", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    uint32_t whole = 0;
    double real = 0;
    EXPECT_EQ(paddedDigits(c.field, &whole), c.whole) << c.field;
    if (c.whole) {
      EXPECT_EQ(whole, c.wholeValue) << c.field;
    }
    EXPECT_EQ(paddedDecimal(c.field, &real), c.decimal) << c.field;
    if (c.decimal) {
      EXPECT_EQ(real, c.decimalValue) << c.field;
    }
  }
}

TEST(LogFields, ColumnsAndKeywords) {
  // Columns count from 1 and include both ends, so 2 to 3 skips the sign and gives two characters.
  EXPECT_EQ(columns("=12/22/26", 2, 3), "12");
  EXPECT_EQ(columns("=1", 2, 3), "1");  // a field reaching beyond the line holds what is there
  EXPECT_EQ(columns("=1", 5, 6), "");
  struct Case {
    std::string line;
    size_t from;
    std::string word;
    bool expected;
  };
  // The word is matched as a prefix from its column, which is why LOCA is found in LOCAL; a line
  // that ends within the word does not match.
  const Case cases[] = {
      {" CPS :   2400", 2, "CPS", true},
      {" cps :   2400", 2, "CPS", true},
      {" CpS", 2, "CPS", true},
      {" CP", 2, "CPS", false},
      {" TIME online", 2, "TIME", true},
      {" TIMX", 2, "TIME", false},
      {"!  LOCAL  1", 4, "LOCA", true},
      {"!  local  1", 4, "LOCA", true},
      {"!  L", 4, "L", true},
      {"!  l", 4, "L", true},
      {"!  [", 4, "L", false},
      {"", 2, "CPS", false},
  };
  for (const auto& c : cases) {
    // Both matchers run on the same table, so they have to agree on every case.
    EXPECT_EQ(capitalsAt(c.line, c.from, c.word), c.expected) << "[" << c.line << "] " << c.word;
    EXPECT_EQ(keywordAt(c.line, c.from, c.word), c.expected) << "[" << c.line << "] " << c.word;
  }
}

TEST(LogFields, NumbersOfTheirColumns) {
  // The node stands in columns 24 to 27, within 23 to 29. The k after each kilobyte count falls in
  // column 41 or 53, just past the ranges read below.
  const std::string connection = "=12/22/26 05:00:00 To  3021   Sent:   15k, Recd  207k";
  int16_t node = 0;
  ASSERT_TRUE(field16(connection, 23, 29, FieldReader::digits, &node));
  EXPECT_EQ(node, 3021);
  EXPECT_EQ(field32(connection, 37, 40, FieldReader::digits), 15);
  EXPECT_EQ(field32(connection, 48, 52, FieldReader::digits), 207);
  struct Case {
    std::string field;  // standing in columns 2 to 8
    FieldReader reader;
    bool fits16;
    int16_t value16;
    int32_t value32;
  };
  // The two widths report overflow differently: for 40000, field16 returns false, while field32
  // still gives the value. The minus sign is kept by the number reader and dropped by the digits
  // reader.
  const Case cases[] = {
      {"   3021", FieldReader::digits, true, 3021, 3021},
      {"  40000", FieldReader::digits, false, 0, 40000},   // beyond 16 bits
      {"  30x21", FieldReader::digits, true, 3021, 3021},  // the digits reader drops the x
      {"  30x21", FieldReader::number, true, 30, 30},      // the number reader stops there
      {"   -7  ", FieldReader::number, true, -7, -7},
      {"   -7  ", FieldReader::digits, true, 7, 7},
      {"9999999", FieldReader::number, false, 0, 9999999},
      {"  2.5  ", FieldReader::number, true, 2, 2},  // halves to the even number
      {"  3.5  ", FieldReader::number, true, 4, 4},
      {"       ", FieldReader::number, true, 0, 0},
  };
  for (const auto& c : cases) {
    // Each field is seven characters wide, so the sign before it puts it exactly in columns 2 to
    // 8; the tail would spoil the value if a reader went past column 8.
    std::string line = "=" + c.field + " tail";
    int16_t v = 0;
    EXPECT_EQ(field16(line, 2, 8, c.reader, &v), c.fits16) << c.field;
    if (c.fits16) {
      EXPECT_EQ(v, c.value16) << c.field;
    }
    EXPECT_EQ(field32(line, 2, 8, c.reader), c.value32) << c.field;
  }
  // A value beyond 32 bits, which only a damaged line has, counts as 0.
  EXPECT_EQ(field32("=99999999999", 2, 12, FieldReader::number), 0);
  struct Minutes {
    std::string line;
    double expected;
  };
  // Dropping everything but digits and points joins 1.2x3 into 1.23 and loses the minus of -0.5. A
  // line that ends before the field gives 0.
  const Minutes minutes[] = {
      {" TIME online  :        3.1", 3.1},      {" TIME online  :         12", 12},
      {" TIME online  :   1234.567", 1234.567}, {" TIME online  :    1.2x3", 1.23},  // only digits and points are kept
      {" TIME online  :   -0.5", 0.5},          {" TIME", 0},
  };
  for (const auto& m : minutes) EXPECT_EQ(minutesField(m.line), m.expected) << m.line;
}

}  // namespace
}  // namespace quillmere

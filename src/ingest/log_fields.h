// The fields of a NETDAT log line: fixed columns, most of them padded digits (digits between
// blanks) as the network software writes them, which are read at once; any other field takes the
// general number readers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/number_reading.h"

namespace quillmere {

/// The field without the blanks on either side.
inline std::string_view withoutBlanks(std::string_view field) {
  size_t i = 0;
  size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  while (n > i && field[n - 1] == ' ') --n;
  return field.substr(i, n - i);
}

/// 0x80 in each byte of v that is zero, exactly (no borrow runs from byte to byte).
inline uint64_t zeroBytes(uint64_t v) {
  constexpr uint64_t kSevens = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((v & kSevens) + kSevens) | v | kSevens);
}

/// The value of eight digit bytes as they stand in memory (first byte lowest, the most significant
/// digit); a zero byte or a blank reads as the digit 0.
inline uint64_t eightDigitsValue(uint64_t w) {
  w &= 0x0F0F0F0F0F0F0F0FULL;
  w = (w * 2561) >> 8;
  w = ((w & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

/// Columns from..to (counted from 1) of a line; a field reaching beyond the line holds what is there.
inline std::string_view columns(std::string_view line, size_t from, size_t to) {
  if (from > line.size()) return {};
  return line.substr(from - 1, to - from + 1);
}

/// The keyword test of a follow-up line: the columns from `from` on, letters a-z taken as A-Z,
/// equal the word.
bool keywordAt(std::string_view line, size_t from, std::string_view word);
/// keywordAt for a word of one to four capital letters, four bytes at once where the line has them.
// A byte equals a capital letter, or the small letter, exactly when with bit 5 cleared it equals
// the capital.
inline bool capitalsAt(std::string_view line, size_t from, std::string_view word) {
  if (line.size() < from + 3) return keywordAt(line, from, word);
  uint8_t maskBytes[4] = {0, 0, 0, 0};
  uint8_t wordBytes[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < word.size() && i < 4; ++i) {
    maskBytes[i] = 0xDF;
    wordBytes[i] = static_cast<uint8_t>(word[i]);
  }
  uint32_t have = 0;
  uint32_t mask = 0;
  uint32_t want = 0;
  std::memcpy(&have, line.data() + from - 1, 4);
  std::memcpy(&mask, maskBytes, 4);
  std::memcpy(&want, wordBytes, 4);
  return (have & mask) == want;
}

/// True when the field is padded digits (or blanks only), with the digits' value in *value,
/// which is then exactly what textToNumber and digitsNumber give. False for every other field, and
/// for more than nine digits.
inline bool paddedDigits(std::string_view field, uint32_t* value) {
  std::string_view digits = withoutBlanks(field);
  if (digits.size() > 9) return false;
  uint32_t v = 0;
  for (char c : digits) {
    uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}
/// paddedDigits for a field that may also hold one point among its digits, a padded decimal
/// ("   12.5 "): *value is the double nearest the decimal, as textToNumber and digitsNumber give it.
bool paddedDecimal(std::string_view field, double* value);
/// paddedDigits, or paddedDecimal when allowPoint, on eight bytes at once, without a branch for
/// each: the field is the last `width` bytes (at most 8) of the eight that end at fieldEnd. Gives
/// the digits and how many of them follow the point. False where paddedDigits (paddedDecimal) would
/// be false, and on a machine of the other byte order.
// The eight bytes are taken as they stand in memory, first byte lowest. Measured on the bench's
// hub day (3.2 million lines): read byte by byte instead, the fields cost a run 31 million more
// instructions (1,052 million with this) and a few ms more CPU time (of about 120). Guarded by
// PaddedFields.AgreeWithTheGeneralReaders.
inline bool paddedEightBytes(const char* fieldEnd, size_t width, bool allowPoint, uint64_t* digits, int* afterPoint) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  uint64_t w = 0;
  std::memcpy(&w, fieldEnd - 8, 8);
  if (width < 8) {
    uint64_t outside = (uint64_t{1} << (8 * (8 - width))) - 1;
    w = (w & ~outside) | (kBlanks & outside);
  }
  uint64_t blank = zeroBytes(w ^ kBlanks);
  uint64_t notDigit = ((w & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL) |
                      (((w & 0x0F0F0F0F0F0F0F0FULL) + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL);
  uint64_t digit = zeroBytes(notDigit);
  // Most fields stand right-aligned: blanks, then digits to the end. The blanks read as zeros.
  uint64_t leading = (blank >> 7) * 0xFF;
  if ((blank | digit) == kHighs && (leading & (leading + 1)) == 0) {
    *digits = eightDigitsValue(w);
    *afterPoint = 0;
    return true;
  }
  uint64_t point = allowPoint ? zeroBytes(w ^ 0x2E2E2E2E2E2E2E2EULL) : 0;
  if ((blank | point | digit) != kHighs || (point & (point - 1)) != 0) return false;
  // The digits and the point stand together between the blanks.
  // (A field of blanks only took the way above, so the run is not empty.)
  uint64_t run = ((digit | point) >> 7) * 0xFF;
  if (((run + (run & (~run + 1))) & run) != 0) return false;
  int last = (63 - std::countl_zero(run)) >> 3;
  int places = 0;
  if (point != 0) {
    // The bytes below the point move up into its place.
    int at = std::countr_zero(point) >> 3;
    places = last - at;
    uint64_t below = (uint64_t{1} << (8 * at)) - 1;
    w = (w & ~(below | (uint64_t{0xFF} << (8 * at)))) | ((w & below) << 8);
  }
  // The last digit to the top byte; the blanks in front read as zeros.
  *digits = eightDigitsValue(w << (8 * (7 - last)));
  *afterPoint = places;
  return true;
}

/// Which general reader a field takes when it is not padded digits: the number reader (a sign, a
/// point, an exponent...) or the one that keeps only digits and points.
enum class FieldReader { number, digits };

/// The general reader's value of a field that is not padded digits.
double generalValue(std::string_view field, FieldReader reader);
/// A value of one connection that does not fit 32 bits (only a damaged line gives one) counts as 0.
int32_t connectionValue(double x);

/// Columns from..to when they are padded digits, as the network software writes them, read at
/// once, eight bytes at a time where the line has them.
inline bool paddedDigitColumns(std::string_view line, size_t from, size_t to, uint32_t* value) {
  uint64_t digits = 0;
  int afterPoint = 0;
  if (to >= 8 && to <= line.size() && to - from < 8) {
    if (!paddedEightBytes(line.data() + to, to - from + 1, false, &digits, &afterPoint)) return false;
    *value = static_cast<uint32_t>(digits);
    return true;
  }
  return paddedDigits(columns(line, from, to), value);
}

// The three readers the parser calls for a line's fields are inlined into it whatever the
// compiler's own measure says: measured on the bench's hub day, calls to them cost a run 109
// million more instructions (1,052 million inlined) and about 5 ms more CPU time (of about 120).

/// Columns from..to as a 16-bit value; false when it does not fit.
[[gnu::always_inline]] inline bool field16(std::string_view line, size_t from, size_t to, FieldReader reader,
                                           int16_t* out) {
  uint32_t v = 0;
  if (!paddedDigitColumns(line, from, to, &v)) return toInt16(generalValue(columns(line, from, to), reader), out);
  if (v > 32767) return false;
  *out = static_cast<int16_t>(v);
  return true;
}
/// Columns from..to as a 32-bit value; one that does not fit (only a damaged line has one) is 0.
[[gnu::always_inline]] inline int32_t field32(std::string_view line, size_t from, size_t to, FieldReader reader) {
  uint32_t v = 0;
  if (paddedDigitColumns(line, from, to, &v)) return static_cast<int32_t>(v);
  return connectionValue(generalValue(columns(line, from, to), reader));
}
/// The minutes of a TIME line, columns 17 to 26, read by the digits-and-points reader.
// The last eight columns at once when the first two are blank.
[[gnu::always_inline]] inline double minutesField(std::string_view line) {
  uint64_t digits = 0;
  int afterPoint = 0;
  if (line.size() >= 26 && line[16] == ' ' && line[17] == ' ' &&
      paddedEightBytes(line.data() + 26, 8, true, &digits, &afterPoint)) {
    return exactQuotient(digits, afterPoint);
  }
  std::string_view field = columns(line, 17, 26);
  double v = 0;
  return paddedDecimal(field, &v) ? v : digitsNumber(field);
}

}  // namespace quillmere

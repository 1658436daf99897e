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

// The fields of a connection block read in place, eight bytes at a time: the eight bytes of a line
// that end at a field's last column, taken as they stand in memory (first byte lowest), with 0x80
// in each byte of the field in a mask of the same shape. Each reader gives what the line parser's
// reader gives for the same columns, or false for a field it leaves to the line parser.

/// The eight bytes of a line that end at column `to` (8 or more), those beyond the line's length
/// read as blanks: a field reaching beyond its line holds what is there, which, for the readers
/// below, reads as the field with blanks for the missing bytes. The bytes must be there to read.
inline uint64_t columnsWord(const char* line, size_t length, size_t to) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  uint64_t w = 0;
  std::memcpy(&w, line + to - 8, 8);
  if (length >= to) return w;
  if (length + 8 <= to) return kBlanks;
  uint64_t kept = (uint64_t{1} << (8 * (length + 8 - to))) - 1;
  return (w & kept) | (kBlanks & ~kept);
}

/// 0x80 in each byte of w that is a digit; no carry runs from byte to byte.
inline uint64_t digitBytes(uint64_t w) {
  uint64_t low = w & 0x7F7F7F7F7F7F7F7FULL;
  return (low + 0x5050505050505050ULL) & ~((low + 0x4646464646464646ULL) | w) & 0x8080808080808080ULL;
}
/// 0x80 in each byte of w from '.' to '9': a digit, a point or a slash.
inline uint64_t digitOrPointBytes(uint64_t w) {
  uint64_t low = w & 0x7F7F7F7F7F7F7F7FULL;
  return (low + 0x5252525252525252ULL) & ~((low + 0x4646464646464646ULL) | w) & 0x8080808080808080ULL;
}
/// 0x80 in each byte of w that is a blank.
inline uint64_t blankBytes(uint64_t w) { return zeroBytes(w ^ 0x2020202020202020ULL); }

/// 0xFF in each byte that has 0x80 in marks.
inline uint64_t wholeBytes(uint64_t marks) { return (marks << 1) - (marks >> 7); }
/// True when the bytes of run (0xFF each) stand together, or there are none.
inline bool together(uint64_t run) { return ((run + (run & (~run + 1))) & run) == 0; }
/// The value of the digits of w in the bytes of run (0xFF each), which stand together.
inline uint32_t runValue(uint64_t w, uint64_t run) {
  // The last digit moved to the top byte; the bytes in front read as the digit 0.
  return static_cast<uint32_t>(eightDigitsValue((w & run) << (std::countl_zero(run | 1) & 56)));
}

/// The digits reader's field of the bytes in `field`: its digits standing together, with any bytes
/// but points around them (the reader drops them), give their value, as digitsNumber gives it.
/// False for a point in the field (and for a slash), or digits apart.
inline bool digitRunValue(uint64_t w, uint64_t field, uint32_t* value) {
  uint64_t digits = digitBytes(w) & field;
  uint64_t run = wholeBytes(digits);
  if ((digitOrPointBytes(w) & field) != digits || !together(run)) return false;
  *value = runValue(w, run);
  return true;
}
/// The number reader's field of the bytes in `field` when it is padded digits (blanks, digits,
/// blanks), as paddedDigits takes it; blanks gives the blank bytes of w.
inline bool paddedRunValue(uint64_t w, uint64_t blanks, uint64_t field, uint32_t* value) {
  uint64_t digits = digitBytes(w) & field;
  uint64_t run = wholeBytes(digits);
  if (((digits | blanks) & field) != field || !together(run)) return false;
  *value = runValue(w, run);
  return true;
}
/// The digits reader's field of all eight bytes when its digits and at most one point stand
/// together, any bytes but digits and points around them: the digits, and how many of them
/// follow the point, as exactQuotient reads them to digitsNumber's value.
inline bool decimalRunValue(uint64_t w, uint64_t* digits, int* afterPoint) {
  uint64_t kept = digitOrPointBytes(w);
  uint64_t notDigit = kept & ~digitBytes(w);
  uint64_t run = wholeBytes(kept);
  if ((notDigit & (notDigit - 1)) != 0 || !together(run)) return false;
  if (notDigit == 0) {
    *digits = runValue(w, run);
    *afterPoint = 0;
    return true;
  }
  int at = std::countr_zero(notDigit) >> 3;
  if (static_cast<uint8_t>(w >> (8 * at)) != '.') return false;  // a slash
  // The bytes in front of the point move up into its place.
  uint64_t front = (uint64_t{1} << (8 * at)) - 1;
  uint64_t inRun = w & run;
  uint64_t moved = (inRun & ~front & ~(uint64_t{0xFF} << (8 * at))) | ((inRun & front) << 8);
  int last = (63 - std::countl_zero(run)) >> 3;
  *digits = eightDigitsValue(moved << (8 * (7 - last)));
  *afterPoint = last - at;
  return true;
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
/// Which general reader a field takes when it is not padded digits: the number reader (a sign, a
/// point, an exponent...) or the one that keeps only digits and points.
enum class FieldReader { number, digits };

/// The general reader's value of a field that is not padded digits.
double generalValue(std::string_view field, FieldReader reader);
/// A value of one connection that does not fit 32 bits (only a damaged line gives one) counts as 0.
int32_t connectionValue(double x);

/// Columns from..to when they are padded digits, as the network software writes them, read at
/// once.
inline bool paddedDigitColumns(std::string_view line, size_t from, size_t to, uint32_t* value) {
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
[[gnu::always_inline]] inline double minutesField(std::string_view line) {
  std::string_view field = columns(line, 17, 26);
  double v = 0;
  return paddedDecimal(field, &v) ? v : digitsNumber(field);
}

}  // namespace quillmere

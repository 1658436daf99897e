// Number conventions: how the program reads numbers from text and writes every figure of a bulletin.
// A real is first turned into its text of at most seven significant digits; rounding to one decimal
// is then done by cutting and adjusting that text, so every figure matches what callers have always seen.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quillmere {

/// Reads a number the way the BBS's own tools did: blanks, tabs, CR and LF are ignored anywhere,
/// an optional sign, digits with at most one point, an optional exponent (E or D); reading stops at
/// the first character that cannot continue. "&H" gives hexadecimal, "&O" or "&" + digit octal.
/// Text without a number gives 0. Never fails.
double textToNumber(std::string_view text);

/// The field without the blanks on either side.
inline std::string_view withoutBlanks(std::string_view field) {
  size_t i = 0;
  size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  while (n > i && field[n - 1] == ' ') --n;
  return field.substr(i, n - i);
}

/// digits / 10^afterPoint (afterPoint 0 to 9): one division of two exact doubles, rounded once,
/// which is the double nearest the decimal.
inline double decimalValue(uint64_t digits, int afterPoint) {
  constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  return static_cast<double>(digits) / kTens[afterPoint];
}

/// The fast way through the fixed columns of a log line, which hold digits between blanks: true
/// when the field is just that (or blanks only), with the digits' value in *value, which is then
/// exactly what textToNumber and digitsNumber give. False for every other field, and for more
/// than nine digits.
inline bool plainWhole(std::string_view field, uint32_t* value) {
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

/// plainWhole for a field that may also hold one point among its digits ("   12.5 "): *value is
/// the double nearest the decimal, as textToNumber and digitsNumber give it.
inline bool plainDecimal(std::string_view field, double* value) {
  std::string_view text = withoutBlanks(field);
  if (text.size() > 10) return false;
  uint64_t digits = 0;
  size_t point = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    uint64_t digit = static_cast<uint64_t>(static_cast<unsigned char>(text[i])) - '0';
    if (digit <= 9) {
      digits = digits * 10 + digit;
    } else if (text[i] == '.' && point == text.size()) {
      point = i;
    } else {
      return false;
    }
  }
  *value = decimalValue(digits, point == text.size() ? 0 : static_cast<int>(text.size() - point - 1));
  return true;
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

/// plainDecimal on eight bytes at once, without a branch for each: the field is the last `width`
/// bytes (at most 8) of the eight that end where the field ends, as they stand in memory (first
/// byte lowest). Gives the digits and how many of them follow the point; a point only when
/// allowPoint. False where plainDecimal would be false, and on a machine of the other byte order.
inline bool plainWord(const char* fieldEnd, size_t width, bool allowPoint, uint64_t* digits, int* afterPoint) {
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

/// The nearest 16-bit integer, halves to the even one. False (and *out untouched) when x is NaN or
/// its rounded value lies outside -32768..32767.
bool toInt16(double x, int16_t* out);
/// The nearest 32-bit integer, halves to the even one. False when NaN or out of range.
bool toInt32(double x, int32_t* out);
/// The greatest integer not above x, as a real.
double floorOf(double x);

/// Counters wrap around instead of stopping the run.
inline int16_t wrapAdd16(int16_t a, int32_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}
inline int32_t wrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
/// floor(x) held as a 32-bit integer; a value outside the range wraps (NaN gives 0).
int32_t floorToInt32(double x);

/// "-" or a blank, then the digits: 0 gives " 0".
std::string numberText(int32_t v);
/// The seven-significant-digit text of a single real with its sign place (" .5", "-1.5E-07").
/// A value that is not finite gives the text of 0.
std::string numberText(float v);
/// numberText without its leading blank; negative values keep their "-".
std::string decimalText(int32_t v);
std::string decimalText(float v);

/// Keeps every character of ".0123456789", in order.
std::string digitsOnly(std::string_view text);
/// textToNumber(digitsOnly(text)), without making the text.
double digitsNumber(std::string_view text);
/// The text up to and including its first ".", then only the digits of the rest.
std::string decimalDigitsOnly(std::string_view text);
/// Rounds a decimal text to one decimal, half up on the second decimal; a text in exponent form,
/// or with fewer than two decimals, comes back unchanged.
std::string roundTextToTenths(std::string_view text);
/// x held to one decimal through its seven-digit text.
float roundTenths(float x);

/// Kilobytes as megabytes with one decimal, right-aligned in 7 columns (wider figures are whole).
std::string formatMegabytes(int32_t kb);
/// Minutes as hours with one decimal, right-aligned in 7 columns (wider figures are whole).
std::string formatHours(float minutes);
/// decimalText right-aligned in 5 columns (wider figures are whole).
std::string padInt5(int16_t n);
std::string padLong5(int32_t n);
/// "Jan" to "Dec" for 1 to 12, empty otherwise.
std::string_view monthName(int32_t m);

/// The file-name year of a statistics file: the last two digits, always two characters (2005 -> "05").
std::string twoDigitYear(int32_t year);

}  // namespace quillmere

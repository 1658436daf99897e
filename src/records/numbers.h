// Number conventions: how the program reads numbers from text and writes every figure of a bulletin.
// A real is first turned into its text of at most seven significant digits; rounding to one decimal
// is then done by cutting and adjusting that text, so every figure matches what callers have always seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// Reads a number the way the BBS's own tools did: blanks, tabs, CR and LF are ignored anywhere,
/// an optional sign, digits with at most one point, an optional exponent (E or D); reading stops at
/// the first character that cannot continue. "&H" gives hexadecimal, "&O" or "&" + digit octal.
/// Text without a number gives 0. Never fails.
double textToNumber(std::string_view text);

/// 10 to the power n, for n from 0 to 19.
extern const uint64_t kPowersOfTen[20];
/// digits / 10^afterPoint (afterPoint 0 to 19) for digits below 2^53: one division of two exact
/// doubles, rounded once, which is the double nearest the decimal, as strtod gives it.
inline double exactQuotient(uint64_t digits, int afterPoint) {
  double value = static_cast<double>(digits);
  // Powers of ten up to 10^19 are exact doubles.
  return afterPoint > 0 ? value / static_cast<double>(kPowersOfTen[afterPoint]) : value;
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
/// The four-digit year of a date's two-character year, as a log line or a record's lastDate holds
/// it: two digits give the year ending in them that lies nearest to the system year (a tie to the
/// earlier); anything else is read as "19" followed by the two characters. False when the result
/// does not fit 16 bits.
bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year);

}  // namespace quillmere

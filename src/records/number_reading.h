// Reading numbers: text to a real the way the BBS's own tools read it, and reals to the integers
// the records hold (rounded, floored or wrapped around).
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
/// Keeps every character of ".0123456789", in order.
std::string digitsOnly(std::string_view text);
/// textToNumber(digitsOnly(text)): the reading of a field whose other characters only drop out.
double digitsNumber(std::string_view text);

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
/// floor(x) held as a 32-bit integer; a value outside the range wraps (NaN gives 0).
int32_t floorToInt32(double x);

/// A stored record's count stays at 32767 (or -32768) instead of wrapping round to a count that
/// would be read as a few connections, or as none.
inline int16_t saturatingAdd16(int16_t a, int32_t b) {
  int64_t sum = int64_t{a} + b;
  return static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
}
/// The mean total / count as a stored rate: the nearest integer, halves to the even one, so that
/// many small folds neither creep down nor hold the rate still; held within the 32-bit range.
int32_t roundedMean(double total, double count);

/// The sums of the records' other counters wrap around instead of stopping the run.
inline int16_t wrapAdd16(int16_t a, int32_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}
inline int32_t wrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace quillmere

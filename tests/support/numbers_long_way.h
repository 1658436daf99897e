// The numbers as they were first written, the long way: the exact decimal expansion digit by digit,
// rounding on the digit strings, strtod for every reading. The number modules take short ways for
// the common values (digit runs, values near a number of tenths, single reals within 1E-15 to
// 1E17); their tests check that each gives exactly what the long way gives, bit for bit, over
// sweeps of the single reals built here and over sums built the way the log parser builds them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::longway {

// Turns single reals into text and text into doubles by working on decimal digits, and builds
// sweeps of reals to feed such conversions. Printing runs from exactDecimal through two roundings
// in roundHalfUp to numberText; the tenths, megabyte and hour formatters then work on the printed
// text rather than on the value. Reading goes through textToNumber, which the tenths rounding also
// uses to get its digits back. Nothing keeps state between calls.
inline bool isIgnoredSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits of the base from position i up to the first character that is not one; no digits
// give 0. Summing in a double keeps long runs from overflowing an integer: "1F" in base 16 gives 1
// * 16 + 15 = 31.
inline double radixValue(std::string_view text, size_t i, int base) {
  double value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    // An 8 or 9 passes the decimal test above even in base 8, so this ends the number there:
    // "&O18" reads as 1.
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

// Collects a cleaned copy of the leading number for strtod and ignores whatever follows it. Text
// without a digit gives 0, and a leading & switches to hexadecimal or octal.
inline double textToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isIgnoredSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '&') {
    if (i + 1 < text.size() && (text[i + 1] == 'H' || text[i + 1] == 'h')) return radixValue(text, i + 2, 16);
    if (i + 1 < text.size() && (text[i + 1] == 'O' || text[i + 1] == 'o')) return radixValue(text, i + 2, 8);
    if (i + 1 < text.size() && isDigit(text[i + 1])) return radixValue(text, i + 1, 8);
    return 0;
  }
  std::string number;
  // Spaces may stand after the sign and between digits, so "- 1 2.5" is collected as "-12.5".
  auto skip = [&] {
    while (i < text.size() && isIgnoredSpace(text[i])) ++i;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.push_back(text[i]);
    ++i;
  }
  bool sawDigit = false;
  bool sawPoint = false;
  for (skip(); i < text.size(); ++i, skip()) {
    char c = text[i];
    if (isDigit(c)) {
      number.push_back(c);
      sawDigit = true;
    } else if (c == '.' && !sawPoint) {
      number.push_back(c);
      sawPoint = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    // D is accepted as an exponent letter too but strtod does not know it, hence the fixed "e".
    // The exponent is kept apart until a digit turns up, so "5E+" reads as 5.
    std::string exponent = "e";
    while (j < text.size() && isIgnoredSpace(text[j])) ++j;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent.push_back(text[j]);
      ++j;
    }
    bool expDigit = false;
    for (; j < text.size(); ++j) {
      if (isIgnoredSpace(text[j])) continue;
      if (!isDigit(text[j])) break;
      // Leading zeros are dropped, and digits beyond twelve characters are read past without being
      // stored, which bounds the string.
      if (exponent.size() < 12 && !(text[j] == '0' && !expDigit)) exponent.push_back(text[j]);
      expDigit = true;
    }
    if (expDigit) {
      // An exponent of zeros alone has stored no digit: "E+00" is "e+" here and needs one to be
      // complete.
      if (exponent.back() == 'e' || exponent.back() == '+' || exponent.back() == '-') exponent.push_back('0');
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

// Rounds before testing the range, halves going to even in the default rounding mode: 2.5 gives 2,
// and 32767.5 becomes 32768 and is refused. On false, out is left untouched.
inline bool toInt16(double x, int16_t* out) {
  if (std::isnan(x)) return false;
  double r = std::nearbyint(x);
  if (r < -32768.0 || r > 32767.0) return false;
  *out = static_cast<int16_t>(r);
  return true;
}

inline bool toInt32(double x, int32_t* out) {
  // NaN needs its own test, because both range comparisons are false for it and it would reach the
  // cast.
  if (std::isnan(x)) return false;
  double r = std::nearbyint(x);
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  *out = static_cast<int32_t>(r);
  return true;
}

// The value is digits, most significant first, times ten to the exponent: "125" with -3 is 0.125.
struct DecimalDigits {
  std::string digits;
  long exponent = 0;
};

// Expects a finite magnitude above zero; zero would give no digits. The result is exact and may
// end in zeros: 0.5 comes out as a 5 with 23 zeros and exponent -24.
inline DecimalDigits exactDecimal(float magnitude) {
  int binaryExponent = 0;
  float fraction = std::frexp(magnitude, &binaryExponent);
  uint32_t mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  std::vector<uint8_t> number;
  while (mantissa > 0) {
    number.push_back(static_cast<uint8_t>(mantissa % 10));
    mantissa /= 10;
  }
  long decimalExponent = 0;
  // Dividing by 2 is multiplying by 5 and dividing by 10, so a negative binary exponent becomes
  // that many factors of 5 and the same decimal exponent, all in whole numbers.
  int factor = binaryExponent >= 0 ? 2 : 5;
  int times = binaryExponent >= 0 ? binaryExponent : -binaryExponent;
  if (binaryExponent < 0) decimalExponent = binaryExponent;
  for (int t = 0; t < times; ++t) {
    int carry = 0;
    // The digits lie least significant first, so the carry moves forward; with factor 5 a step
    // reaches at most 9 * 5 + 4 = 49.
    for (auto& d : number) {
      int v = d * factor + carry;
      d = static_cast<uint8_t>(v % 10);
      carry = v / 10;
    }
    while (carry > 0) {
      number.push_back(static_cast<uint8_t>(carry % 10));
      carry /= 10;
    }
  }
  DecimalDigits result;
  result.exponent = decimalExponent;
  for (auto it = number.rbegin(); it != number.rend(); ++it) result.digits.push_back(static_cast<char>('0' + *it));
  return result;
}

// The first dropped digit alone decides the direction. The exponent grows by the number of digits
// dropped, so the scale stays right.
inline void roundHalfUp(DecimalDigits& d, size_t keep) {
  if (d.digits.size() <= keep) return;
  bool up = d.digits[keep] >= '5';
  d.exponent += static_cast<long>(d.digits.size() - keep);
  d.digits.resize(keep);
  if (!up) return;
  size_t i = keep;
  while (i > 0) {
    --i;
    if (d.digits[i] == '9') {
      d.digits[i] = '0';
    } else {
      ++d.digits[i];
      return;
    }
  }
  // Reached when every kept digit was 9: "9996" kept to 3 turns to "000" with exponent 1, then to
  // "1" with exponent 4, which is 10000.
  d.exponent += static_cast<long>(d.digits.size());
  d.digits = std::string(1, '1');
}

// Gives a space or minus, then up to seven significant digits. Zero, infinities and NaN all give "
// 0".
inline std::string numberText(float v) {
  if (!std::isfinite(v) || v == 0.0f) return " 0";
  std::string text = v < 0 ? "-" : " ";
  DecimalDigits d = exactDecimal(std::fabs(v));
  // Two roundings can differ from one: the first may carry a run of nines into the eighth digit,
  // which then rounds the seventh up.
  roundHalfUp(d, 16);
  roundHalfUp(d, 7);
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  long n = static_cast<long>(d.digits.size());
  long e = d.exponent;
  // n + e is the number of digits before the point. 0.05 has "5" and -2, so it prints as .05
  // without a leading zero; 0.01234567 needs exponent -8 and prints as 1.234567E-02; ten million
  // has n + e = 8 and prints as 1E+07.
  if (std::labs(e) <= 7 && n + e <= 7) {
    if (n + e <= 0) {
      text += '.';
      text.append(static_cast<size_t>(-(n + e)), '0');
      text += d.digits;
    } else if (e < 0) {
      text += d.digits.substr(0, static_cast<size_t>(n + e)) + "." + d.digits.substr(static_cast<size_t>(n + e));
    } else {
      text += d.digits + std::string(static_cast<size_t>(e), '0');
    }
    return text;
  }
  text += d.digits.substr(0, 1);
  if (n > 1) {
    text += '.';
    text += d.digits.substr(1);
  }
  long shown = e + n - 1;
  std::string magnitude = std::to_string(std::labs(shown));
  if (magnitude.size() < 2) magnitude.insert(magnitude.begin(), '0');
  text += std::string("E") + (shown < 0 ? "-" : "+") + magnitude;
  return text;
}

inline std::string decimalText(float v) {
  std::string text = numberText(v);
  return text[0] == ' ' ? text.substr(1) : text;
}

// Looks at the second decimal only: "12.349" is cut to "12.3". Text in exponent form or with fewer
// than two decimals comes back unchanged.
inline std::string roundedTenthsText(std::string_view text) {
  if (text.find_first_of("Ee") != std::string_view::npos) return std::string(text);
  size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 < 2) return std::string(text);
  double firstDecimal = textToNumber(text.substr(point + 1, 1));
  double secondDecimal = textToNumber(text.substr(point + 2, 1));
  if (secondDecimal <= 4) return std::string(text.substr(0, point + 2));
  // A first decimal of 9 carries into the whole part and the point disappears: "3.96" gives "4".
  // The formatters below put ".0" back.
  if (firstDecimal + 1 == 10) {
    if (point == 0) return "1";
    double whole = textToNumber(text.substr(0, point)) + 1;
    return std::to_string(static_cast<long long>(std::nearbyint(whole)));
  }
  double cut = textToNumber(text.substr(0, point + 2));
  // The tenth added is the single real 0.1 widened to double; narrowing the sum and printing seven
  // digits hides its excess, so "2.36" gives "2.4".
  return decimalText(static_cast<float>(cut + static_cast<double>(0.1f)));
}

inline float roundedTenthsReal(float x) { return static_cast<float>(textToNumber(roundedTenthsText(decimalText(x)))); }

inline std::string digitsOnly(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (isDigit(c) || c == '.') kept.push_back(c);
  }
  return kept;
}

// The part before the first point stays as it is, sign included; after it, further points and
// letters go.
inline std::string decimalDigitsOnly(std::string_view text) {
  size_t point = text.find('.');
  if (point == std::string_view::npos) return std::string(text);
  std::string kept(text.substr(0, point + 1));
  for (char c : text.substr(point + 1)) {
    if (isDigit(c)) kept.push_back(c);
  }
  return kept;
}

inline std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// 12340 KB gives "12.3" and 3960 KB gives "4.0", padded to seven characters; longer text is not
// cut.
inline std::string formatMegabytes(int32_t kb) {
  float megabytes = static_cast<float>(static_cast<double>(kb) / 1000.0);
  std::string text = roundedTenthsText(decimalText(megabytes));
  if (text.find('.') == std::string::npos) text += ".0";
  return padLeft(text, 7);
}

// Works in hundredths of an hour and moves the point two places in the text: 95 minutes print as
// 158.3333, become 1.583333 and end as 1.6.
inline std::string formatHours(float minutes) {
  float hundredths = static_cast<float>(static_cast<double>(minutes) * 100.0 / 60.0);
  std::string ht = decimalText(hundredths);
  std::string shifted;
  size_t point = ht.find('.');
  if (point != std::string::npos) {
    std::string before = ht.substr(0, point);
    std::string sign;
    if (!before.empty() && before[0] == '-') {
      sign = "-";
      before.erase(0, 1);
    }
    // Two digits are needed to move the point across: 2 minutes give 3.333333, so "3" becomes "03"
    // and the result .03333333.
    if (before.size() < 2) before.insert(0, 2 - before.size(), '0');
    std::string moved =
        sign + before.substr(0, before.size() - 2) + "." + before.substr(before.size() - 2) + ht.substr(point + 1);
    shifted = decimalDigitsOnly(moved);
  } else {
    shifted = decimalText(static_cast<float>(static_cast<double>(hundredths) / 100.0));
  }
  std::string text = roundedTenthsText(shifted);
  if (text.find('.') == std::string::npos) text += ".0";
  return padLeft(text, 7);
}

// Comparing bits tells 0 from -0 and lets equal NaNs match, which == does not.
inline uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

inline uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

/// Every 65521st bit pattern, both signs, denormals, infinities and NaNs included.
inline std::vector<float> realsAcrossTheWholeRange() {
  std::vector<float> reals;
  // The counter has 64 bits because a 32-bit one would wrap and never reach the end.
  for (uint64_t bits = 0; bits < (1ULL << 32); bits += 65521)
    reals.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  return reals;
}

/// The neighbours of 10^k and of k + 0.05 steps, where the digits carry or a short way stops.
inline std::vector<float> realsNearPowersOfTenAndTenths() {
  std::vector<float> reals;
  for (int k = -20; k <= 20; ++k) {
    uint32_t b = bitsOf(static_cast<float>(std::pow(10.0, k)));
    for (uint32_t d = 0; d < 400; ++d) {
      reals.push_back(std::bit_cast<float>(b + d));
      reals.push_back(std::bit_cast<float>(b - d));
    }
  }
  for (int t = 0; t < 2000000; t += 31) {
    // Adjacent bit patterns are adjacent reals. At t = 0 the subtraction wraps to 0xFFFFFFFF, so
    // NaNs are in this list too.
    uint32_t b = bitsOf(static_cast<float>(t / 20.0));
    for (uint32_t d = 0; d < 3; ++d) {
      reals.push_back(std::bit_cast<float>(b + d));
      reals.push_back(std::bit_cast<float>(b - d));
    }
  }
  return reals;
}

/// Where a day's total of minutes over all nodes lies, and a year's: the seven digits are the
/// whole number, then its leading digits in exponent form; with the halves of the seventh digit and
/// their neighbours.
inline std::vector<float> realsFromAMillionToTenBillion() {
  std::vector<float> reals;
  for (uint32_t b = std::bit_cast<uint32_t>(1e6f) - 8; b <= std::bit_cast<uint32_t>(1e10f) + 8; b += 97) {
    reals.push_back(std::bit_cast<float>(b));
  }
  for (double unit : {10.0, 100.0, 1000.0}) {
    // Each v lies half a unit past a seven-digit number, such as 10000005 for unit 10; where a
    // single cannot hold it exactly, the neighbours cover both sides.
    for (double v = unit * 1e6 + unit / 2; v < unit * 1e7; v += unit * 7919) {
      uint32_t b = std::bit_cast<uint32_t>(static_cast<float>(v));
      for (uint32_t d = 0; d < 3; ++d) {
        reals.push_back(std::bit_cast<float>(b + d));
        reals.push_back(std::bit_cast<float>(b - d));
      }
    }
  }
  return reals;
}

}  // namespace quillmere::longway

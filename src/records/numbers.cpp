/*
 * Turns text into numbers, narrows reals to fixed-width integers and writes figures as text.
 * Reading gathers the accepted characters and leaves the conversion to strtod, while hexadecimal
 * and octal are summed by hand. Writing a real starts from its exact decimal digits, which are
 * rounded in two steps and then laid out in fixed or exponent form. Rounding to tenths works on
 * that text and not on the binary value, and the megabyte and hour figures are built on it before
 * being padded. The functions keep no state between calls.
 */
#include "records/numbers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace quillmere {

namespace {

bool isIgnoredSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Value of a run of digits in the given base, starting at text[i]; blanks are not skipped here.
double radixValue(std::string_view text, size_t i, int base) {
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
    // In octal an 8 or 9 ends the run just as a letter does: "&18" gives 1.
    if (digit >= base) break;
    // Summing in a double keeps the result positive and free of integer wrap: "&HFFFF" gives
    // 65535, not -1.
    value = value * base + digit;
  }
  return value;
}

// Decimal digits of a non-negative value as a digit string times a power of ten.
struct DecimalDigits {
  std::string digits;  // most significant first, no leading zeros
  long exponent = 0;   // power of ten of the last digit
};

// The exact decimal expansion of a finite, non-zero single real's magnitude.
DecimalDigits exactDecimal(float magnitude) {
  int binaryExponent = 0;
  float fraction = std::frexp(magnitude, &binaryExponent);
  // The fraction lies in [0.5, 1) and holds at most 24 significant bits, so scaling by 2^24 gives
  // a whole number and the cast loses nothing.
  uint32_t mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  // Little-endian decimal digits of the mantissa, then multiplied by 2 or 5 as often as needed.
  std::vector<uint8_t> number;
  while (mantissa > 0) {
    number.push_back(static_cast<uint8_t>(mantissa % 10));
    mantissa /= 10;
  }
  long decimalExponent = 0;
  // A negative power of two becomes a power of ten, since m / 2^k = m * 5^k / 10^k. For 0.5 the
  // mantissa is 8388608 and k is 24: the digits become those of 5 * 10^23, with decimal exponent
  // -24.
  int factor = binaryExponent >= 0 ? 2 : 5;
  int times = binaryExponent >= 0 ? binaryExponent : -binaryExponent;
  if (binaryExponent < 0) decimalExponent = binaryExponent;
  for (int t = 0; t < times; ++t) {
    int carry = 0;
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
  for (auto it = number.rbegin(); it != number.rend(); ++it) {
    result.digits.push_back(static_cast<char>('0' + *it));
  }
  return result;
}

// Keeps the first `keep` significant digits, adding 1 to the last kept one when the next is 5 or more.
void roundHalfUp(DecimalDigits& d, size_t keep) {
  if (d.digits.size() <= keep) return;
  bool up = d.digits[keep] >= '5';
  // Each dropped digit raises the power of ten of the last kept one, so the value keeps its scale.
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
  // Carry out of the first digit: the single digit 1, one power of ten higher.
  d.exponent += static_cast<long>(d.digits.size());
  // The exponent above needs the old digit count, so the string is replaced last. 99999996 kept to
  // 7 digits has exponent 1 after the cut, then 8 after the carry: 1 * 10^8.
  d.digits = "1";
}

std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

double textToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isIgnoredSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '&') {
    if (i + 1 < text.size() && (text[i + 1] == 'H' || text[i + 1] == 'h')) return radixValue(text, i + 2, 16);
    if (i + 1 < text.size() && (text[i + 1] == 'O' || text[i + 1] == 'o')) return radixValue(text, i + 2, 8);
    if (i + 1 < text.size() && isDigit(text[i + 1])) return radixValue(text, i + 1, 8);
    return 0;
  }
  // Gather the number without its ignored blanks, then let strtod convert it exactly.
  std::string number;
  // Run before each character of the mantissa, so "1 2 . 5" reads as 12.5.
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
  // A lone sign or point holds no number and gives 0, without reaching the exponent.
  if (!sawDigit) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // The exponent is read ahead with its own index and joined on only if it has a digit, so "12E"
    // and "12E+" still give 12.
    size_t j = i + 1;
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
      // Leading zeros add nothing and a very long exponent only saturates.
      if (exponent.size() < 12 && !(text[j] == '0' && !expDigit)) exponent.push_back(text[j]);
      expDigit = true;
    }
    if (expDigit) {
      // The first zero of an exponent is not stored, so "1E0" arrives here as a bare "e" and needs
      // one digit put back.
      if (exponent.back() == 'e' || exponent.back() == '+' || exponent.back() == '-') exponent.push_back('0');
      number += exponent;
    }
  }
  // An exponent too large for a double comes back as infinity, which toInt16 and toInt32 refuse
  // and floorToInt32 turns into 0.
  return std::strtod(number.c_str(), nullptr);
}

bool toInt16(double x, int16_t* out) {
  if (std::isnan(x)) return false;
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested on the
  // rounded value, so 32767.4 passes and 32767.5 fails, and it must be tested before the cast,
  // which is undefined for a value that does not fit.
  double r = std::nearbyint(x);
  if (r < -32768.0 || r > 32767.0) return false;
  *out = static_cast<int16_t>(r);
  return true;
}

bool toInt32(double x, int32_t* out) {
  if (std::isnan(x)) return false;
  double r = std::nearbyint(x);
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  *out = static_cast<int32_t>(r);
  return true;
}

double floorOf(double x) {
  return std::floor(x);
}

int16_t wrapAdd16(int16_t a, int32_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

int32_t wrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t floorToInt32(double x) {
  double f = std::floor(x);
  if (!std::isfinite(f)) return 0;
  // fmod keeps the sign of its first operand, so a negative remainder is lifted by 2^32 before the
  // unsigned cast. -0.5 floors to -1, becomes 4294967295 and is held as -1; 4294967297 becomes 1.
  double wrapped = std::fmod(f, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

std::string numberText(int32_t v) {
  // Widened before negating, because -2147483648 has no positive counterpart in 32 bits.
  std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  return (v < 0 ? "-" : " ") + digits;
}

std::string numberText(float v) {
  if (!std::isfinite(v) || v == 0.0f) return " 0";
  std::string text = v < 0 ? "-" : " ";
  DecimalDigits d = exactDecimal(std::fabs(v));
  // The two roundings cannot be merged: digits 12345674999999996 become 1234567500000000 at 16 and
  // then 1234568 at 7, where a single rounding to 7 would give 1234567.
  roundHalfUp(d, 16);
  roundHalfUp(d, 7);
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  long n = static_cast<long>(d.digits.size());
  long e = d.exponent;
  // Fixed form needs a last digit no further than seven places from the units and at most seven
  // places before the point. 1234567 stays fixed, while 10000000 is digit 1 with exponent 7, eight
  // places, and becomes 1E+07.
  if (std::labs(e) <= 7 && n + e <= 7) {
    if (n + e <= 0) {
      text += "." + std::string(static_cast<size_t>(-(n + e)), '0') + d.digits;
    } else if (e < 0) {
      text += d.digits.substr(0, static_cast<size_t>(n + e)) + "." + d.digits.substr(static_cast<size_t>(n + e));
    } else {
      text += d.digits + std::string(static_cast<size_t>(e), '0');
    }
    return text;
  }
  text += d.digits.substr(0, 1);
  if (n > 1) text += "." + d.digits.substr(1);
  // The power of ten of the first digit, not the last: digits 15 with exponent -8 show as 1.5E-07.
  long shown = e + n - 1;
  std::string magnitude = std::to_string(std::labs(shown));
  if (magnitude.size() < 2) magnitude.insert(0, "0");
  text += std::string("E") + (shown < 0 ? "-" : "+") + magnitude;
  return text;
}

std::string decimalText(int32_t v) {
  std::string text = numberText(v);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string decimalText(float v) {
  std::string text = numberText(v);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::string digitsOnly(std::string_view text) {
  std::string kept;
  for (char c : text) {
    // Signs and exponent letters drop out while every point stays, so "-1.5E3" becomes "1.53".
    if (isDigit(c) || c == '.') kept.push_back(c);
  }
  return kept;
}

std::string decimalDigitsOnly(std::string_view text) {
  size_t point = text.find('.');
  if (point == std::string_view::npos) return std::string(text);
  std::string kept(text.substr(0, point + 1));
  for (char c : text.substr(point + 1)) {
    if (isDigit(c)) kept.push_back(c);
  }
  return kept;
}

std::string roundTextToTenths(std::string_view text) {
  if (text.find_first_of("Ee") != std::string_view::npos) return std::string(text);
  size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 < 2) return std::string(text);
  double firstDecimal = textToNumber(text.substr(point + 1, 1));
  double secondDecimal = textToNumber(text.substr(point + 2, 1));
  // Only the second decimal decides and later ones are ignored: "3.149" is cut to "3.1".
  if (secondDecimal <= 4) return std::string(text.substr(0, point + 2));
  // A first decimal of 9 carries into the whole number and leaves no decimals: "2.96" gives "3".
  // The formatters add ".0" afterwards.
  if (firstDecimal + 1 == 10) {
    if (point == 0) return "1";
    // The carry into the whole number is kept in a wide integer; it never wraps.
    double whole = textToNumber(text.substr(0, point)) + 1;
    return std::to_string(static_cast<long long>(std::nearbyint(whole)));
  }
  // The first decimal is below 9 here, so adding a tenth cannot carry past the point. "2.36" is
  // cut to 2.3, and the sum, narrowed to a single real, shows as "2.4".
  double cut = textToNumber(text.substr(0, point + 2));
  return decimalText(static_cast<float>(cut + static_cast<double>(0.1f)));
}

float roundTenths(float x) {
  return static_cast<float>(textToNumber(roundTextToTenths(decimalText(x))));
}

std::string formatMegabytes(int32_t kb) {
  // A megabyte is 1000 kilobytes here: 1234 gives 1.234 and ends as "1.2" after four blanks.
  float megabytes = static_cast<float>(static_cast<double>(kb) / 1000.0);
  std::string text = roundTextToTenths(decimalText(megabytes));
  if (text.find('.') == std::string::npos) text += ".0";
  return padLeft(text, 7);
}

std::string formatHours(float minutes) {
  // Hours are worked out in hundredths first, so that the seven digits are fixed before the point
  // is moved: 100 minutes give "166.6667".
  float hundredths = static_cast<float>(static_cast<double>(minutes) * 100.0 / 60.0);
  std::string ht = decimalText(hundredths);
  std::string shifted;
  size_t point = ht.find('.');
  if (point != std::string::npos) {
    // Move the point two places to the left: the last two digits before it follow the new point.
    std::string before = ht.substr(0, point);
    std::string sign;
    if (!before.empty() && before[0] == '-') {
      sign = "-";
      before.erase(0, 1);
    }
    // At least two digits must stand before the point, or the length minus two below would wrap
    // around. "6.666667" from 4 minutes becomes "06" and then ".06666667", which rounds to ".1".
    if (before.size() < 2) before.insert(0, 2 - before.size(), '0');
    std::string moved = sign + before.substr(0, before.size() - 2) + "." + before.substr(before.size() - 2) +
                        ht.substr(point + 1);
    shifted = decimalDigitsOnly(moved);
  } else {
    // Without a point there are no digits to shift, so the number is divided instead: 90 minutes
    // give 150 and then "1.5".
    shifted = decimalText(static_cast<float>(static_cast<double>(hundredths) / 100.0));
  }
  std::string text = roundTextToTenths(shifted);
  if (text.find('.') == std::string::npos) text += ".0";
  return padLeft(text, 7);
}

std::string padInt5(int16_t n) {
  return padLeft(decimalText(n), 5);
}

std::string padLong5(int32_t n) {
  return padLeft(decimalText(n), 5);
}

std::string_view monthName(int32_t m) {
  static constexpr std::string_view kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Tested before the index is formed. The names are static, so the returned view stays valid
  // after the call.
  if (m < 1 || m > 12) return {};
  return kNames[m - 1];
}

std::string twoDigitYear(int32_t year) {
  // The remainder of a negative year is negative or zero, so adding 100 and reducing again brings
  // it into 0..99: -5 gives 95.
  int32_t yy = ((year % 100) + 100) % 100;
  return std::string{static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
}

}  // namespace quillmere

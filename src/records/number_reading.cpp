#include "records/number_reading.h"

#include <cmath>
#include <cstdlib>

namespace quillmere {

const uint64_t kPowersOfTen[20] = {1ULL,
                                   10ULL,
                                   100ULL,
                                   1000ULL,
                                   10000ULL,
                                   100000ULL,
                                   1000000ULL,
                                   10000000ULL,
                                   100000000ULL,
                                   1000000000ULL,
                                   10000000000ULL,
                                   100000000000ULL,
                                   1000000000000ULL,
                                   10000000000000ULL,
                                   100000000000000ULL,
                                   1000000000000000ULL,
                                   10000000000000000ULL,
                                   100000000000000000ULL,
                                   1000000000000000000ULL,
                                   10000000000000000000ULL};

namespace {

bool isIgnoredSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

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
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

constexpr uint64_t kMantissaLimit = ((1ULL << 53) - 10) / 10;

// textToNumber from text[i] on, for a text in the form the logs hold (the minutes of every line of
// a WWIV 5 net.log): a sign, digits and at most one point, no exponent, few enough digits to read
// exactly. False for every other text, which takes the way through strtod.
// Measured on the bench's three days of net.log: without it a run takes 61 million more
// instructions (348 million with it) and about 6 ms more CPU time (of about 70). Guarded by
// NumberReadingAgainstTheLongWay.TextsAndFields.
bool signedDecimal(std::string_view text, size_t i, double* value) {
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t mantissa = 0;
  int afterPoint = 0;
  bool sawDigit = false;
  bool sawPoint = false;
  // Fifteen digits or fewer always read exactly.
  bool shortText = text.size() - i <= 15;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (isDigit(c)) {
      if (!shortText && (mantissa > kMantissaLimit || afterPoint >= 19)) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (sawPoint) ++afterPoint;
      sawDigit = true;
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else if (!isIgnoredSpace(c)) {
      break;
    }
  }
  if (i < text.size() && isExponentLetter(text[i])) return false;
  *value = !sawDigit ? 0 : negative ? -exactQuotient(mantissa, afterPoint) : exactQuotient(mantissa, afterPoint);
  return true;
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
  double decimal = 0;
  if (signedDecimal(text, i, &decimal)) return decimal;
  // Gather the number without its ignored blanks, then let strtod convert it exactly.
  std::string number;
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
  if (i < text.size() && isExponentLetter(text[i])) {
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
      if (exponent.back() == 'e' || exponent.back() == '+' || exponent.back() == '-') exponent.push_back('0');
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

std::string digitsOnly(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (isDigit(c) || c == '.') kept.push_back(c);
  }
  return kept;
}

double digitsNumber(std::string_view text) {
  // The kept characters are digits and points only, which the number reader reads as digits with
  // at most one point, up to a second point. Without building them: a field's few digits read
  // exactly; only a text of more digits than a double holds exactly takes the long way.
  uint64_t mantissa = 0;
  int afterPoint = 0;
  bool sawPoint = false;
  for (char c : text) {
    if (isDigit(c)) {
      if (mantissa > kMantissaLimit || afterPoint >= 19) return textToNumber(digitsOnly(text));
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (sawPoint) ++afterPoint;
    } else if (c == '.') {
      if (sawPoint) break;
      sawPoint = true;
    }
  }
  return exactQuotient(mantissa, afterPoint);
}

bool toInt16(double x, int16_t* out) {
  if (std::isnan(x)) return false;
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

int32_t roundedMean(double total, double count) {
  double mean = std::nearbyint(total / count);
  if (std::isnan(mean)) return 0;
  if (mean < -2147483648.0) return INT32_MIN;
  if (mean > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(mean);
}

int32_t floorToInt32(double x) {
  double f = std::floor(x);
  if (!std::isfinite(f)) return 0;
  double wrapped = std::fmod(f, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

}  // namespace quillmere

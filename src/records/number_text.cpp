#include "records/number_text.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "records/number_reading.h"

namespace quillmere {

namespace {

// Decimal digits of a non-negative value as a digit string times a power of ten.
struct DecimalDigits {
  std::string digits;  // most significant first, no leading zeros
  long exponent = 0;   // power of ten of the last digit
};

// The exact decimal expansion of a finite, non-zero single real's magnitude.
DecimalDigits exactDecimal(float magnitude) {
  int binaryExponent = 0;
  float fraction = std::frexp(magnitude, &binaryExponent);
  uint32_t mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  // Little-endian decimal digits of the mantissa, then multiplied by 2 or 5 as often as needed.
  std::vector<uint8_t> number;
  while (mantissa > 0) {
    number.push_back(static_cast<uint8_t>(mantissa % 10));
    mantissa /= 10;
  }
  long decimalExponent = 0;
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
  d.digits.assign(1, '1');
}

// The digits that numberText shows for a positive single real: its exact decimal value taken to 16
// significant digits and then to 7, both half up, trailing zeros dropped. The value is digits times
// ten to the power exponent.
struct ShownDigits {
  uint32_t digits = 0;
  long exponent = 0;
};

// The first 17 significant digits of a normal single real from 1E-15 up to 1E17, cut (not rounded):
// the value is m * 2^e2 with a 24-bit m, so m * 10^j (at most 128 bits) shifted by e2 is the value
// times 10^j, cut to a whole number. False outside that range, where the long way serves, and on
// targets without 128-bit integers (32-bit Windows), where it serves for every value.
// Measured on the bench's hub day: with the long way alone a run takes 216 million more
// instructions (1,052 million with this) and about 15 ms more CPU time (of about 120). Guarded by
// NumberTextAgainstTheLongWay.SingleRealsAcrossTheWholeRange.
#ifndef __SIZEOF_INT128__
bool firstSeventeenDigits(float, uint64_t*, long*) { return false; }
#else
bool firstSeventeenDigits(float magnitude, uint64_t* digits, long* exponent) {
  uint32_t bits = std::bit_cast<uint32_t>(magnitude);
  int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased == 255) return false;
  unsigned __int128 m = (bits & 0x7FFFFFu) | 0x800000u;
  int e2 = biased - 150;
  if (e2 < -127) return false;
  // floor(log10(2^k)) for the value's binary exponent k, give or take one; the loop settles it.
  int k = e2 + 23;
  int j = 16 - static_cast<int>(std::floor(k * 0.30102999566398120));
  for (int tries = 0; tries < 4; ++tries) {
    if (j < 0 || j > 31) return false;
    unsigned __int128 scaled = m;
    for (int t = j; t > 0; t -= 19) scaled *= kPowersOfTen[t < 19 ? t : 19];
    scaled = e2 >= 0 ? scaled << e2 : scaled >> -e2;
    if (scaled < kPowersOfTen[16]) {
      ++j;
    } else if (scaled >= kPowersOfTen[17]) {
      --j;
    } else {
      *digits = static_cast<uint64_t>(scaled);
      *exponent = -j;
      return true;
    }
  }
  return false;
}
#endif

ShownDigits shownDigits(float magnitude) {
  ShownDigits shown;
  uint64_t first = 0;
  long exponent = 0;
  if (firstSeventeenDigits(magnitude, &first, &exponent)) {
    // To 16 digits on the 17th, then to 7 on the 8th of those; a carry out of the first digit
    // leaves a one a power of ten higher.
    uint64_t sixteen = first / 10 + (first % 10 >= 5 ? 1 : 0);
    exponent += 1;
    if (sixteen == kPowersOfTen[16]) {
      sixteen = kPowersOfTen[15];
      exponent += 1;
    }
    uint64_t seven = sixteen / kPowersOfTen[9] + ((sixteen / kPowersOfTen[8]) % 10 >= 5 ? 1 : 0);
    exponent += 9;
    if (seven == kPowersOfTen[7]) {
      seven = kPowersOfTen[6];
      exponent += 1;
    }
    while (seven % 10 == 0) {
      seven /= 10;
      ++exponent;
    }
    shown.digits = static_cast<uint32_t>(seven);
    shown.exponent = exponent;
    return shown;
  }
  DecimalDigits d = exactDecimal(magnitude);
  roundHalfUp(d, 16);
  roundHalfUp(d, 7);
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  for (char c : d.digits) shown.digits = shown.digits * 10 + static_cast<uint32_t>(c - '0');
  shown.exponent = d.exponent;
  return shown;
}

size_t digitCount(uint32_t n) {
  size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// Whether numberText shows the digits in exponent form (1.234568E+07) rather than in fixed form.
bool exponentForm(const ShownDigits& d) {
  long n = static_cast<long>(digitCount(d.digits));
  return std::labs(d.exponent) > 7 || n + d.exponent > 7;
}

// The value of the text of shown digits, read as textToNumber reads it: digits times ten to the
// exponent, rounded once to a double (both factors are exact). False beyond 10^19.
bool shownValue(const ShownDigits& d, double* value) {
  long e = d.exponent;
  if (std::labs(e) > 19) return false;
  *value = e >= 0 ? static_cast<double>(d.digits) * static_cast<double>(kPowersOfTen[e])
                  : static_cast<double>(d.digits) / static_cast<double>(kPowersOfTen[-e]);
  return true;
}

// roundedTenthsReal of a value from 0.1 up to a million that lies so near a number of tenths
// v = t / 10 that its seven-digit text is v's own: with one decimal or none it comes back unchanged
// and reads back as v. x lies in v's decade, where the seven digits end at s = 10^(L-8) for the L digits of t;
// within 0.4 s of v, even the rounding to 16 digits on the way cannot carry x's text away from v.
// 10x is exact in a double, and so is its distance from t.
bool nearTenthsReal(float x, float* result) {
  double tenfold = static_cast<double>(x) * 10.0;
  // Below 2^52, adding 2^52 leaves no fraction: the sum is rounded to the nearest whole number,
  // a half to the even one, as nearbyint does.
#if FLT_EVAL_METHOD == 0
  double t = tenfold >= 0 && tenfold < 0x1p52 ? (tenfold + 0x1p52) - 0x1p52 : std::nearbyint(tenfold);
#else
  double t = std::nearbyint(tenfold);
#endif
  if (!(t >= 1.0 && t < 1e7)) return false;
  uint32_t whole = static_cast<uint32_t>(t);
  int digits =
      1 + (whole >= 10) + (whole >= 100) + (whole >= 1000) + (whole >= 10000) + (whole >= 100000) + (whole >= 1000000);
  // No single real lies between 0.1 and the double nearest it.
  double decadeStart = digits == 1 ? 0.1 : static_cast<double>(kPowersOfTen[digits - 2]);
  if (static_cast<double>(x) < decadeStart) return false;
  if (std::fabs(tenfold - t) * static_cast<double>(kPowersOfTen[7 - digits]) >= 0.4) return false;
  *result = static_cast<float>(t / 10.0);
  return true;
}

// roundedTenthsReal of a positive value worked on the digits instead of the text: the same cuts,
// carries and readings, step by step. A text in exponent form, or with fewer than two decimals, reads back
// as it is. False where the text way must serve.
bool tenthsRealFromDigits(float x, float* result) {
  if (!(x > 0) || !std::isfinite(x)) return false;
  ShownDigits d = shownDigits(x);
  double value = 0;
  if (!shownValue(d, &value)) return false;
  long decimals = -d.exponent;
  if (exponentForm(d) || decimals < 2) {
    *result = static_cast<float>(value);
    return true;
  }
  uint64_t tenths = d.digits / kPowersOfTen[decimals - 1];  // the text cut after its first decimal
  uint64_t firstDecimal = tenths % 10;
  uint64_t secondDecimal = (d.digits / kPowersOfTen[decimals - 2]) % 10;
  if (secondDecimal <= 4) {
    *result = static_cast<float>(static_cast<double>(tenths) / 10.0);
    return true;
  }
  if (firstDecimal == 9) {
    // No whole digits before the point carry into the text 1.
    *result = static_cast<float>(tenths / 10 + 1);
    return true;
  }
  float raised = static_cast<float>(static_cast<double>(tenths) / 10.0 + static_cast<double>(0.1f));
  ShownDigits r = shownDigits(raised);
  if (!shownValue(r, &value)) return false;
  *result = static_cast<float>(value);
  return true;
}

// The fixed-form text of digits times ten to the exponent, as numberText writes it: no digit
// before the point of a value below one, no point in a whole number.
void appendFixedText(std::string* text, uint64_t digits, long exponent) {
  char buffer[20];
  char* start = digitsBefore(buffer + sizeof buffer, digits);
  std::string_view shown(start, static_cast<size_t>(buffer + sizeof buffer - start));
  long n = static_cast<long>(shown.size());
  if (n + exponent <= 0) {
    text->push_back('.');
    text->append(static_cast<size_t>(-(n + exponent)), '0');
    text->append(shown);
  } else if (exponent < 0) {
    text->append(shown.substr(0, static_cast<size_t>(n + exponent)));
    text->push_back('.');
    text->append(shown.substr(static_cast<size_t>(n + exponent)));
  } else {
    text->append(shown);
    text->append(static_cast<size_t>(exponent), '0');
  }
}

// numberText without its leading blank.
std::string withoutSignPlace(std::string text) {
  if (text[0] == ' ') text.erase(0, 1);
  return text;
}

// The value of a text of one character: a digit's own, any other the reading's.
double singleCharacterValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return textToNumber(std::string_view(&c, 1));
}

}  // namespace

std::string numberText(int32_t v) {
  char text[21];
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char* start = digitsBefore(text + sizeof text, magnitude);
  *--start = v < 0 ? '-' : ' ';
  return std::string(start, text + sizeof text);
}

std::string numberText(float v) {
  if (!std::isfinite(v) || v == 0.0f) return " 0";
  std::string text = v < 0 ? "-" : " ";
  ShownDigits d = shownDigits(std::fabs(v));
  if (!exponentForm(d)) {
    appendFixedText(&text, d.digits, d.exponent);
    return text;
  }
  std::string digits = std::to_string(d.digits);
  long n = static_cast<long>(digits.size());
  long e = d.exponent;
  text.push_back(digits[0]);
  if (n > 1) {
    text.push_back('.');
    text.append(digits, 1);
  }
  long shown = e + n - 1;
  long magnitude = std::labs(shown);
  text += shown < 0 ? "E-" : "E+";
  if (magnitude < 10) text.push_back('0');
  text += std::to_string(magnitude);
  return text;
}

std::string decimalText(int32_t v) { return withoutSignPlace(numberText(v)); }

std::string decimalText(float v) { return withoutSignPlace(numberText(v)); }

std::string roundedTenthsText(std::string_view text) {
  if (text.find_first_of("Ee") != std::string_view::npos) return std::string(text);
  size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 < 2) return std::string(text);
  double firstDecimal = singleCharacterValue(text[point + 1]);
  double secondDecimal = singleCharacterValue(text[point + 2]);
  if (secondDecimal <= 4) return std::string(text.substr(0, point + 2));
  if (firstDecimal + 1 == 10) {
    if (point == 0) return "1";
    // The carry into the whole number is kept in a wide integer; it never wraps.
    double whole = textToNumber(text.substr(0, point)) + 1;
    // Only a text that is no real's seven digits holds a whole number beyond the wide integer.
    if (!(std::fabs(whole) < 9e18)) return std::string(text.substr(0, point + 2));
    return std::to_string(static_cast<long long>(std::nearbyint(whole)));
  }
  double cut = textToNumber(text.substr(0, point + 2));
  return decimalText(static_cast<float>(cut + static_cast<double>(0.1f)));
}

// Each connection's minutes are added to its node's sums (and yesterday's to the day's totals),
// each sum held to one decimal after the addition, so the text way would run at least once for every
// connection; three short ways give what it gives for most values (roundedTenthsReal takes the
// commonest cases of the first two in place). Measured on the bench's hub day (600,000
// connections), every sum through this function, a run with all three took 1,052 million
// instructions; without the first it took 116 million more, without the second 32 million more,
// without the third 12 million more, and with none of them 788 million more, about 70 ms more CPU
// time (of about 120). Guarded by the NumberTextAgainstTheLongWay tests, above all
// SingleRealsNearPowersOfTenAndTenths, SingleRealsFromAMillionToTenBillion and
// ConnectionTimesSummedTheWayTheParserSumsThem.
float roundedTenthsRealInFull(float x) {
  float result = 0;
  if (nearTenthsReal(x, &result)) return result;
  // From a million up to ten million the seven digits are the whole number, rounded half up on
  // the exact value (a single real there has at most four binary places), and no decimal is
  // left to round; 9999999.5 shows as 1E+07, which reads back as the same value.
  if (x >= 1e6f && x < 1e7f) return static_cast<float>(std::floor(static_cast<double>(x) + 0.5));
  // From ten million up the text is in exponent form: seven digits of the whole number, rounded
  // half up, read back; below ten billion the quotient by the unit of the seventh digit shows an
  // exact half as a half and no other value as one.
  if (x >= 1e7f && x < 1e10f) {
    double unit = x < 1e8f ? 10.0 : x < 1e9f ? 100.0 : 1000.0;
    return static_cast<float>(std::floor(static_cast<double>(x) / unit + 0.5) * unit);
  }
  if (x == 0 && !std::signbit(x)) return x;
  if (tenthsRealFromDigits(x, &result)) return result;
  return static_cast<float>(textToNumber(roundedTenthsText(decimalText(x))));
}

}  // namespace quillmere

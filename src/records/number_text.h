// The text the program shows for a number: an integer with its sign place, a single real in at most
// seven significant digits, and a real rounded to one decimal by cutting and adjusting that text.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// Writes the decimal digits of n into the bytes before end (20 of them take any n), its last
/// digit last, and gives where they begin: 0 is "0".
inline char* digitsBefore(char* end, uint64_t n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  return end;
}

/// "-" or a blank, then the digits: 0 gives " 0".
std::string numberText(int32_t v);
/// The seven-significant-digit text of a single real with its sign place (" .5", "-1.5E-07").
/// A value that is not finite gives the text of 0.
std::string numberText(float v);
/// numberText without its leading blank; negative values keep their "-".
std::string decimalText(int32_t v);
std::string decimalText(float v);

/// A decimal text rounded to one decimal, half up on the second decimal; a text in exponent form,
/// or with fewer than two decimals, comes back unchanged.
std::string roundedTenthsText(std::string_view text);
/// roundedTenthsReal worked out in full, by the short ways where they serve and the text otherwise.
float roundedTenthsRealInFull(float x);
/// x held to one decimal: roundedTenthsText of its decimalText, read back as a real.
// Three short ways of roundedTenthsRealInFull taken in place. A value from 0.1 up to a million
// within 4e-8 t of a number of tenths t / 10 is t / 10 (the first way allows more within each
// decade). Any other from 100,000 up to a million is its tenths rounded half up: its exact decimal
// has six digits before the point and at most seven after, so its seven-digit text is it cut after
// the first decimal and raised by a tenth when the second is 5 or more (floor(10 x + 0.5), 10 x
// exact in a double), a text of one decimal that the rounding on the second keeps, read back
// through the double nearest it as the text is. One from a million up to ten million is its whole
// number rounded half up in the same way, and one from ten million up to ten billion the seven
// digits of its exponent form, rounded half up. Of the bench's hub day's 800,000 sums of connection
// times, 620,000 took the first and third ways; the second takes the day's sums past 100,000
// minutes and the fourth the year's past ten million, which took the long way before (hub day
// 346.3 M instructions without the two, 343.2 M with them). Guarded by the NumberTextAgainstTheLongWay
// tests and RoundedTenthsReal's pass over the single reals from 100,000 to ten billion.
inline float roundedTenthsReal(float x) {
#if FLT_EVAL_METHOD == 0
  double tenfold = static_cast<double>(x) * 10.0;
  if (tenfold >= 1.0 && tenfold < 9999999.0) {
    double t = (tenfold + 0x1p52) - 0x1p52;
    if (std::fabs(tenfold - t) < 4e-8 * t) return static_cast<float>(t / 10.0);
    if (x >= 1e5f) return static_cast<float>(std::floor(tenfold + 0.5) / 10.0);
  } else if (x >= 1e6f && x < 1e10f) {
    // The whole number rounded half up, and from ten million up the exponent form's seven digits.
    double unit = x < 1e7f ? 1.0 : x < 1e8f ? 10.0 : x < 1e9f ? 100.0 : 1000.0;
    return static_cast<float>(std::floor(static_cast<double>(x) / unit + 0.5) * unit);
  }
#endif
  return roundedTenthsRealInFull(x);
}

// A sum of connection times, held to one decimal after every addition: each time added to it in
// single precision and the sum then taken to roundedTenthsReal. While every time added is the
// single real of a whole number of tenths (as reading its text with one decimal gives it) and the
// sum stays below kExactTenthsLimit tenths, the sum is the single real of the tenths' sum, so it is
// held as that whole number and made a single real only when it is shown: a connection costs one
// addition of integers instead of a rounding through the seven-digit text. Past that it is held
// as the single real and summed by the rounding.
//
// Why the tenths' sum is the rounding's. Let f be the single real of S tenths and m that of k
// tenths, S + k below the limit, each the single real nearest the double nearest S / 10 (k / 10),
// as reading a text gives it. Where S or k is 0 the sum is the other's single real itself, which
// the rounding keeps. Otherwise f + m is exact in a double, and the single real g nearest it is at
// least f and at least m, so a unit in g's last place (u) is at least theirs and g lies within
// 1.5 u of T = (S + k) / 10, which is 0.2 at least: half a unit from each rounding. Below 10,000
// minutes u is at most 2^-10, so g's seven-digit text lies within 0.0015 + 0.0005 of T, far inside
// the 0.05 either side within which the rounding on the second decimal gives T's own text of at
// most six digits, which reads back as the single real of S + k tenths. That last step, for every
// T below the limit and every single real within 2 u of it, is checked one by one by
// TimeSums.EverySumOfTenthsBelowTheLimit; TimeSums.AgainstTheRuleAsWritten sums random times both
// ways, past the limit too.
struct TimeSum {
  int32_t tenths = 0;  // the sum in whole tenths; -1 once it is held in value
  float value = 0;     // the sum, once tenths is -1
};

/// Sums of connection times up to 10,000 minutes are held in whole tenths.
inline constexpr int32_t kExactTenthsLimit = 100000;

/// The whole number of tenths k, from 0 to below kExactTenthsLimit, whose single real (through the
/// double nearest k / 10) the value is; -1 for every other value, and on a target that computes
/// doubles in a wider precision, where the single real of a double quotient might differ. k x 0.1
/// lies within two units of the double's last place of k / 10, nearer than any single real's
/// rounding tells apart below the limit (checked for every k), and spares a division.
inline int32_t tenthsOf(float minutes) {
#if FLT_EVAL_METHOD == 0
  double tenfold = static_cast<double>(minutes) * 10.0;
  if (!(tenfold >= 0.0 && tenfold < kExactTenthsLimit)) return -1;
  auto k = static_cast<int32_t>(tenfold + 0.5);
  return static_cast<float>(k * 0.1) == minutes ? k : -1;
#else
  (void)minutes;
  return -1;
#endif
}

/// The sum as a single real.
inline float timeSumValue(const TimeSum& sum) {
  return sum.tenths >= 0 ? static_cast<float>(sum.tenths / 10.0) : sum.value;
}

/// Adds a time of minutes, given with its tenthsOf, and holds the sum to one decimal.
inline void addTime(TimeSum* sum, float minutes, int32_t tenths) {
  if (sum->tenths >= 0) {
    if (tenths >= 0 && sum->tenths + tenths < kExactTenthsLimit) {
      sum->tenths += tenths;
      return;
    }
    sum->value = timeSumValue(*sum);
    sum->tenths = -1;
  }
  sum->value = roundedTenthsReal(static_cast<float>(static_cast<double>(sum->value) + minutes));
}

}  // namespace quillmere

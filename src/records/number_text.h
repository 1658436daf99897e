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
// Two short ways of roundedTenthsRealInFull taken in place: a value from 0.1 up to a million within
// 4e-8 t of a number of tenths t / 10 is t / 10 (the first way allows more within each decade),
// and one from a million up to ten million is its whole number rounded half up (the first way does
// not serve there). Of the bench's hub day's 800,000 sums of connection times, 620,000 take them.
// Measured on that day, a run takes 606 million instructions with them in place, 630 million
// without. Guarded by the NumberTextAgainstTheLongWay tests.
inline float roundedTenthsReal(float x) {
#if FLT_EVAL_METHOD == 0
  double tenfold = static_cast<double>(x) * 10.0;
  if (tenfold >= 1.0 && tenfold < 9999999.0) {
    double t = (tenfold + 0x1p52) - 0x1p52;
    if (std::fabs(tenfold - t) < 4e-8 * t) return static_cast<float>(t / 10.0);
  } else if (x >= 1e6f && x < 1e7f) {
    return static_cast<float>(std::floor(static_cast<double>(x) + 0.5));
  }
#endif
  return roundedTenthsRealInFull(x);
}

}  // namespace quillmere

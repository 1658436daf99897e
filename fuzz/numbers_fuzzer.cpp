// The number reader and the figure formatters on arbitrary bytes: the input is read as a number
// text, and its first bytes as a 32-bit count and as the bit pattern of a stored single real
// (a damaged statistics file can hold any of them).
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "records/bulletin_figures.h"
#include "records/number_reading.h"
#include "records/number_text.h"

namespace {

using namespace quillmere;

// The text of a formatted figure read back: blanks on the left, a number, nothing after it.
double figureValue(const std::string& text) {
  FUZZ_CHECK(text.size() >= 7 || text.find_first_not_of(' ') == std::string::npos);
  return textToNumber(text);
}

// Values whose seven-digit text is in fixed form: the formatters' rounding is defined for them
// (an exponent form, as for 0.08333334 or 1E+07, is left open).
bool fixedForm(double value) { return decimalText(static_cast<float>(value)).find('E') == std::string::npos; }

void checkCount(int32_t count) {
  // A count's text reads back as the count itself.
  FUZZ_CHECK(textToNumber(numberText(count)) == count);
  FUZZ_CHECK(textToNumber(decimalText(count)) == count);
  FUZZ_CHECK(padLong5(count).size() >= 5);
  FUZZ_CHECK(padInt5(static_cast<int16_t>(count)).size() >= 5);
  // Megabytes carry one decimal, half up, of the seven-digit text of kb / 1000.
  double megabytes = static_cast<double>(static_cast<float>(count / 1000.0));
  double shown = figureValue(formatMegabytes(count));
  if (count >= 0 && fixedForm(megabytes)) FUZZ_CHECK(std::fabs(shown - megabytes) <= 0.05 + megabytes * 1e-6);
  int32_t floored = floorToInt32(count / 7.0);
  FUZZ_CHECK(floored <= count / 7.0 || count < 0);
}

void checkReal(float value) {
  std::string text = numberText(value);
  FUZZ_CHECK(!text.empty() && (text[0] == ' ' || text[0] == '-'));
  if (std::isfinite(value)) {
    // Seven significant digits: the text reads back within half a unit of the seventh.
    double back = textToNumber(text);
    FUZZ_CHECK(std::fabs(back - value) <= std::fabs(static_cast<double>(value)) * 5.1e-7);
  }
  float rounded = roundedTenthsReal(value);
  if (std::isfinite(value) && value >= 0 && fixedForm(value)) {
    FUZZ_CHECK(std::fabs(static_cast<double>(rounded) - value) <= 0.05 + value * 1e-6);
    // A value held to one decimal stays as it is.
    FUZZ_CHECK(roundedTenthsReal(rounded) == rounded);
  }
  double hundredths = static_cast<double>(static_cast<float>(static_cast<double>(value) * 100.0 / 60.0));
  double hours = figureValue(formatHours(value));
  if (std::isfinite(value) && value >= 0 && fixedForm(hundredths)) {
    FUZZ_CHECK(std::fabs(hours - value / 60.0) <= 0.05 + hundredths * 1e-6);
  }
  (void)decimalText(value);
  (void)monthName(static_cast<int32_t>(value == value ? 0 : 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double read = textToNumber(text);
  int16_t small = 0;
  int32_t wide = 0;
  if (toInt16(read, &small)) FUZZ_CHECK(std::fabs(small - read) <= 0.5);
  if (toInt32(read, &wide)) FUZZ_CHECK(std::fabs(wide - read) <= 0.5);
  (void)digitsOnly(text);
  (void)decimalDigitsOnly(text);
  (void)roundedTenthsText(text);
  uint8_t head[4] = {};
  std::memcpy(head, data, size < 4 ? size : 4);
  uint32_t bits = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                  (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
  checkCount(static_cast<int32_t>(bits));
  float real = 0;
  std::memcpy(&real, &bits, sizeof real);
  checkReal(real);
  // The reals a log gives: a TIME line's digits held as a single real.
  double minutes = textToNumber(digitsOnly(text));
  if (minutes < 3e38) checkReal(static_cast<float>(minutes));
  checkCount(static_cast<int32_t>(read == read && std::fabs(read) < 2e9 ? read : 0));
  return 0;
}

#include "records/bulletin_figures.h"

#include <cmath>

#include "records/number_text.h"

namespace quillmere {

namespace {

std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// A rounded figure with at least one decimal, in 7 columns.
std::string figureColumns(std::string text) {
  if (text.find('.') == std::string::npos) text += ".0";
  return padLeft(text, 7);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// decimalText of n right-aligned in `width` columns, put together in place.
std::string paddedDecimal(int64_t n, size_t width) {
  char digits[24];
  char* end = digits + sizeof digits;
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char* start = digitsBefore(end, magnitude);
  if (n < 0) *--start = '-';
  while (static_cast<size_t>(end - start) < width) *--start = ' ';
  return std::string(start, end);
}

// A count of tenths as a rounded figure: the whole number (none below one), the point and the
// tenth, in at least 7 columns.
std::string tenthsColumns(uint32_t tenths) {
  char text[24];
  char* end = text + sizeof text;
  char* start = end - 1;
  *start = static_cast<char>('0' + tenths % 10);
  *--start = '.';
  if (tenths >= 10) start = digitsBefore(start, tenths / 10);
  while (end - start < 7) *--start = ' ';
  return std::string(start, end);
}

// A count of hundredths rounded half up to tenths, as tenthsColumns shows it.
std::string hundredthsColumns(uint32_t hundredths) {
  return tenthsColumns(hundredths / 10 + (hundredths % 10 >= 5 ? 1 : 0));
}

}  // namespace

std::string formatMegabytes(int32_t kb) {
  // Below ten million kilobytes the seven digits of the megabytes are kb / 1000 itself, so the text
  // rounded half up on its second decimal is the count of tenths (kb + 50) / 100 with its point.
  // Zero and the rest take the text way. Guarded by BulletinFiguresAgainstTheLongWay.
  if (kb > 0 && kb < 10000000) return tenthsColumns(static_cast<uint32_t>(kb + 50) / 100);
  float megabytes = static_cast<float>(static_cast<double>(kb) / 1000.0);
  return figureColumns(roundedTenthsText(decimalText(megabytes)));
}

std::string formatHours(float minutes) {
  float hundredths = static_cast<float>(static_cast<double>(minutes) * 100.0 / 60.0);
  // From one up to a million hundredths, a value at least a unit of its seventh digit away from
  // each whole number shows a point in its seven digits, and the whole number before it is the
  // value's own: the text need not be written. Guarded by BulletinFiguresAgainstTheLongWay.
  double value = static_cast<double>(hundredths);
  if (value >= 1.0 && value < 1e6) {
    double floorValue = std::floor(value);
    double fraction = value - floorValue;
    uint32_t whole = static_cast<uint32_t>(floorValue);
    double unit = whole < 10       ? 1e-6
                  : whole < 100    ? 1e-5
                  : whole < 1000   ? 1e-4
                  : whole < 10000  ? 1e-3
                  : whole < 100000 ? 1e-2
                                   : 1e-1;
    if (fraction >= unit && fraction <= 1.0 - unit) return hundredthsColumns(whole);
  }
  std::string ht = decimalText(hundredths);
  size_t point = ht.find('.');
  // A text of digits, a point and decimals, as most hours are: with the point moved two places to
  // the left, the second decimal to round on is the last digit before the old point, so the figure is
  // that whole number of hundredths rounded half up to tenths. Signs and exponents take the text way.
  // Guarded by BulletinFiguresAgainstTheLongWay.
  if (point != std::string::npos && point <= 9 && ht.find('E') == std::string::npos) {
    uint32_t whole = 0;
    size_t i = 0;
    while (i < point && isDigit(ht[i])) whole = whole * 10 + static_cast<uint32_t>(ht[i++] - '0');
    if (i == point) return hundredthsColumns(whole);
  }
  std::string shifted;
  if (point != std::string::npos) {
    // Move the point two places to the left: the last two digits before it follow the new point.
    std::string_view before = std::string_view(ht).substr(0, point);
    std::string moved;
    moved.reserve(ht.size() + 3);
    if (!before.empty() && before[0] == '-') {
      moved.push_back('-');
      before.remove_prefix(1);
    }
    size_t zeros = before.size() < 2 ? 2 - before.size() : 0;
    size_t kept = before.size() + zeros - 2;
    moved.append(before.substr(0, kept));
    moved.push_back('.');
    moved.append(zeros, '0');
    moved.append(before.substr(kept));
    moved.append(std::string_view(ht).substr(point + 1));
    shifted = decimalDigitsOnly(moved);
  } else {
    shifted = decimalText(static_cast<float>(static_cast<double>(hundredths) / 100.0));
  }
  return figureColumns(roundedTenthsText(shifted));
}

std::string padInt5(int16_t n) { return paddedDecimal(n, 5); }

std::string padLong5(int32_t n) { return paddedDecimal(n, 5); }

std::string_view monthName(int32_t m) {
  static constexpr std::string_view kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (m < 1 || m > 12) return {};
  return kNames[m - 1];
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

}  // namespace quillmere

#include "records/bulletin_figures.h"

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

}  // namespace

std::string formatMegabytes(int32_t kb) {
  float megabytes = static_cast<float>(static_cast<double>(kb) / 1000.0);
  return figureColumns(roundedTenthsText(decimalText(megabytes)));
}

std::string formatHours(float minutes) {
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
    if (before.size() < 2) before.insert(0, 2 - before.size(), '0');
    std::string moved =
        sign + before.substr(0, before.size() - 2) + "." + before.substr(before.size() - 2) + ht.substr(point + 1);
    shifted = decimalDigitsOnly(moved);
  } else {
    shifted = decimalText(static_cast<float>(static_cast<double>(hundredths) / 100.0));
  }
  return figureColumns(roundedTenthsText(shifted));
}

std::string padInt5(int16_t n) { return padLeft(decimalText(n), 5); }

std::string padLong5(int32_t n) { return padLeft(decimalText(n), 5); }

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

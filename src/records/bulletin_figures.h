// The figures of the bulletins: kilobytes as megabytes and minutes as hours with one decimal,
// counts in five columns, and the names of the months, each as callers have always seen them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// Kilobytes as megabytes with one decimal, right-aligned in 7 columns (wider figures are whole).
std::string formatMegabytes(int32_t kb);
/// Minutes as hours with one decimal, right-aligned in 7 columns (wider figures are whole).
std::string formatHours(float minutes);
/// decimalText right-aligned in 5 columns (wider figures are whole).
std::string padInt5(int16_t n);
std::string padLong5(int32_t n);
/// "Jan" to "Dec" for 1 to 12, empty otherwise.
std::string_view monthName(int32_t m);

/// The text up to and including its first ".", then only the digits of the rest (the hours' text
/// once its point has moved).
std::string decimalDigitsOnly(std::string_view text);

}  // namespace quillmere

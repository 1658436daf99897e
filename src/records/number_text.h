// The text the program shows for a number: an integer with its sign place, a single real in at most
// seven significant digits, and a real rounded to one decimal by cutting and adjusting that text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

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
/// x held to one decimal: roundedTenthsText of its decimalText, read back as a real.
float roundedTenthsReal(float x);

}  // namespace quillmere

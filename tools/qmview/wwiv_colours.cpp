/*
 * Turns a sysop's colours file into a table of ten VGA attributes, and splits such attributes into
 * colours for the terminal and web views. Parsing works line by line on views into the caller's
 * text and overlays the defaults. The lookups mask their index, so no value can reach outside the
 * palettes.
 */
#include "qmview/wwiv_colours.h"

#include <cctype>
#include <cstdlib>

namespace quillmere {

namespace {

// The 16 colours of the VGA text palette, in attribute order.
constexpr std::array<std::string_view, 16> kVgaPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// VGA puts blue in bit 0 and red in bit 2; ANSI the other way round.
constexpr std::array<int, 8> kVgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Carriage returns are stripped only from the end, which lets files with CR LF line ends parse
// like those with LF. The result still points into the caller's text.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A whole decimal or 0x-hex number, nothing else.
bool parseNumber(std::string_view s, long* value) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Checked after the prefix is gone, so up to eight digits may follow 0x. A bare "0x" is too
  // short to count as a prefix and fails on its 'x'.
  if (s.empty() || s.size() > 8) return false;
  long v = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return false;
    }
    // For "0x1F" v goes from 1 to 1 * 16 + 15 = 31.
    v = v * base + digit;
  }
  *value = v;
  return true;
}

}  // namespace

// Position is the colour code: the fifth entry, 0x1F or decimal 31, belongs to code 4.
ColourTable defaultColours() { return ColourTable{{0x07, 0x0B, 0x0E, 0x0D, 0x1F, 0x0A, 0x0C, 0x09, 0x05, 0x03}}; }

bool parseColourTable(std::string_view text, ColourTable* table, std::string* err) {
  // Filled separately and copied out only at the end, so a bad line leaves the caller's table
  // untouched.
  ColourTable result = defaultColours();
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // Everything after the first gap must be one number, so "4 31 blue" is rejected. Signs are not
    // digits, hence only upper limits are tested below.
    size_t gap = line.find_first_of(" \t");
    long code = -1;
    long attribute = -1;
    if (gap == std::string_view::npos || !parseNumber(line.substr(0, gap), &code) ||
        !parseNumber(trimmed(line.substr(gap)), &attribute) || code > 9 || attribute > 255) {
      *err = "line " + std::to_string(lineNumber) +
             ": expected a colour code 0 to 9 and an attribute 0 to 255, as in \"4 31\"";
      return false;
    }
    // If a code appears twice, the later line wins.
    result.attributes[static_cast<size_t>(code)] = static_cast<uint8_t>(attribute);
  }
  *table = result;
  return true;
}

int foregroundOf(uint8_t attribute) { return attribute & 0x0F; }
// The mask drops the blink bit: 0x1F and 0x9F both give background 1.
int backgroundOf(uint8_t attribute) { return (attribute >> 4) & 0x07; }

std::string_view vgaHex(int index) { return kVgaPalette[static_cast<size_t>(index) & 15]; }

// Brightness is lost here: VGA 12 and 4 both become ANSI 1.
int ansiColourOf(int vgaIndex) { return kVgaToAnsi[static_cast<size_t>(vgaIndex) & 7]; }

}  // namespace quillmere

// The ten WWIV colours a bulletin's codes (0x03 + digit) select, as VGA text attributes: the
// defaults WWIV ships, a sysop's own table read from a file, and the VGA palette behind them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

// An attribute byte as the VGA text screen and WWIV's colour settings hold it:
//   bits 0-3 foreground (0 black ... 7 light grey, 8 dark grey ... 15 bright white)
//   bits 4-6 background (0 to 7)
//   bit  7   blink; not shown here (a web page or terminal that blinks helps nobody read figures)
/// The attribute of each colour code 0 to 9.
struct ColourTable {
  std::array<uint8_t, 10> attributes{};
};

/// WWIV's shipped colours: 0 light grey, 1 light cyan, 2 yellow, 3 light magenta, 4 bright white on
/// blue, 5 light green, 6 light red, 7 light blue, 8 magenta, 9 cyan, all on black unless noted.
ColourTable defaultColours();

/// A table from the text of a colours file: one "code attribute" pair a line (code 0 to 9,
/// attribute 0 to 255 in decimal or 0x hex), blank lines and lines starting with '#' skipped;
/// codes the file leaves out keep their default. False, with *err naming the line, on anything else.
bool parseColourTable(std::string_view text, ColourTable* table, std::string* err);

/// The foreground (0 to 15) and background (0 to 7) of an attribute.
int foregroundOf(uint8_t attribute);
int backgroundOf(uint8_t attribute);

/// "#RRGGBB" of a colour of the standard VGA palette, 0 to 15 (index taken modulo 16).
std::string_view vgaHex(int index);

/// The ANSI colour number (0 black, 1 red, 2 green, ... 7 white) of VGA colour 0 to 7 (or 8 to 15).
int ansiColourOf(int vgaIndex);

}  // namespace quillmere

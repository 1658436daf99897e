// A bulletin as its callers see it: the CP437 bytes and WWIV colour codes turned into a terminal's
// ANSI colours and UTF-8 glyphs, or into a self-contained HTML page for the BBS's web site.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qmview/wwiv_colours.h"

namespace quillmere {

/// The longest stretch of one line in one colour code (0 to 9), and its CP437 bytes.
struct ColourRun {
  int code = 0;
  std::string bytes;
};

/// One line of a bulletin, without its line end.
struct BulletinLine {
  std::vector<ColourRun> runs;
};

/// The lines of a bulletin. A line ends at LF, a CR just before it dropped (a last line without
/// an end still counts); 0x03 + digit switches the colour, which stays in force across lines and
/// starts as 0. Every other byte, a 0x03 without a digit included, is text. Never fails.
std::vector<BulletinLine> splitBulletin(std::string_view bulletin);

/// The bulletin for a terminal: an SGR sequence wherever the colour of the text changes, the
/// glyphs as UTF-8, LF line ends; the colours are reset at the end and before any line end that
/// would otherwise carry a background colour into the next line.
std::string ansiView(std::string_view bulletin, const ColourTable& colours);

/// A complete HTML page: the bulletin in a monospace block on black, one CSS class per colour
/// code, the title (escaped) in the head, and chartSvg (inline markup, may be empty) below.
std::string htmlPage(std::string_view bulletin, const ColourTable& colours, std::string_view title,
                     std::string_view chartSvg);

}  // namespace quillmere

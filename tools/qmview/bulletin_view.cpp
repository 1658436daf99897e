#include "qmview/bulletin_view.h"

#include <utility>

#include "common/cp437.h"
#include "common/html_escape.h"

namespace quillmere {

namespace {

constexpr char kColourCode = 0x03;

// ESC [ 0 ; fg ; bg m: a reset first, so that no bold or underline of an earlier program survives.
// The bright colours 8 to 15 take the aixterm codes 90 to 97, which every current terminal knows.
std::string sgrOf(uint8_t attribute) {
  int fg = foregroundOf(attribute);
  int bg = backgroundOf(attribute);
  int fgCode = (fg < 8 ? 30 : 90) + ansiColourOf(fg);
  int bgCode = 40 + ansiColourOf(bg);
  return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

}  // namespace

std::vector<BulletinLine> splitBulletin(std::string_view bulletin) {
  std::vector<BulletinLine> lines;
  int code = 0;
  size_t pos = 0;
  while (pos < bulletin.size()) {
    size_t end = bulletin.find('\n', pos);
    std::string_view line = bulletin.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? bulletin.size() : end + 1;
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);

    BulletinLine out;
    ColourRun run{code, {}};
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == kColourCode && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
        code = line[i + 1] - '0';
        ++i;
        if (code == run.code) continue;
        if (!run.bytes.empty()) out.runs.push_back(run);
        run = ColourRun{code, {}};
      } else {
        run.bytes.push_back(line[i]);
      }
    }
    if (!run.bytes.empty()) out.runs.push_back(run);
    lines.push_back(std::move(out));
  }
  return lines;
}

std::string ansiView(std::string_view bulletin, const ColourTable& colours) {
  std::string out;
  bool coloured = false;  // some SGR has been written and not reset since
  uint8_t current = 0;    // the attribute in force on the terminal while coloured
  for (const BulletinLine& line : splitBulletin(bulletin)) {
    for (const ColourRun& run : line.runs) {
      uint8_t attribute = colours.attributes[static_cast<size_t>(run.code)];
      if (!coloured || attribute != current) {
        out += sgrOf(attribute);
        coloured = true;
        current = attribute;
      }
      out += cp437ToUtf8(run.bytes);
    }
    // A terminal paints the rest of a line, and lines scrolled in, in the background in force.
    if (coloured && backgroundOf(current) != 0) {
      out += "\x1b[0m";
      coloured = false;
    }
    out += '\n';
  }
  if (coloured) out += "\x1b[0m";
  return out;
}

std::string htmlPage(std::string_view bulletin, const ColourTable& colours, std::string_view title,
                     std::string_view chartSvg) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>" + htmlEscape(title) + "</title>\n";
  out += "<style>\n";
  out += "html, body { margin: 0; background: #000000; }\n";
  // The page's own colour is the normal colour, code 0, for text before the first code.
  std::string normal(vgaHex(foregroundOf(colours.attributes[0])));
  out += "pre.bulletin { margin: 0; padding: 8px; font-family: \"DejaVu Sans Mono\", Consolas, \"Liberation Mono\", ";
  out += "monospace; font-size: 16px; line-height: 18px; color: " + normal + "; background: #000000; }\n";
  for (size_t code = 0; code < colours.attributes.size(); ++code) {
    uint8_t attribute = colours.attributes[code];
    out += ".c" + std::to_string(code) + " { color: " + std::string(vgaHex(foregroundOf(attribute))) +
           "; background-color: " + std::string(vgaHex(backgroundOf(attribute))) + "; }\n";
  }
  out +=
      "figure.chart { margin: 8px; }\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      // A parser drops the first line end after <pre>; this one stands for it, so the
      // bulletin's own empty first line stays.
      "<pre class=\"bulletin\">\n";
  for (const BulletinLine& line : splitBulletin(bulletin)) {
    for (const ColourRun& run : line.runs) {
      out += "<span class=\"c" + std::to_string(run.code) + "\">" + htmlEscape(cp437ToUtf8(run.bytes)) + "</span>";
    }
    out += '\n';
  }
  out += "</pre>\n";
  if (!chartSvg.empty()) {
    out += "<figure class=\"chart\">\n";
    out += chartSvg;
    out += "</figure>\n";
  }
  out +=
      "</body>\n"
      "</html>\n";
  return out;
}

}  // namespace quillmere

#include "reports/bulletin_shapes.h"

#include "records/bulletin_figures.h"

namespace quillmere {

namespace {

constexpr std::string_view kLeftMargin = "   ";
constexpr char kLineEnd[] = "\r\n";

// Code page 437 box glyphs.
constexpr char kBar = '\xB3';
constexpr char kDoubleBar = '\xCD';
constexpr char kTopLeft = '\xD5';
constexpr char kTopRight = '\xB8';
constexpr char kMidLeft = '\xC6';
constexpr char kMidRight = '\xB5';
constexpr char kBottomLeft = '\xD4';
constexpr char kBottomRight = '\xBE';

constexpr size_t kInnerWidth = 67;

// The shapes append their pieces straight to the bulletin; no line is put together on the side.
void appendColour(std::string* out, int digit) {
  out->push_back('\x03');
  out->push_back(static_cast<char>('0' + digit));
}

void openFrame(std::string* out) {
  out->append(kLeftMargin);
  appendColour(out, 7);
  out->push_back(kBar);
}

void closeFrame(std::string* out) {
  appendColour(out, 7);
  out->push_back(kBar);
  out->append(kLineEnd);
}

void rule(std::string* out, char left, char right, bool resetColour) {
  out->append(kLeftMargin);
  appendColour(out, 7);
  out->push_back(left);
  out->append(kInnerWidth, kDoubleBar);
  out->push_back(right);
  if (resetColour) appendColour(out, 0);
  out->append(kLineEnd);
}

// The lines that never change, each put together once.
std::string fixedBlankFramedLine() {
  std::string line;
  openFrame(&line);
  line.append(kInnerWidth, ' ');
  line.push_back(kBar);
  line.append(kLineEnd);
  return line;
}

std::string fixedMidRule() {
  std::string line;
  rule(&line, kMidLeft, kMidRight, false);
  return line;
}

}  // namespace

std::string colour(int digit) { return std::string{'\x03', static_cast<char>('0' + digit)}; }

std::string blanks(size_t n) { return std::string(n, ' '); }

std::string label(int colourDigit, std::string_view words) {
  std::string text;
  text.reserve(words.size() + 9);
  appendColour(&text, colourDigit);
  text.append(words);
  text.push_back(' ');
  appendColour(&text, 0);
  text.append(": ");
  appendColour(&text, 1);
  return text;
}

void openingLine(std::string* out) { *out += kLineEnd; }

void bannerLine(std::string* out, size_t indent) {
  *out += blanks(indent) + colour(4) + " Quillmere 1.25 " + std::string(kAuthorCredit) + " " + colour(0) + kLineEnd;
}

void headingLine(std::string* out, size_t indent, std::string_view words) {
  *out += blanks(indent) + colour(4) + " " + std::string(words) + " " + colour(0) + kLineEnd;
}

void topRule(std::string* out) { rule(out, kTopLeft, kTopRight, false); }

// Every node's block has a rule and four blank lines: each is appended whole.
void midRule(std::string* out) {
  static const std::string line = fixedMidRule();
  out->append(line);
}

void bottomRule(std::string* out) { rule(out, kBottomLeft, kBottomRight, true); }

void blankFramedLine(std::string* out) {
  static const std::string line = fixedBlankFramedLine();
  out->append(line);
}

void pageHead(std::string* out, size_t bannerIndent, size_t headingIndent, std::string_view heading) {
  openingLine(out);
  bannerLine(out, bannerIndent);
  headingLine(out, headingIndent, heading);
  topRule(out);
  blankFramedLine(out);
}

void framedRow(std::string* out, std::string_view inner) {
  openFrame(out);
  out->append(inner);
  closeFrame(out);
}

void framedHeadingRow(std::string* out, size_t a, std::string_view words, size_t b) {
  openFrame(out);
  out->append(a, ' ');
  appendColour(out, 4);
  out->push_back(' ');
  out->append(words);
  out->push_back(' ');
  appendColour(out, 0);
  out->append(b, ' ');
  closeFrame(out);
}

void labelValueRow(std::string* out, size_t a, std::string_view label, std::string_view value, size_t c) {
  openFrame(out);
  out->append(a, ' ');
  out->append(label);
  out->append(value);
  out->append(c, ' ');
  closeFrame(out);
}

void labelValueRow(std::string* out, size_t a, std::string_view label1, std::string_view value1, size_t b,
                   std::string_view label2, std::string_view value2, size_t c) {
  openFrame(out);
  out->append(a, ' ');
  out->append(label1);
  out->append(value1);
  out->append(b, ' ');
  out->append(label2);
  out->append(value2);
  out->append(c, ' ');
  closeFrame(out);
}

void nodeRow(std::string* out, int16_t node, int16_t connects) {
  static const std::string connectionsLabel = label(3, "Connections");
  openFrame(out);
  out->push_back(' ');
  appendColour(out, 3);
  out->append("Node ");
  appendColour(out, 0);
  out->append(": ");
  appendColour(out, 2);
  out->append(padInt5(node));
  out->append(28, ' ');
  out->append(connectionsLabel);
  out->append(padInt5(connects));
  out->append(7, ' ');
  closeFrame(out);
}

}  // namespace quillmere

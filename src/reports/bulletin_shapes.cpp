#include "reports/bulletin_shapes.h"

#include "records/numbers.h"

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

std::string sideBar() {
  return colour(7) + kBar;
}

void rule(std::string* out, char left, char right, bool resetColour) {
  *out += kLeftMargin;
  *out += colour(7);
  *out += left;
  out->append(kInnerWidth, kDoubleBar);
  *out += right;
  if (resetColour) *out += colour(0);
  *out += kLineEnd;
}

}  // namespace

std::string colour(int digit) {
  return std::string{'\x03', static_cast<char>('0' + digit)};
}

std::string blanks(size_t n) {
  return std::string(n, ' ');
}

std::string label(int colourDigit, std::string_view words) {
  return colour(colourDigit) + std::string(words) + " " + colour(0) + ": " + colour(1);
}

void openingLine(std::string* out) {
  *out += kLineEnd;
}

void bannerLine(std::string* out, size_t indent) {
  *out += blanks(indent) + colour(4) + " Quillmere 1.25 " + std::string(kAuthorCredit) + " " + colour(0) + kLineEnd;
}

void headingLine(std::string* out, size_t indent, std::string_view words) {
  *out += blanks(indent) + colour(4) + " " + std::string(words) + " " + colour(0) + kLineEnd;
}

void topRule(std::string* out) {
  rule(out, kTopLeft, kTopRight, false);
}

void midRule(std::string* out) {
  rule(out, kMidLeft, kMidRight, false);
}

void bottomRule(std::string* out) {
  rule(out, kBottomLeft, kBottomRight, true);
}

void blankFramedLine(std::string* out) {
  *out += std::string(kLeftMargin) + sideBar() + blanks(kInnerWidth) + kBar + kLineEnd;
}

void framedRow(std::string* out, std::string_view inner) {
  *out += std::string(kLeftMargin) + sideBar() + std::string(inner) + sideBar() + kLineEnd;
}

void framedHeadingRow(std::string* out, size_t a, std::string_view words, size_t b) {
  framedRow(out, blanks(a) + colour(4) + " " + std::string(words) + " " + colour(0) + blanks(b));
}

void labelValueRow(std::string* out, size_t a, std::string_view label, std::string_view value, size_t c) {
  framedRow(out, blanks(a) + std::string(label) + std::string(value) + blanks(c));
}

void labelValueRow(std::string* out, size_t a, std::string_view label1, std::string_view value1, size_t b,
                   std::string_view label2, std::string_view value2, size_t c) {
  framedRow(out, blanks(a) + std::string(label1) + std::string(value1) + blanks(b) + std::string(label2) +
                     std::string(value2) + blanks(c));
}

void nodeRow(std::string* out, int16_t node, int16_t connects) {
  *out += std::string(kLeftMargin) + sideBar() + " " + colour(3) + "Node " + colour(0) + ": " + colour(2) +
          padInt5(node) + blanks(28) + label(3, "Connections") + padInt5(connects) + blanks(7) + sideBar() +
          kLineEnd;
}

}  // namespace quillmere

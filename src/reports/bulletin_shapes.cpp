/*
 * Builds the lines of a bulletin by appending bytes to the caller's string, which holds nothing
 * but the text so far. Rows with varying contents go through framedRowRoom, which grows the string
 * once and returns a pointer that put and putBlanks then move along. No shape checks the visible
 * width: callers choose their blanks so that the contents fill the frame, counting a colour code
 * as two bytes but no column. A page starts with pageHead, which leaves the frame open, and
 * bottomRule closes it.
 */
#include "reports/bulletin_shapes.h"

#include <cstring>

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

// Columns between the two bars; rules and blank lines fill it themselves, other rows depend on
// their callers' blanks.
constexpr size_t kInnerWidth = 67;

// The shapes append their pieces straight to the bulletin; no line is put together on the side.
void appendColour(std::string* out, int digit) {
  out->push_back('\x03');
  // The digit must be 0 to 9, since a larger number would give a character that is no digit.
  out->push_back(static_cast<char>('0' + digit));
}

void rule(std::string* out, char left, char right, bool resetColour) {
  out->append(kLeftMargin);
  appendColour(out, 7);
  out->push_back(left);
  out->append(kInnerWidth, kDoubleBar);
  out->push_back(right);
  // Rows and other rules leave colour 7 set, so the rule that ends the frame goes back to colour
  // 0.
  if (resetColour) appendColour(out, 0);
  out->append(kLineEnd);
}

// A framed row of `inner` bytes is made room for at once: the frame is written and the inner bytes
// are put in place by the pieces below, from the pointer returned.
// The opening is the left margin, colour 7 and the bar, as a rule's opening has them.
constexpr char kRowOpening[] = {' ', ' ', ' ', '\x03', '7', kBar};
// Colour 7 is set again here because the inner bytes may have changed it, and the bar would take
// their colour. Neither array ends in a zero byte, so their lengths come from sizeof.
constexpr char kRowClosing[] = {'\x03', '7', kBar, '\r', '\n'};

// The caller must fill exactly `inner` bytes, as resize leaves zero bytes in any place not
// written. The pointer holds only until the string next grows, and the texts put there must not be
// views into *out, which resize may move.
char* framedRowRoom(std::string* out, size_t inner) {
  size_t at = out->size();
  out->resize(at + sizeof kRowOpening + inner + sizeof kRowClosing);
  char* row = out->data() + at;
  std::memcpy(row, kRowOpening, sizeof kRowOpening);
  std::memcpy(row + sizeof kRowOpening + inner, kRowClosing, sizeof kRowClosing);
  return row + sizeof kRowOpening;
}

char* put(char* at, std::string_view text) {
  // An empty view may hold a null pointer, which memcpy must not be given even for a length of 0.
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* putBlanks(char* at, size_t n) {
  std::memset(at, ' ', n);
  return at + n;
}

// The lines that never change, each put together once.
std::string nodeRowLabel() {
  // Unlike label's texts, this one opens with a blank and ends in colour 2 for the node number.
  std::string text = " ";
  appendColour(&text, 3);
  text.append("Node ");
  appendColour(&text, 0);
  text.append(": ");
  appendColour(&text, 2);
  return text;
}

std::string fixedBlankFramedLine() {
  std::string line;
  line.append(kRowOpening, sizeof kRowOpening);
  line.append(kInnerWidth, ' ');
  // Blanks change no colour, so the closing bar needs no code of its own, and the line is two
  // bytes shorter than framedRow would make it.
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
  // The 9 bytes are three colour codes of two bytes, the blank and the two bytes of ": ".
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

void framedRow(std::string* out, std::string_view inner) { put(framedRowRoom(out, inner.size()), inner); }

void framedHeadingRow(std::string* out, size_t a, std::string_view words, size_t b) {
  // The 6 extra bytes are the two colour codes and the blank on either side of the words; only
  // those two blanks show, so a + words + b + 2 should come to 67.
  char* at = framedRowRoom(out, a + words.size() + b + 6);
  at = putBlanks(at, a);
  // The literal is split because a hex escape takes every hex digit after it: "\x034" would be one
  // character.
  at = put(at,
           "\x03"
           "4 ");
  at = put(at, words);
  at = put(at,
           " \x03"
           "0");
  putBlanks(at, b);
}

void labelValueRow(std::string* out, size_t a, std::string_view label, std::string_view value, size_t c) {
  char* at = framedRowRoom(out, a + label.size() + value.size() + c);
  at = putBlanks(at, a);
  at = put(at, label);
  at = put(at, value);
  putBlanks(at, c);
}

void labelValueRow(std::string* out, size_t a, std::string_view label1, std::string_view value1, size_t b,
                   std::string_view label2, std::string_view value2, size_t c) {
  char* at = framedRowRoom(out, a + label1.size() + value1.size() + b + label2.size() + value2.size() + c);
  at = putBlanks(at, a);
  at = put(at, label1);
  at = put(at, value1);
  at = putBlanks(at, b);
  at = put(at, label2);
  at = put(at, value2);
  putBlanks(at, c);
}

void nodeRow(std::string* out, int16_t node, int32_t connects) {
  static const std::string nodeLabel = nodeRowLabel();
  static const std::string connectionsLabel = label(3, "Connections");
  std::string nodeText = padInt5(node);
  std::string connectsText = padLong5(connects);
  // With figures of five characters the visible widths are 8 + 5 + 28 + 14 + 5 + 7 = 67; a longer
  // figure pushes the right bar out.
  labelValueRow(out, 0, nodeLabel, nodeText, 28, connectionsLabel, connectsText, 7);
}

}  // namespace quillmere

// The line shapes every bulletin is built from: banner, headings, the code page 437 frame and its
// rows of labelled figures, with WWIV colour codes (0x03 + digit). Each shape appends one CR LF line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// The author credit of the banner line.
inline constexpr std::string_view kAuthorCredit = "by the Quillmere authors";

/// A WWIV colour code: the byte 0x03 and the digit.
std::string colour(int digit);
/// n blanks.
std::string blanks(size_t n);

void openingLine(std::string* out);
void bannerLine(std::string* out, size_t indent);
void headingLine(std::string* out, size_t indent, std::string_view words);
void topRule(std::string* out);
void midRule(std::string* out);
void bottomRule(std::string* out);
void blankFramedLine(std::string* out);
/// The head of every bulletin and report: the opening line, the banner, the page's heading, the
/// top rule and a blank framed line.
void pageHead(std::string* out, size_t bannerIndent, size_t headingIndent, std::string_view heading);
/// The margin, the coloured bar, the inner bytes as given, the coloured bar.
void framedRow(std::string* out, std::string_view inner);
/// A heading inside the frame: a blanks, the heading words in colour 4, b blanks.
void framedHeadingRow(std::string* out, size_t a, std::string_view words, size_t b);
/// a blanks, label, value, c blanks.
void labelValueRow(std::string* out, size_t a, std::string_view label, std::string_view value, size_t c);
/// a blanks, label1, value1, b blanks, label2, value2, c blanks.
void labelValueRow(std::string* out, size_t a, std::string_view label1, std::string_view value1, size_t b,
                   std::string_view label2, std::string_view value2, size_t c);
/// The row that opens a node's block: its number and its connections.
void nodeRow(std::string* out, int16_t node, int32_t connects);

/// A label: colour digit, words, " ^C0: ^C1".
std::string label(int colourDigit, std::string_view words);

}  // namespace quillmere

// Text set into HTML and SVG markup: the five characters markup gives a meaning replaced, so a
// bulletin's text, a page title or a chart caption shows as it is written.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

/// The text with &, <, >, " and ' replaced by character references.
std::string htmlEscape(std::string_view text);

}  // namespace quillmere

/*
 * Copies text in a single pass, swapping the characters found in a small table; output is not
 * scanned again, so the ampersand that begins a reference is not itself escaped.
 */
#include "common/html_escape.h"

#include <algorithm>
#include <iterator>

namespace quillmere {

std::string htmlEscape(std::string_view text) {
  struct Reference {
    char c;
    std::string_view text;
  };
  static constexpr Reference kReferences[] = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
  };
  std::string out;
  // A lower bound only: a reference is longer than its character.
  out.reserve(text.size());
  for (char c : text) {
    const Reference* found =
        std::find_if(std::begin(kReferences), std::end(kReferences), [c](const Reference& r) { return r.c == c; });
    if (found != std::end(kReferences)) {
      out += found->text;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillmere

/*
 * Copies getenv's text into the caller's string, which stays unchanged on false.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace quillmere::platform {

bool environmentValue(std::string_view name, std::string* value) {
  // A string_view may lack the ending NUL that getenv needs.
  const char* text = std::getenv(std::string(name).c_str());
  if (text == nullptr || *text == '\0') return false;
  *value = text;
  return true;
}

}  // namespace quillmere::platform

// The process's environment as the rest of the program sees it: a variable's text, if it is set.
// The sysop's choices that belong to one run and not to the configuration come this way.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform {

/// The value of the environment variable in *value; false when it is not set or empty.
bool environmentValue(std::string_view name, std::string* value);

}  // namespace quillmere::platform

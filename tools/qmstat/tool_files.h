// Files as the two tools take them from their command lines: host paths read whole, and the name
// a page or chart is titled with.
#pragma once

#include <string>

namespace quillmere {

/// The whole file at a host path; false, with *err naming the path and the cause, when it is a
/// directory or cannot be opened or read.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* err);
/// The last component of a path, after its last "/" or "\".
std::string baseName(const std::string& path);

}  // namespace quillmere

// Files as the two tools take them from their command lines: host paths read whole, the name a
// page or chart is titled with, and the one write of the result to standard output.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

/// The whole file at a host path; false, with *err naming the path and the cause, when it is a
/// directory or cannot be opened or read.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* err);
/// The last component of a path, after its last "/" or "\".
std::string baseName(std::string_view path);
/// Writes the text to standard output and flushes it; false when the output took it not whole.
bool writeStandardOutput(std::string_view text);

}  // namespace quillmere

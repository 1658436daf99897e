// Files as the two tools take them from their command lines: host paths read whole, and the name
// a page or chart is titled with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// The most a file the tools read may hold. A yearly file of every node number in every month is
/// 65,536 x 12 records of 58 bytes, 46 MB; a bulletin is a few kilobytes, a report of all nodes
/// a few megabytes. Anything longer is no file of theirs, and would take gigabytes to show.
constexpr uint64_t kToolFileLimit = uint64_t{64} << 20;

/// The whole file at a host path (links followed). False, with *err one line naming the path and
/// the cause, when it is not there or cannot be read, is a directory, a FIFO, a device or anything
/// but a regular file, is longer than kToolFileLimit, or does not fit in memory.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* err);
/// The last component of a path, after its last "/" or "\".
std::string baseName(std::string_view path);

}  // namespace quillmere

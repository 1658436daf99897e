/*
 * Reads a command-line file into memory after refusing, in turn, a missing path, a directory, a
 * special file and an oversized one, each with its own message.
 */
#include "common/tool_files.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/files.h"

namespace quillmere {

bool readWholeFile(const std::string& path, std::string* bytes, std::string* err) {
  // A FIFO or a device would hold the tool or feed it for ever: only a regular file is read.
  platform::HostFile file;
  if (!platform::openHostFile(path, &file, err)) return false;
  // A missing path gets past the open as kind none, so its message is made here.
  if (file.kind == platform::EntryKind::none) {
    *err = "cannot open " + path + ": " + std::strerror(ENOENT);
    return false;
  }
  if (file.kind == platform::EntryKind::directory) {
    *err = path + " is a directory";
    return false;
  }
  if (file.kind != platform::EntryKind::regular) {
    *err = path + " is " + platform::wrongKindName(file.kind);
    return false;
  }
  std::string tooLong = path + " is longer than the " + std::to_string(kToolFileLimit >> 20) +
                        " MB that a statistics file or a bulletin can be";
  // The known length is tested before reading, so an oversized file costs no memory.
  if (file.length > kToolFileLimit) {
    *err = tooLong + " (" + std::to_string(file.length) + " bytes)";
    return false;
  }
  try {
    if (!platform::readHostFile(path, &file, kToolFileLimit, bytes, err)) return false;
  } catch (const std::bad_alloc&) {
    *err = "out of memory while reading " + path;
    return false;
  }
  // Tested again on what was read, as a file can grow after its length was taken.
  if (bytes->size() > kToolFileLimit) {
    *err = tooLong;
    return false;
  }
  return true;
}

std::string baseName(std::string_view path) {
  // With no separator the whole path is the name; a path ending in one gives an empty name.
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace quillmere

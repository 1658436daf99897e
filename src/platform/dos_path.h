// DOS path texts as the BBS writes them, joined as text: the host paths they stand for are found by
// the file operations (files.h).
#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform {

/// A directory text and a file name joined; a directory that ends with no separator ("\", "/" or
/// the ":" of a drive) gets a "\", and an empty one names the current directory.
inline std::string joinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += name;
  return path;
}

}  // namespace quillmere::platform

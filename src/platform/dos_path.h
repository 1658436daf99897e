// DOS path texts as the BBS writes them, joined as text: the host paths they stand for are found by
// the file operations (files.h).
#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform {

/// True for the separators of a DOS path: "\" and "/".
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

/// The drive a DOS path begins with ("C:" or "c:") as its capital letter; 0 when it names none.
inline char pathDrive(std::string_view dosPath) {
  if (dosPath.size() < 2 || dosPath[1] != ':') return 0;
  char c = dosPath[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c & ~0x20) : 0;
}

/// The next name of a path from *at on, past the separators before it; empty at the path's end.
inline std::string_view nextPathName(std::string_view path, size_t* at) {
  while (*at < path.size() && isPathSeparator(path[*at])) ++*at;
  size_t start = *at;
  while (*at < path.size() && !isPathSeparator(path[*at])) ++*at;
  return path.substr(start, *at - start);
}

/// A directory text and a file name joined; a directory that ends with no separator ("\", "/" or
/// the ":" of a drive) gets a "\", and an empty one names the current directory.
inline std::string joinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !isPathSeparator(path.back()) && path.back() != ':') path += '\\';
  path += name;
  return path;
}

/// The same text, letters a-z taken as A-Z: how DOS compares the names of its files, and the BBS
/// those of its networks.
inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace quillmere::platform

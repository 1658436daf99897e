// Test support: the files of a BBS's NETLOG directory, hidden ones too (but for the empty lock
// file), for comparisons of what a run left there with what another run left.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace quillmere::testing {

// The names in NETLOG with their bytes, but for the lock file; a name that is no regular file as
// "<not a regular file>".
using Netlog = std::map<std::string, std::string>;

inline Netlog netlogOf(const std::filesystem::path& bbs) {
  Netlog files;
  for (const auto& entry : std::filesystem::directory_iterator(bbs / "NETLOG")) {
    if (isLockFile(entry.path())) continue;
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? readFile(entry.path()) : std::string("<not a regular file>");
  }
  return files;
}

}  // namespace quillmere::testing

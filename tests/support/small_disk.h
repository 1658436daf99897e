// Test support: a small disk of the test's own, a tmpfs mounted over a directory, to fill up to the
// last page (root only).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quillmere::testing {

// A mount point owned by a test: unmounted, lazily, whatever the test's outcome.
struct Mount {
  std::filesystem::path point;
  bool mounted = false;
  ~Mount() {
    if (mounted) (void)!std::system(("umount -l '" + point.string() + "' 2>/dev/null").c_str());
  }
};

// A small tmpfs over dir, holding dir's files. False, with the reason, where no mount is allowed.
inline bool mountSmallDisk(const std::filesystem::path& dir, const std::string& size, Mount* mount, std::string* why) {
  if (::geteuid() != 0) {
    *why = "mounting a small tmpfs needs root";
    return false;
  }
  TempDir saved;
  std::filesystem::copy(dir, saved.path() / "files", std::filesystem::copy_options::recursive);
  std::string command = "mount -t tmpfs -o size=" + size + " tmpfs '" + dir.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    *why = "this machine does not allow mounting a tmpfs (no CAP_SYS_ADMIN?)";
    return false;
  }
  mount->point = dir;
  mount->mounted = true;
  std::filesystem::copy(saved.path() / "files", dir, std::filesystem::copy_options::recursive);
  return true;
}

// Fills the disk that holds dir to the last byte, then frees the given number of pages.
inline void fillDisk(const std::filesystem::path& dir, uintmax_t freePages = 0) {
  (void)!std::system(("cat /dev/zero > '" + (dir / "FILLER").string() + "' 2>/dev/null").c_str());
  std::filesystem::resize_file(dir / "FILLER", std::filesystem::file_size(dir / "FILLER") - freePages * 4096);
}

}  // namespace quillmere::testing

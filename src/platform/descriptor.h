// The POSIX side's open file descriptor that closes itself, for the platform files that open one.
#pragma once

#include <unistd.h>

namespace quillmere::platform {

/// An open descriptor (or -1) that closes itself unless it is handed on.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  /// The descriptor, no longer closed here.
  int release() {
    int d = fd;
    fd = -1;
    return d;
  }
};

}  // namespace quillmere::platform

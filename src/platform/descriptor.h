// An open file of the operating system as the platform layer keeps it: a POSIX file descriptor or
// a Windows handle. Both fit one integer, and both systems call "none" -1 (INVALID_HANDLE_VALUE on
// Windows), so the one type serves both sides without the system's headers.
#pragma once

#include <cstdint>

namespace quillmere::platform {

/// An open file (or none) that closes itself unless it is handed on.
struct Descriptor {
  std::intptr_t native = -1;  // the descriptor, or the HANDLE's value; -1 for none

  Descriptor() = default;
  explicit Descriptor(std::intptr_t opened) : native(opened) {}
  Descriptor(Descriptor&& other) noexcept : native(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      close();
      native = other.release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  bool isOpen() const { return native != -1; }
  /// The file, no longer closed here.
  std::intptr_t release() {
    std::intptr_t opened = native;
    native = -1;
    return opened;
  }
  /// Closes the file now; nothing happens when none is open. (Each system's file code defines it.)
  void close();
};

}  // namespace quillmere::platform

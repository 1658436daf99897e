// An advisory lock on a directory, held by one run at a time: two runs in the same BBS directory
// (a sysop's manual run during the nightly event) take turns instead of interleaving their updates
// of the statistics. The lock lives on the directory itself, so it leaves no file behind, and the
// operating system lets go of it when the run ends, however it ends.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform {

/// The lock while it is held; it lets go when it goes out of scope.
struct DirectoryLock {
  int fd = -1;  // the directory, open while the lock is held

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
};

/// Takes the lock on an existing directory, waiting up to waitMilliseconds while another run holds
/// it. *held false (and true returned) when there is no such directory: nothing there to guard.
/// False with *busy true when the other run still held it at the end of the wait; false with
/// *busy false and *err set when the directory cannot be opened or locked.
bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err);
/// Lets go of the lock early; nothing happens when none is held.
void unlockDirectory(DirectoryLock* lock);

}  // namespace quillmere::platform

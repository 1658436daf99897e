// An advisory lock on a directory, held by one run at a time: two runs in the same BBS directory
// (a sysop's manual run during the nightly event) take turns instead of interleaving their updates
// of the statistics, and so do runs of two BBS directories that write into one /P directory. The
// lock is a byte-range lock on byte 0 of a hidden lock file in the directory, .quillmere-lock,
// taken the same way on both systems, so a Linux run and a Windows run (under wine) on one tree
// take turns too. The run makes the file when there is none, and it stays: locked and unlocked,
// never deleted, so that the name a waiting run opened is always the file that the run before it
// locked. The operating system lets go of the lock when the run ends, however it ends. The lock
// file is only ever opened as itself: a link, a file of another kind or one with other names (hard
// links) there ends the run instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace quillmere::platform {

/// The lock while it is held; it lets go when it goes out of scope.
struct DirectoryLock {
  Descriptor file;      // the lock file, open while the lock is held
  uint64_t device = 0;  // the lock file's device (the volume on Windows) and number there
  uint64_t fileNumber = 0;

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
};

/// Takes the lock on an existing directory, waiting up to waitMilliseconds while another run holds
/// it. *held false (and true returned) when there is no such directory, or when this run may not
/// make a file there: nothing there for it to guard. False with *busy true when the other run
/// still held it at the end of the wait; false with *busy false and *err set when the directory
/// or its lock file cannot be opened or locked, or the lock file is a link or not a regular file
/// of one name.
bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err);
/// lockDirectory while the lock `other` is held: when both directories are one (named twice, or
/// through a link), `other` guards it already and nothing more is taken (*held false).
bool lockDirectoryBeside(const DirectoryLock& other, std::string_view dosPath, int waitMilliseconds,
                         DirectoryLock* lock, bool* held, bool* busy, std::string* err);
/// Lets go of the lock early; the lock file stays. Nothing happens when none is held.
void unlockDirectory(DirectoryLock* lock);

}  // namespace quillmere::platform

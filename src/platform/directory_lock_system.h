// Inside the platform layer: what the two systems' directory locks share (the lock file's name,
// how a message names it, how often a waiting run tries again, the lock taken), and the one
// taking of the lock that each system provides (directory_lock_posix.cpp,
// directory_lock_windows.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/directory_lock.h"
#include "platform/files.h"

namespace quillmere::platform {

/// The lock file's name in the directory it guards.
inline constexpr char kLockFileName[] = ".quillmere-lock";
/// A run that finds the lock held tries again this often.
inline constexpr int kLockPollMilliseconds = 50;

/// Each system's own taking of the lock: lockDirectory without `other`, lockDirectoryBeside with it.
bool takeLock(const DirectoryLock* other, std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock,
              bool* held, bool* busy, std::string* err);
/// True when `other` holds the lock on the lock file of that identity.
bool heldBy(const DirectoryLock* other, uint64_t device, uint64_t fileNumber);
/// Makes *lock the held lock on the open lock file of that identity.
void holdLock(Descriptor* file, uint64_t device, uint64_t fileNumber, DirectoryLock* lock, bool* held);
/// The lock file as a DOS path in the directory dosPath: "NETLOG\.quillmere-lock".
std::string lockFilePath(std::string_view dosPath);
/// "NETLOG\.quillmere-lock: is a symbolic link; ...": a lock file of the wrong kind.
std::string notALockFile(std::string_view dosPath, EntryKind kind);
/// "NETLOG\.quillmere-lock: has other names (hard links) too; ...".
std::string lockFileWithOtherNames(std::string_view dosPath);
/// "NETLOG: cannot lock the directory: why".
std::string cannotLock(std::string_view dosPath, const std::string& why);

}  // namespace quillmere::platform

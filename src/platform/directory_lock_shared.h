// What the two systems' directory locks share inside the platform layer: the lock file's name,
// how a message names it, how often a waiting run tries again, and the two ways to take a lock,
// over the one each system provides.
#pragma once

#include <string>
#include <string_view>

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
/// The lock file as a DOS path in the directory dosPath: "NETLOG\.quillmere-lock".
std::string lockFilePath(std::string_view dosPath);
/// The DOS path of the names a Windows run gives the lock file to let go of it (the lock file's
/// own name followed by "." and six letters and digits), as removeLeftTemporaries takes it.
std::string lockFileLeftoversPath(std::string_view dosPath);
/// "NETLOG\.quillmere-lock: is a symbolic link; ...": a lock file of the wrong kind.
std::string notALockFile(std::string_view dosPath, EntryKind kind);
/// "NETLOG\.quillmere-lock: has other names (hard links) too; ...".
std::string lockFileWithOtherNames(std::string_view dosPath);
/// "NETLOG: cannot lock the directory: why".
std::string cannotLock(std::string_view dosPath, const std::string& why);

}  // namespace quillmere::platform

// The directory lock's names, messages and entry points, the same on both systems.
#include "platform/directory_lock_shared.h"

namespace quillmere::platform {

namespace {

// The directory text with the separator a file name needs after it.
std::string inDirectory(std::string_view dosPath) {
  std::string path(dosPath);
  // An empty path stays empty, so the file name alone is relative to the current directory. "C:"
  // also gets no separator, since "C:\" would mean the drive's root instead of its current
  // directory. "NETLOG" becomes "NETLOG\".
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  return path;
}

}  // namespace

bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err) {
  return takeLock(nullptr, dosPath, waitMilliseconds, lock, held, busy, err);
}

bool lockDirectoryBeside(const DirectoryLock& other, std::string_view dosPath, int waitMilliseconds,
                         DirectoryLock* lock, bool* held, bool* busy, std::string* err) {
  // Passing the held lock lets takeLock compare lock file identities before it tries to lock;
  // otherwise a directory named twice would make the run wait on itself.
  return takeLock(&other, dosPath, waitMilliseconds, lock, held, busy, err);
}

std::string lockFilePath(std::string_view dosPath) { return inDirectory(dosPath) + kLockFileName; }

// The + 1 skips the name's leading dot: "NETLOG" gives "NETLOG\quillmere-lock".
std::string lockFileLeftoversPath(std::string_view dosPath) { return inDirectory(dosPath) + (kLockFileName + 1); }

std::string notALockFile(std::string_view dosPath, EntryKind kind) {
  std::string what = entryKindName(kind);
  // A link may well lead to a regular file, so the added words would mislead there; it is refused
  // for being a link.
  if (kind != EntryKind::link) what += ", not a regular file";
  return lockFilePath(dosPath) + ": is " + what +
         "; the lock of a run is a regular file of this name, which it makes, locks and deletes only as itself "
         "(remove it)";
}

std::string lockFileWithOtherNames(std::string_view dosPath) {
  return lockFilePath(dosPath) +
         ": has other names (hard links) too; the lock of a run is a file of this one name, which it makes, locks "
         "and deletes only as itself (remove it)";
}

// Names the directory, not the lock file, in front of the caller's reason.
std::string cannotLock(std::string_view dosPath, const std::string& why) {
  return std::string(dosPath) + ": cannot lock the directory: " + why;
}

}  // namespace quillmere::platform

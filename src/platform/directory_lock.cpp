// The directory lock's names, messages and entry points, the same on both systems.
#include "platform/directory_lock.h"

#include <utility>

#include "platform/directory_lock_system.h"
#include "platform/dos_path.h"

namespace quillmere::platform {

bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err) {
  // No other lock is held, so there is none to compare the directory's lock file with.
  return takeLock(nullptr, dosPath, waitMilliseconds, lock, held, busy, err);
}

bool lockDirectoryBeside(const DirectoryLock& other, std::string_view dosPath, int waitMilliseconds,
                         DirectoryLock* lock, bool* held, bool* busy, std::string* err) {
  return takeLock(&other, dosPath, waitMilliseconds, lock, held, busy, err);
}

// Harmless after an early unlockDirectory, since closing a descriptor that holds no file does
// nothing.
DirectoryLock::~DirectoryLock() { unlockDirectory(this); }

// Closing the lock file lets go of its lock, on both systems.
void unlockDirectory(DirectoryLock* lock) { lock->file.close(); }

// Compares the lock file's identity rather than its path, so a directory reached by two names is
// recognised as one. Both numbers are needed, as a file number is unique only within its device.
// The isOpen test matters because unlockDirectory leaves the old numbers in place.
bool heldBy(const DirectoryLock* other, uint64_t device, uint64_t fileNumber) {
  return other != nullptr && other->file.isOpen() && other->device == device && other->fileNumber == fileNumber;
}

// Takes over the open file: the caller's descriptor is left at -1 and will not close it, while a
// file that lock held before is closed by the move.
void holdLock(Descriptor* file, uint64_t device, uint64_t fileNumber, DirectoryLock* lock, bool* held) {
  lock->file = std::move(*file);
  lock->device = device;
  lock->fileNumber = fileNumber;
  *held = true;
}

std::string lockFilePath(std::string_view dosPath) { return joinDosPath(dosPath, kLockFileName); }

std::string notALockFile(std::string_view dosPath, EntryKind kind) {
  return lockFilePath(dosPath) + ": is " + wrongKindName(kind) +
         "; the lock of a run is a regular file of this name, which it makes and locks only as itself (remove it)";
}

std::string lockFileWithOtherNames(std::string_view dosPath) {
  return lockFilePath(dosPath) +
         ": has other names (hard links) too; the lock of a run is a file of this one name, which it makes and "
         "locks only as itself (remove it)";
}

// Names the directory itself, where the two messages above name the lock file in it.
std::string cannotLock(std::string_view dosPath, const std::string& why) {
  return std::string(dosPath) + ": cannot lock the directory: " + why;
}

}  // namespace quillmere::platform

// The run's lock on a directory on Windows: LockFileEx on byte 0 of the lock file, which wine
// takes as a lock on the host's file, so that a Linux run on the same tree and this one exclude
// each other. The lock file is opened as itself and must be a regular file of one name; it is
// made only where no name is (CREATE_NEW makes nothing through a link), and at the end it is
// renamed out of the way while the lock is still held, then deleted through its own handle: a
// file opened by a waiting run cannot lose its name only after its lock was let go.
#include <windows.h>

#include <string>

#include "platform/directory_lock.h"
#include "platform/directory_lock_system.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/files_windows.h"
#include "platform/system_text_windows.h"

namespace quillmere::platform {

namespace {

// The lock file's identity, as the directory lock keeps it.
uint64_t volumeOf(const OpenedName& opened) { return opened.information.dwVolumeSerialNumber; }
uint64_t fileNumberOf(const OpenedName& opened) {
  return (static_cast<uint64_t>(opened.information.nFileIndexHigh) << 32) | opened.information.nFileIndexLow;
}

// True when the name still holds the file of that identity: a run that waited on a lock file finds
// it gone (or another there) once the run before it let go.
bool nameHolds(const std::string& path, uint64_t volume, uint64_t fileNumber) {
  Descriptor file;
  OpenedName opened;
  DWORD error = 0;
  return openAsItself(path, 0, &file, &opened, &error) && opened.kind == EntryKind::regular &&
         volumeOf(opened) == volume && fileNumberOf(opened) == fileNumber;
}

}  // namespace

bool takeLock(const DirectoryLock* other, std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock,
              bool* held, bool* busy, std::string* err) {
  *held = false;
  *busy = false;
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  DWORD attributes = ::GetFileAttributesW(wide(host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
  std::string path = joinDosPath(host, kLockFileName);
  // Polled rather than blocking, so the wait has an end.
  int dangling = 0;
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    Descriptor file;
    OpenedName opened;
    DWORD error = 0;
    bool open = openAsItself(path, GENERIC_READ | GENERIC_WRITE, &file, &opened, &error);
    if (!open && error == ERROR_ACCESS_DENIED) {
      // Not to be opened for writing: a directory, say, is told as what it is.
      Descriptor look;
      OpenedName seen;
      DWORD ignored = 0;
      if (openAsItself(path, 0, &look, &seen, &ignored) && seen.kind != EntryKind::regular) {
        *err = notALockFile(dosPath, seen.kind);
        return false;
      }
    }
    if (!open && isMissing(error)) {
      file = descriptorOf(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
      error = file.isOpen() ? ERROR_SUCCESS : ::GetLastError();
      open = file.isOpen() && whatWasOpened(handleOf(file), path, &opened, &error);
      // This run may not make a file there: nothing there for it to guard.
      if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return true;
      // The name is there, yet opens as nothing: twice in a row, and it is a link that leads nowhere.
      dangling = error == ERROR_FILE_EXISTS ? dangling + 1 : 0;
      if (dangling == 2) {
        *err = notALockFile(dosPath, EntryKind::link);
        return false;
      }
    }
    bool taken = error == ERROR_SHARING_VIOLATION;  // a run of an older version, which shared nothing
    bool passing = error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS;  // on its way out, or just made
    if (open) {
      if (opened.kind != EntryKind::regular) {
        *err = notALockFile(dosPath, opened.kind);
        return false;
      }
      if (opened.links != 1) {
        *err = lockFileWithOtherNames(dosPath);
        return false;
      }
      if (heldBy(other, volumeOf(opened), fileNumberOf(opened))) return true;
      OVERLAPPED first = {};
      if (::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        if (nameHolds(path, volumeOf(opened), fileNumberOf(opened))) {
          holdLock(dosPath, &file, path, volumeOf(opened), fileNumberOf(opened), lock, held);
          return true;
        }
        passing = true;  // locked but gone: the run before let go as this one got the lock
      } else {
        error = ::GetLastError();
        taken = error == ERROR_LOCK_VIOLATION;
      }
    }
    if (!taken && !passing) {
      *err = cannotLock(dosPath, systemMessage(error));
      return false;
    }
    if (waited >= waitMilliseconds) {
      *busy = taken || open;
      if (!*busy) *err = cannotLock(dosPath, systemMessage(error));
      return false;
    }
    if (!open || taken) ::Sleep(kLockPollMilliseconds);
  }
}

void letGo(DirectoryLock* lock) {
  // Windows takes a file's name away only when its last handle closes, after the lock has gone:
  // so the name goes first, by a rename while the lock is held, and the file under its new name
  // is then deleted as itself. A run that waits on this file finds it gone once the lock is its
  // own. Nothing is deleted but a file that is still this very one.
  if (!nameHolds(lock->host, lock->device, lock->fileNumber)) return;
  std::string directory;
  std::string name;
  splitHostPath(lock->host, &directory, &name);
  std::string away = pathInDirectory(directory, std::string(kLockFileName) + "." + nameSuffix());
  if (::MoveFileExW(wide(lock->host).c_str(), wide(away).c_str(), 0) &&
      nameHolds(away, lock->device, lock->fileNumber)) {
    OpenedName opened;
    DWORD error = 0;
    deleteAsItself(away, &opened, &error);
  }
}

}  // namespace quillmere::platform

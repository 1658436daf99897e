// The run's lock on a directory on Windows: LockFileEx on byte 0 of the lock file, which wine
// takes as a lock on the host's file, so that a Linux run on the same tree and this one exclude
// each other. The lock file is opened as itself and must be a regular file of one name; it is
// made only where no name is (CREATE_NEW makes nothing through a link), and at the end it is
// renamed out of the way while the lock is still held, then deleted through its own handle: a
// file opened by a waiting run cannot lose its name only after its lock was let go.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/directory_lock.h"
#include "platform/directory_lock_shared.h"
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
  FileHandle file;
  OpenedName opened;
  DWORD error = 0;
  return openAsItself(path, 0, &file, &opened, &error) && opened.kind == EntryKind::regular &&
         volumeOf(opened) == volume && fileNumberOf(opened) == fileNumber;
}

// Six letters and digits for the name the lock file takes on its way out.
std::string awaySuffix() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long seed = ::GetTickCount64() * 2654435761ULL ^
                            (static_cast<unsigned long long>(::GetCurrentProcessId()) * 0x9E3779B97F4A7C15ULL);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += letters[seed % 36];
    seed /= 36;
  }
  return suffix;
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
  std::string path =
      host + (host.back() == '\\' || host.back() == '/' || host.back() == ':' ? "" : "\\") + kLockFileName;
  // Polled rather than blocking, so the wait has an end.
  int dangling = 0;
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    FileHandle file;
    OpenedName opened;
    DWORD error = 0;
    bool open = openAsItself(path, GENERIC_READ | GENERIC_WRITE, &file, &opened, &error);
    if (!open && error == ERROR_ACCESS_DENIED) {
      // Not to be opened for writing: a directory, say, is told as what it is.
      FileHandle look;
      OpenedName seen;
      DWORD ignored = 0;
      if (openAsItself(path, 0, &look, &seen, &ignored) && seen.kind != EntryKind::regular) {
        *err = notALockFile(dosPath, seen.kind);
        return false;
      }
    }
    if (!open && isMissing(error)) {
      file.handle = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
      error = file.handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
      open = file.handle != INVALID_HANDLE_VALUE && whatWasOpened(file.handle, path, &opened, &error);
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
      if (other != nullptr && other->fd >= 0 && other->device == volumeOf(opened) &&
          other->file == fileNumberOf(opened)) {
        return true;
      }
      OVERLAPPED first = {};
      if (::LockFileEx(file.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        if (nameHolds(path, volumeOf(opened), fileNumberOf(opened))) {
          // The descriptor of the C runtime owns the handle from here on.
          HANDLE handle = file.release();
          int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
          if (fd < 0) {
            ::CloseHandle(handle);
            *err = cannotLock(dosPath, "the C runtime has no descriptor left");
            return false;
          }
          lock->fd = fd;
          lock->host = path;
          lock->device = volumeOf(opened);
          lock->file = fileNumberOf(opened);
          *held = true;
          // A run killed while it let go left the lock file under its name on the way out.
          removeLeftTemporaries(lockFileLeftoversPath(dosPath));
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

DirectoryLock::~DirectoryLock() { unlockDirectory(this); }

void unlockDirectory(DirectoryLock* lock) {
  if (lock->fd < 0) return;
  // Windows takes a file's name away only when its last handle closes, after the lock has gone:
  // so the name goes first, by a rename while the lock is held, and the file under its new name
  // is then deleted as itself. A run that waits on this file finds it gone once the lock is its
  // own. Nothing is deleted but a file that is still this very one.
  if (nameHolds(lock->host, lock->device, lock->file)) {
    size_t cut = lock->host.find_last_of("\\/:");
    std::string away = lock->host.substr(0, cut + 1) + kLockFileName + "." + awaySuffix();
    if (::MoveFileExW(wide(lock->host).c_str(), wide(away).c_str(), 0) && nameHolds(away, lock->device, lock->file)) {
      OpenedName opened;
      DWORD error = 0;
      deleteAsItself(away, &opened, &error);
    }
  }
  ::_close(lock->fd);
  lock->fd = -1;
}

}  // namespace quillmere::platform

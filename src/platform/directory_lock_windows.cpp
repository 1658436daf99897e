// The run's lock on a directory on Windows: LockFileEx on byte 0 of the lock file, which wine
// takes as a lock on the host's file, so that a Linux run on the same tree and this one exclude
// each other. The lock file is opened as itself and must be a regular file of one name; it is
// made only where no name is (CREATE_NEW makes nothing through a link).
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

// How an attempt to open the lock file went.
enum class Opening { open, again, nothingToGuard, failed };

// Opens the lock file as itself for reading and writing (a lock needs it), making it where no name
// is. Again when another run made it meanwhile, or a run of an older version holds it open without
// sharing it or deletes it on its way out; nothingToGuard when this run may not make a file there.
Opening openLockFile(const std::string& path, std::string_view dosPath, Descriptor* file, OpenedName* opened,
                     DWORD* error, std::string* err) {
  if (openAsItself(path, GENERIC_READ | GENERIC_WRITE, file, opened, error)) return Opening::open;
  file->close();
  if (isMissing(*error)) {
    *file = descriptorOf(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN, nullptr));
    *error = file->isOpen() ? ERROR_SUCCESS : ::GetLastError();
    if (file->isOpen() && whatWasOpened(handleOf(*file), path, opened, error)) return Opening::open;
    file->close();
    if (*error == ERROR_ACCESS_DENIED || *error == ERROR_WRITE_PROTECT) return Opening::nothingToGuard;
    if (*error == ERROR_FILE_EXISTS) return Opening::again;
  }
  // Not to be opened for writing: a directory or a socket, say, is told as what it is.
  NameFacts facts;
  SystemError ignored = 0;
  if (lookUpName(path, FileRole::own, &facts, &ignored) && facts.kind != EntryKind::none &&
      facts.kind != EntryKind::regular) {
    *err = notALockFile(dosPath, facts.kind);
    return Opening::failed;
  }
  if (*error == ERROR_SHARING_VIOLATION || *error == ERROR_ACCESS_DENIED) return Opening::again;
  *err = cannotLock(dosPath, systemMessage(*error));
  return Opening::failed;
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
  Descriptor file;
  OpenedName opened;
  DWORD error = 0;
  // Polled rather than blocking, so the wait has an end.
  for (int waited = 0, madeMeanwhile = 0;; waited += kLockPollMilliseconds) {
    if (!file.isOpen()) {
      Opening opening = openLockFile(path, dosPath, &file, &opened, &error, err);
      if (opening == Opening::nothingToGuard) return true;
      if (opening == Opening::failed) return false;
      // Made meanwhile by another run: opened again at once. A name that is there, yet opens as
      // nothing, twice in a row: a link that leads nowhere.
      madeMeanwhile = error == ERROR_FILE_EXISTS ? madeMeanwhile + 1 : 0;
      if (madeMeanwhile == 2) {
        *err = notALockFile(dosPath, EntryKind::link);
        return false;
      }
      if (madeMeanwhile == 1) continue;
      if (opening == Opening::open && opened.kind != EntryKind::regular) {
        *err = notALockFile(dosPath, opened.kind);
        return false;
      }
      if (opening == Opening::open && opened.links != 1) {
        *err = lockFileWithOtherNames(dosPath);
        return false;
      }
    }
    if (file.isOpen()) {
      uint64_t volume = opened.information.dwVolumeSerialNumber;
      uint64_t fileNumber =
          (static_cast<uint64_t>(opened.information.nFileIndexHigh) << 32) | opened.information.nFileIndexLow;
      if (heldBy(other, volume, fileNumber)) return true;
      OVERLAPPED first = {};
      if (::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        holdLock(&file, volume, fileNumber, lock, held);
        return true;
      }
      error = ::GetLastError();
      if (error != ERROR_LOCK_VIOLATION) {
        *err = cannotLock(dosPath, systemMessage(error));
        return false;
      }
    }
    if (waited >= waitMilliseconds) {
      // Held by another run, or open in one that shares nothing; a file that would not open for
      // some other reason says why.
      *busy = error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION;
      if (!*busy) *err = cannotLock(dosPath, systemMessage(error));
      return false;
    }
    ::Sleep(kLockPollMilliseconds);
  }
}

}  // namespace quillmere::platform

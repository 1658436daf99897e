// The run's lock on a directory on Windows. A directory cannot carry a byte-range lock there, so
// the lock is a hidden file in it that the system deletes when its one handle closes: opened with
// no sharing and FILE_FLAG_DELETE_ON_CLOSE, held locked with LockFileEx. A second run cannot open
// it while the first holds it, and whenever and however the first run ends, the system closes the
// handle and the file is gone. Only a machine that stops dead can leave it behind; the next run
// then opens it again and it goes when that run ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/system_text_windows.h"

namespace quillmere::platform {

namespace {

// The name of the lock file in the directory it guards.
constexpr char kLockName[] = ".quillmere-lock";

}  // namespace

bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err) {
  *held = false;
  *busy = false;
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  DWORD attributes = ::GetFileAttributesW(wide(host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
  std::string path = host + (host.back() == '\\' || host.back() == '/' || host.back() == ':' ? "" : "\\") + kLockName;
  // Polled rather than blocking, so the wait has an end. While the other run's handle closes, its
  // file may for a moment be on its way out and refuse to open: that too is waited out.
  constexpr int kPollMilliseconds = 50;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int waited = 0;; waited += kPollMilliseconds) {
    handle = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    if (handle != INVALID_HANDLE_VALUE) {
      OVERLAPPED whole = {};
      if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) break;
      error = ::GetLastError();
      ::CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
    }
    bool taken = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    bool passing = error == ERROR_ACCESS_DENIED;
    if ((!taken && !passing) || waited >= waitMilliseconds) {
      *busy = taken;
      if (!*busy) *err = std::string(dosPath) + ": cannot lock the directory: " + systemMessage(error);
      return false;
    }
    ::Sleep(kPollMilliseconds);
  }
  // The descriptor of the C runtime owns the handle from here on.
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    *err = std::string(dosPath) + ": cannot lock the directory";
    return false;
  }
  lock->fd = fd;
  *held = true;
  return true;
}

DirectoryLock::~DirectoryLock() { unlockDirectory(this); }

void unlockDirectory(DirectoryLock* lock) {
  if (lock->fd < 0) return;
  // Closing the only handle lets go of the lock and deletes the file.
  ::_close(lock->fd);
  lock->fd = -1;
}

}  // namespace quillmere::platform

// The run's lock on a directory on POSIX systems: an exclusive fcntl lock on byte 0 of the lock
// file, held by the open file description (so that a second lock in the same process waits as
// another run's would). Wine takes the Windows build's LockFileEx as the same kind of lock on the
// host, so a Windows run under wine and this one exclude each other.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/descriptor.h"
#include "platform/directory_lock_system.h"
#include "platform/files.h"

namespace quillmere::platform {

namespace {

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;  // held by the process: one run takes each lock once
#endif

// Opens the lock file in the directory for writing (a write lock needs it), without following a
// link or waiting, and makes sure it is a regular file of one name, so that the lock never lies on
// another file. Where there is none it is made, with O_EXCL: nothing is ever made through a link.
// A new file gets the directory's owner, group and read and write permissions, so that every run
// that may write in the directory may open it. -1 with *err set, or with *readOnly when this run
// may not write in the directory.
int openLockFile(int directory, const struct stat& where, std::string_view dosPath, bool* readOnly, std::string* err) {
  for (;;) {
    int fd = ::openat(directory, kLockFileName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::openat(directory, kLockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST) continue;  // another run made it meanwhile
      if (fd >= 0) {
        if (::geteuid() == 0) (void)::fchown(fd, where.st_uid, where.st_gid);
        (void)::fchmod(fd, where.st_mode & 0666);
      }
    }
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS) &&
        ::faccessat(directory, ".", W_OK, AT_EACCESS) != 0) {
      *readOnly = true;
      return -1;
    }
    Descriptor file(fd);
    // A link (O_NOFOLLOW), a directory, a socket or a FIFO of that name is told as what it is.
    int error = fd < 0 ? errno : 0;
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) != 0) error = errno;
    EntryKind kind = EntryKind::other;
    std::string ignored;
    if ((error != 0 || !S_ISREG(st.st_mode)) && entryKind(lockFilePath(dosPath), &kind, &ignored) &&
        kind != EntryKind::none && kind != EntryKind::regular) {
      *err = notALockFile(dosPath, kind);
      return -1;
    }
    if (error != 0) {
      *err = lockFilePath(dosPath) + ": cannot be opened: " + std::strerror(error);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      *err = notALockFile(dosPath, EntryKind::other);
      return -1;
    }
    if (st.st_nlink != 1) {
      *err = lockFileWithOtherNames(dosPath);
      return -1;
    }
    return static_cast<int>(file.release());
  }
}

// Locks byte 0 of the open lock file without waiting: 0, EAGAIN while another run holds it, or the
// error.
int tryLock(int fd) {
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  for (;;) {
    if (::fcntl(fd, kSetLock, &range) == 0) return 0;
    if (errno != EINTR) return errno == EACCES ? EAGAIN : errno;
  }
}

void pause() {
  struct timespec pause = {0, kLockPollMilliseconds * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool takeLock(const DirectoryLock* other, std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock,
              bool* held, bool* busy, std::string* err) {
  *held = false;
  *busy = false;
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  Descriptor directory(::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    *err = cannotLock(dosPath, std::strerror(errno));
    return false;
  }
  struct stat where;
  if (::fstat(static_cast<int>(directory.native), &where) != 0) {
    *err = cannotLock(dosPath, std::strerror(errno));
    return false;
  }
  bool readOnly = false;
  Descriptor file(openLockFile(static_cast<int>(directory.native), where, dosPath, &readOnly, err));
  if (readOnly) return true;
  if (!file.isOpen()) return false;
  struct stat st;
  if (::fstat(static_cast<int>(file.native), &st) != 0) {
    *err = cannotLock(dosPath, std::strerror(errno));
    return false;
  }
  uint64_t device = static_cast<uint64_t>(st.st_dev);
  uint64_t fileNumber = static_cast<uint64_t>(st.st_ino);
  if (heldBy(other, device, fileNumber)) return true;
  // Polled rather than blocking, so the wait has an end.
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    int error = tryLock(static_cast<int>(file.native));
    if (error == 0) {
      holdLock(&file, device, fileNumber, lock, held);
      return true;
    }
    if (error != EAGAIN) {
      *err = cannotLock(dosPath, std::strerror(error));
      return false;
    }
    if (waited >= waitMilliseconds) {
      *busy = true;
      return false;
    }
    pause();
  }
}

}  // namespace quillmere::platform

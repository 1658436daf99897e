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

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the name in the directory is still the file that is open: a run that waited on a lock
// file finds it gone (or another there) once the run before it deleted it.
bool nameHolds(int directory, const struct stat& open) {
  struct stat now;
  return ::fstatat(directory, kLockFileName, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, open);
}

// Opens the lock file in the directory for writing (a write lock needs it), without following a
// link or waiting, and makes sure it is a regular file of one name, so that the lock never lies on
// another file. Where there is none it is made, with O_EXCL: nothing is ever made through a link.
// A new file gets the directory's owner, group and read and write permissions, so that every run
// that may write in the directory may open it. -1 with *err set, or with *readOnly when this run
// may not make a file in the directory.
int openLockFile(int directory, const struct stat& where, std::string_view dosPath, bool* readOnly, std::string* err) {
  for (;;) {
    int fd = ::openat(directory, kLockFileName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::openat(directory, kLockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST) continue;  // another run made it meanwhile
      if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        *readOnly = true;
        return -1;
      }
      if (fd >= 0) {
        if (::geteuid() == 0) (void)::fchown(fd, where.st_uid, where.st_gid);
        (void)::fchmod(fd, where.st_mode & 0666);
      }
    }
    Descriptor file(fd);
    if (fd < 0) {
      // A link (O_NOFOLLOW) or a directory of that name is told as what it is.
      int error = errno;
      EntryKind kind = EntryKind::none;
      std::string ignored;
      bool named =
          entryKind(lockFilePath(dosPath), &kind, &ignored) && kind != EntryKind::none && kind != EntryKind::regular;
      *err =
          named ? notALockFile(dosPath, kind) : lockFilePath(dosPath) + ": cannot be opened: " + std::strerror(error);
      return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      *err = lockFilePath(dosPath) + ": cannot be opened: " + std::strerror(errno);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      EntryKind kind = EntryKind::other;
      std::string ignored;
      (void)entryKind(lockFilePath(dosPath), &kind, &ignored);
      *err = notALockFile(dosPath, kind);
      return -1;
    }
    // No name left: the run that held it deleted it as it let go, after this one opened it; the
    // file made after it is the one to take.
    if (st.st_nlink == 0) continue;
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
  int directoryFd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Descriptor directory(directoryFd);
  if (directoryFd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    *err = cannotLock(dosPath, std::strerror(errno));
    return false;
  }
  struct stat where;
  if (::fstat(directoryFd, &where) != 0) {
    *err = cannotLock(dosPath, std::strerror(errno));
    return false;
  }
  // Polled rather than blocking, so the wait has an end.
  for (int waited = 0;; waited += kLockPollMilliseconds) {
    bool readOnly = false;
    int fd = openLockFile(directoryFd, where, dosPath, &readOnly, err);
    Descriptor file(fd);
    if (readOnly) return true;
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      *err = cannotLock(dosPath, std::strerror(errno));
      return false;
    }
    uint64_t device = static_cast<uint64_t>(st.st_dev);
    uint64_t fileNumber = static_cast<uint64_t>(st.st_ino);
    if (heldBy(other, device, fileNumber)) return true;
    int error = tryLock(fd);
    if (error == 0 && nameHolds(directoryFd, st)) {
      lock->directory = std::move(directory);
      holdLock(dosPath, &file, host + "/" + kLockFileName, device, fileNumber, lock, held);
      return true;
    }
    if (error != 0 && error != EAGAIN) {
      *err = cannotLock(dosPath, std::strerror(error));
      return false;
    }
    if (waited >= waitMilliseconds) {
      *busy = true;
      return false;
    }
    // Held by another run: wait. Locked but gone (the run before deleted it as this one got the
    // lock): the file made after it is tried at once.
    if (error == EAGAIN) pause();
  }
}

void letGo(DirectoryLock* lock) {
  // The name goes before the lock does: a run waiting on this file finds it gone once the lock is
  // its own, and takes the one made after it. Nothing but this very file is deleted.
  int directory = static_cast<int>(lock->directory.native);
  struct stat open;
  if (::fstat(static_cast<int>(lock->file.native), &open) == 0 && nameHolds(directory, open)) {
    ::unlinkat(directory, kLockFileName, 0);
  }
}

}  // namespace quillmere::platform

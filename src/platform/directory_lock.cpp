#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace quillmere::platform {

bool lockDirectory(std::string_view dosPath, int waitMilliseconds, DirectoryLock* lock, bool* held, bool* busy,
                   std::string* err) {
  *held = false;
  *busy = false;
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    *err = std::string(dosPath) + ": cannot open the directory to lock it: " + std::strerror(errno);
    return false;
  }
  // Polled rather than blocking, so the wait has an end.
  constexpr int kPollMilliseconds = 50;
  for (int waited = 0;; waited += kPollMilliseconds) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || waited >= waitMilliseconds) {
      ::close(fd);
      *busy = error == EWOULDBLOCK;
      if (!*busy) *err = std::string(dosPath) + ": cannot lock the directory: " + std::strerror(error);
      return false;
    }
    struct timespec pause = {0, kPollMilliseconds * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  lock->fd = fd;
  *held = true;
  return true;
}

DirectoryLock::~DirectoryLock() { unlockDirectory(this); }

void unlockDirectory(DirectoryLock* lock) {
  if (lock->fd < 0) return;
  ::flock(lock->fd, LOCK_UN);
  ::close(lock->fd);
  lock->fd = -1;
}

}  // namespace quillmere::platform

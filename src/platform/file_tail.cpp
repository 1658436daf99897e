#include "platform/file_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace quillmere::platform {

namespace {

std::string describe(std::string_view dosPath, std::string_view what, int error) {
  return std::string(dosPath) + ": " + std::string(what) + ": " + std::strerror(error);
}

}  // namespace

TailReader::~TailReader() { closeTail(this); }

bool openTail(std::string_view dosPath, TailReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeTail(reader);
  reader->dosPath = std::string(dosPath);
  // Without blocking: a FIFO put in the log's place must not hold the run.
  reader->fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (reader->fd < 0 || ::fstat(reader->fd, &st) != 0) {
    *err = describe(dosPath, "cannot open", errno);
    closeTail(reader);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = std::string(dosPath) + ": cannot be read: it is " +
           (S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
    closeTail(reader);
    return false;
  }
  reader->length = static_cast<uint64_t>(st.st_size);
  reader->position = reader->length;
  return true;
}

bool readEarlierBlock(TailReader* reader, size_t count, std::string* block, bool* got, std::string* err) {
  block->clear();
  *got = reader->position > 0 && count > 0;
  if (!*got) return true;
  size_t size = reader->position < count ? static_cast<size_t>(reader->position) : count;
  uint64_t offset = reader->position - size;
  block->resize(size);
  size_t filled = 0;
  while (filled < size) {
    ssize_t n = ::pread(reader->fd, block->data() + filled, size - filled, static_cast<off_t>(offset + filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = describe(reader->dosPath, "cannot read", errno);
      return false;
    }
    if (n == 0) {
      // The file was cut short while it was read: what was its start is gone.
      *err = reader->dosPath + ": cannot read: the file became shorter while it was read";
      return false;
    }
    filled += static_cast<size_t>(n);
  }
  reader->position = offset;
  return true;
}

void closeTail(TailReader* reader) {
  if (reader->fd >= 0) ::close(reader->fd);
  reader->fd = -1;
}

}  // namespace quillmere::platform

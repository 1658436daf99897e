#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillmere::platform {

namespace {

std::string describe(std::string_view dosPath, std::string_view what, int error) {
  return std::string(dosPath) + ": " + std::string(what) + ": " + std::strerror(error);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool entryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The name under which a component exists in a directory: the exact one, otherwise the first
// case-insensitive match in byte order, otherwise the name as given (a file still to be made).
std::string matchComponent(const std::string& directory, std::string_view name) {
  std::string exact = directory + "/" + std::string(name);
  if (name == "." || name == ".." || entryExists(exact)) return std::string(name);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::string(name);
  std::string best;
  bool found = false;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (sameIgnoringCase(candidate, name) && (!found || candidate < best)) {
      best = std::string(candidate);
      found = true;
    }
  }
  ::closedir(dir);
  return found ? best : std::string(name);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Splits a host path into its directory and its last component.
void splitLast(const std::string& host, std::string* directory, std::string* name) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) {
    *directory = ".";
    *name = host;
  } else {
    *directory = slash == 0 ? "/" : host.substr(0, slash);
    *name = host.substr(slash + 1);
  }
}

bool writeAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// A run that was killed while it wrote the file left its temporary file ("." + name + "." and six
// characters) behind. Runs of one BBS take turns (the NETLOG directory's lock), so any such file
// but the writer's own is a leftover.
void removeLeftTemporaries(const std::string& directory, const std::string& name, const std::string& own) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::string prefix = "." + name + ".";
  std::vector<std::string> left;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (candidate.size() == prefix.size() + 6 && candidate.substr(0, prefix.size()) == prefix && candidate != own) {
      left.emplace_back(candidate);
    }
  }
  ::closedir(dir);
  for (const auto& leftover : left) ::unlink((directory + "/" + leftover).c_str());
}

}  // namespace

bool hostPath(std::string_view dosPath, std::string* host, std::string* err) {
  std::string base;
  std::string_view rest = dosPath;
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    char drive = static_cast<char>(dosPath[0] & ~0x20);
    std::string variable = std::string("QUILLMERE_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped == nullptr || *mapped == '\0') {
      *err = std::string(dosPath) + ": drive " + drive + ": is not mapped to a directory (set " + variable +
             " to the host directory that serves it)";
      return false;
    }
    base = mapped;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    rest = dosPath.substr(2);
  } else if (!dosPath.empty() && isSeparator(dosPath[0])) {
    base = "/";
  } else {
    base = ".";
  }
  std::string path = base;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSeparator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !isSeparator(rest[i])) ++i;
    if (i == start) break;
    std::string component = matchComponent(path, rest.substr(start, i - start));
    path = (path == "/" ? "" : path) + "/" + component;
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  *host = path;
  return true;
}

bool fileExists(std::string_view dosPath, bool* exists, uint64_t* length, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  struct stat st;
  *exists = ::stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  *length = *exists ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool fileExists(std::string_view dosPath, bool* exists, std::string* err) {
  uint64_t length = 0;
  return fileExists(dosPath, exists, &length, err);
}

bool directoryExists(std::string_view dosPath, bool* exists, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  struct stat st;
  *exists = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return true;
}

bool createEmptyFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = describe(dosPath, "cannot create", errno);
    return false;
  }
  ::close(fd);
  return true;
}

bool deleteFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  if (::unlink(host.c_str()) != 0) {
    *err = describe(dosPath, "cannot delete", errno);
    return false;
  }
  return true;
}

bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err) {
  RecordFile file;
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  file.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  file.dosPath = std::string(dosPath);
  if (file.fd < 0) {
    *err = describe(dosPath, "cannot open", errno);
    return false;
  }
  bool ok = readAll(&file, bytes, err);
  closeRecordFile(&file);
  return ok;
}

namespace {

// The process's file mode mask, read once: reading it means setting it, which threads writing
// files at the same time must not see.
mode_t readFileModeMask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t fileModeMask() {
  static const mode_t mask = readFileModeMask();
  return mask;
}

}  // namespace

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  return stageFile(dosPath, std::vector<std::string_view>{bytes}, staged, err);
}

bool stageFile(std::string_view dosPath, const std::vector<std::string_view>& pieces, StagedFile* staged,
               std::string* err) {
  *staged = StagedFile{};
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  struct stat st;
  mode_t mode = 0;
  bool replacing = ::stat(host.c_str(), &st) == 0;
  if (replacing) {
    if (S_ISDIR(st.st_mode)) {
      *err = std::string(dosPath) + ": cannot write: it is a directory";
      return false;
    }
    mode = st.st_mode & 07777;
  } else {
    mode = 0666 & ~fileModeMask();
  }
  std::string temp = directory + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *err = describe(dosPath, "cannot write", errno);
    return false;
  }
  bool ok = true;
  off_t written = 0;
  for (size_t i = 0; i < pieces.size() && ok; ++i) {
    ok = writeAll(fd, pieces[i].data(), pieces[i].size());
#if defined(__linux__)
    // The disk starts on each piece while the next is copied in; the sync below waits for the rest.
    if (ok && pieces.size() > 1)
      ::sync_file_range(fd, written, static_cast<off_t>(pieces[i].size()), SYNC_FILE_RANGE_WRITE);
#endif
    written += static_cast<off_t>(pieces[i].size());
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    *err = describe(dosPath, "cannot write", error);
    return false;
  }
  staged->dosPath = std::string(dosPath);
  staged->host = std::move(host);
  staged->directory = std::move(directory);
  staged->name = std::move(name);
  staged->temp = std::move(temp);
  return true;
}

bool commitStagedFile(StagedFile* staged, std::string* err) {
  if (staged->temp.empty()) return true;
  // Leftovers go before the rename: a run killed after it leaves none, one killed before it
  // leaves only its own, for a file that the next run then writes again.
  removeLeftTemporaries(staged->directory, staged->name, staged->temp.substr(staged->directory.size() + 1));
  bool ok = ::rename(staged->temp.c_str(), staged->host.c_str()) == 0;
  if (!ok) {
    int error = errno;
    ::unlink(staged->temp.c_str());
    *err = describe(staged->dosPath, "cannot write", error);
  }
  staged->temp.clear();
  return ok;
}

void discardStagedFile(StagedFile* staged) {
  if (!staged->temp.empty()) ::unlink(staged->temp.c_str());
  staged->temp.clear();
}

bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err) {
  StagedFile staged;
  return stageFile(dosPath, bytes, &staged, err) && commitStagedFile(&staged, err);
}

bool openLines(std::string_view dosPath, LineReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeLines(reader);
  reader->fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader->fd < 0) {
    *err = describe(dosPath, "cannot open", errno);
    return false;
  }
  reader->dosPath = std::string(dosPath);
  size_t size = reader->fillSize > 0 ? reader->fillSize : 1;
  if (reader->bufferSize != size) {
    reader->buffer.reset(new char[size]);
    reader->bufferSize = size;
  }
  reader->begin = reader->end = 0;
  reader->atEnd = false;
  reader->longLine.clear();
  return true;
}

namespace {

// Adds the bytes of one piece of a line: kept up to the limit, and looked at for blanks.
void takePiece(std::string* kept, bool* allBlank, const char* data, size_t count) {
  for (size_t i = 0; i < count && *allBlank; ++i) {
    if (data[i] != ' ') *allBlank = false;
  }
  if (kept->size() < LineReader::kKeptBytes) {
    kept->append(data, std::min(count, LineReader::kKeptBytes - kept->size()));
  }
}

}  // namespace

bool nextLine(LineReader* reader, TextLine* line, bool* got, std::string* err) {
  *got = false;
  if (reader->fd < 0) return true;
  // A line that lies whole in the buffer is handed out in place; one that spans buffer fills is
  // gathered piece by piece, a CR at the end of a piece held back until it is known whether the
  // LF follows it.
  reader->longLine.clear();
  bool allBlank = true;
  bool pieces = false;
  bool heldCr = false;
  for (;;) {
    if (reader->begin < reader->end) {
      const char* start = reader->buffer.get() + reader->begin;
      size_t available = reader->end - reader->begin;
      const void* lf = std::memchr(start, '\n', available);
      size_t count = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) : available;
      if (lf != nullptr && !pieces) {
        reader->begin += count + 1;
        if (count > 0 && start[count - 1] == '\r') --count;
        for (size_t i = 0; i < count && allBlank; ++i) {
          if (start[i] != ' ') allBlank = false;
        }
        line->text = std::string_view(start, std::min(count, LineReader::kKeptBytes));
        line->allBlank = allBlank;
        *got = true;
        return true;
      }
      if (heldCr && count > 0) takePiece(&reader->longLine, &allBlank, "\r", 1);
      heldCr = false;
      pieces = true;
      size_t taken = count;
      if (taken > 0 && start[taken - 1] == '\r') {
        --taken;
        heldCr = lf == nullptr;
      }
      takePiece(&reader->longLine, &allBlank, start, taken);
      if (lf != nullptr) {
        reader->begin += count + 1;
        line->text = reader->longLine;
        line->allBlank = allBlank;
        *got = true;
        return true;
      }
      reader->begin = reader->end;
    }
    if (reader->atEnd) break;
    ssize_t n = ::read(reader->fd, reader->buffer.get(), reader->bufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = describe(reader->dosPath, "cannot read", errno);
      return false;
    }
    reader->begin = 0;
    reader->end = static_cast<size_t>(n);
    if (n == 0) reader->atEnd = true;
  }
  if (pieces) {
    // A last line without a line end still counts; a CR at its very end is one of its bytes.
    if (heldCr) takePiece(&reader->longLine, &allBlank, "\r", 1);
    line->text = reader->longLine;
    line->allBlank = allBlank;
    *got = true;
  }
  return true;
}

bool nextLines(LineReader* reader, std::string_view* lines, bool* got, std::string* err) {
  *got = false;
  if (reader->fd < 0) return true;
  for (;;) {
    char* buffer = reader->buffer.get();
    if (reader->begin < reader->end) {
      const char* start = buffer + reader->begin;
      size_t available = reader->end - reader->begin;
      const void* lastLf = ::memrchr(start, '\n', available);
      if (lastLf != nullptr || reader->atEnd) {
        size_t count =
            lastLf != nullptr ? static_cast<size_t>(static_cast<const char*>(lastLf) - start) + 1 : available;
        *lines = std::string_view(start, count);
        reader->begin += count;
        *got = true;
        return true;
      }
    } else if (reader->atEnd) {
      return true;
    }
    // No whole line left: the start of the next one moves to the front and the read goes after it.
    size_t kept = reader->end - reader->begin;
    if (reader->begin > 0) {
      std::memmove(buffer, buffer + reader->begin, kept);
      reader->begin = 0;
      reader->end = kept;
    }
    if (kept == reader->bufferSize) {
      *lines = std::string_view();
      *got = true;
      return true;
    }
    ssize_t n = ::read(reader->fd, buffer + kept, reader->bufferSize - kept);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = describe(reader->dosPath, "cannot read", errno);
      return false;
    }
    reader->end = kept + static_cast<size_t>(n);
    if (n == 0) reader->atEnd = true;
  }
}

void closeLines(LineReader* reader) {
  if (reader->fd >= 0) ::close(reader->fd);
  reader->fd = -1;
}

bool openRanges(std::string_view dosPath, RangeReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeRanges(reader);
  reader->fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  reader->dosPath = std::string(dosPath);
  struct stat st;
  if (reader->fd < 0 || ::fstat(reader->fd, &st) != 0) {
    *err = describe(dosPath, "cannot open", errno);
    closeRanges(reader);
    return false;
  }
  reader->length = static_cast<uint64_t>(st.st_size);
  return true;
}

bool readRange(const RangeReader& reader, uint64_t offset, size_t count, std::string* bytes, std::string* err) {
  bytes->resize(count);
  size_t filled = 0;
  while (filled < count) {
    ssize_t n = ::pread(reader.fd, bytes->data() + filled, count - filled, static_cast<off_t>(offset + filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = describe(reader.dosPath, "cannot read", errno);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  bytes->resize(filled);
  return true;
}

void closeRanges(RangeReader* reader) {
  if (reader->fd >= 0) ::close(reader->fd);
  reader->fd = -1;
}

bool openForUpdate(std::string_view dosPath, RecordFile* file, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  file->fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  file->dosPath = std::string(dosPath);
  if (file->fd < 0) {
    *err = describe(dosPath, "cannot open for update", errno);
    return false;
  }
  return true;
}

bool readAll(RecordFile* file, std::vector<uint8_t>* bytes, std::string* err) {
  // Read straight into the vector, sized as the file is, and grown should the file be longer.
  struct stat st;
  size_t expected = ::fstat(file->fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes->resize(expected + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes->size()) bytes->resize(bytes->size() * 2);
    ssize_t n = ::read(file->fd, bytes->data() + filled, bytes->size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = describe(file->dosPath, "cannot read", errno);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  bytes->resize(filled);
  return true;
}

bool writeAt(RecordFile* file, uint64_t offset, const uint8_t* bytes, size_t count, std::string* err) {
  // A disk that fills up part way through lets the first bytes of a record through: what the
  // write added beyond the old end is cut off again, so no torn record stays at the file's end.
  struct stat before;
  bool sized = ::fstat(file->fd, &before) == 0;
  while (count > 0) {
    ssize_t n = ::pwrite(file->fd, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      struct stat now;
      if (sized && ::fstat(file->fd, &now) == 0 && now.st_size > before.st_size) {
        (void)!::ftruncate(file->fd, before.st_size);
      }
      *err = describe(file->dosPath, "cannot write", error);
      return false;
    }
    bytes += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<size_t>(n);
  }
  return true;
}

void closeRecordFile(RecordFile* file) {
  if (file->fd >= 0) ::close(file->fd);
  file->fd = -1;
}

}  // namespace quillmere::platform

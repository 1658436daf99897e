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

namespace {

// An open descriptor that closes itself.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  Descriptor file(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) {
    *err = describe(dosPath, "cannot open", errno);
    return false;
  }
  // Read straight into the vector, sized as the file is, and grown should the file be longer.
  struct stat st;
  size_t expected = ::fstat(file.fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes->resize(expected + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes->size()) bytes->resize(bytes->size() * 2);
    ssize_t n = ::read(file.fd, bytes->data() + filled, bytes->size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = describe(dosPath, "cannot read", errno);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  bytes->resize(filled);
  return true;
}

namespace {

// The process's file mode mask, read once.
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

StagedFile::StagedFile(StagedFile&& other) noexcept
    : dosPath(std::move(other.dosPath)),
      host(std::move(other.host)),
      directory(std::move(other.directory)),
      name(std::move(other.name)),
      temp(std::move(other.temp)) {
  other.temp.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    discardStagedFile(this);
    dosPath = std::move(other.dosPath);
    host = std::move(other.host);
    directory = std::move(other.directory);
    name = std::move(other.name);
    temp = std::move(other.temp);
    other.temp.clear();
  }
  return *this;
}

StagedFile::~StagedFile() { discardStagedFile(this); }

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  discardStagedFile(staged);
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
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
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

LineReader::~LineReader() { closeLines(this); }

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
  // Two bytes at least, so that a held CR leaves room for the byte after it.
  size_t size = std::max<size_t>(reader->fillSize, 2);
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

// Adds the bytes of one piece of a long line: kept up to the limit, and looked at for blanks.
void takePiece(std::string* kept, bool* allBlank, const char* data, size_t count) {
  for (size_t i = 0; i < count && *allBlank; ++i) {
    if (data[i] != ' ') *allBlank = false;
  }
  if (kept->size() < LineReader::kKeptBytes) {
    kept->append(data, std::min(count, LineReader::kKeptBytes - kept->size()));
  }
}

// Fills the buffer after what it holds; false, with *err set, when the file cannot be read.
bool fill(LineReader* reader, std::string* err) {
  for (;;) {
    ssize_t n = ::read(reader->fd, reader->buffer.get() + reader->end, reader->bufferSize - reader->end);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = describe(reader->dosPath, "cannot read", errno);
      return false;
    }
    reader->end += static_cast<size_t>(n);
    if (n == 0) reader->atEnd = true;
    return true;
  }
}

// A line that does not fit the buffer, which it fills from the front: it is taken piece by piece,
// a CR at the end of a piece held back until it is known whether the LF follows it.
bool nextLongLine(LineReader* reader, TextLine* line, std::string* err) {
  reader->longLine.clear();
  bool allBlank = true;
  for (;;) {
    char* buffer = reader->buffer.get();
    const char* start = buffer + reader->begin;
    size_t available = reader->end - reader->begin;
    const void* lf = std::memchr(start, '\n', available);
    if (lf != nullptr || reader->atEnd) {
      size_t count = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) : available;
      reader->begin += lf != nullptr ? count + 1 : count;
      if (lf != nullptr && count > 0 && start[count - 1] == '\r') --count;
      takePiece(&reader->longLine, &allBlank, start, count);
      break;
    }
    size_t held = available > 0 && start[available - 1] == '\r' ? 1 : 0;
    takePiece(&reader->longLine, &allBlank, start, available - held);
    if (held > 0) buffer[0] = '\r';
    reader->begin = 0;
    reader->end = held;
    if (!fill(reader, err)) return false;
  }
  line->text = reader->longLine;
  line->allBlank = allBlank;
  return true;
}

}  // namespace

bool nextLineRefilling(LineReader* reader, TextLine* line, bool* got, std::string* err) {
  *got = false;
  if (reader->fd < 0) return true;
  // A line that lies whole in the buffer is handed out in place. When the buffer holds only the
  // start of a line, that start moves to the front and the read goes after it.
  size_t scanned = 0;  // bytes from begin known to hold no LF
  for (;;) {
    char* buffer = reader->buffer.get();
    const char* start = buffer + reader->begin;
    size_t available = reader->end - reader->begin;
    const void* lf = std::memchr(start + scanned, '\n', available - scanned);
    if (lf != nullptr) {
      size_t count = static_cast<size_t>(static_cast<const char*>(lf) - start);
      reader->begin += count + 1;
      if (count > 0 && start[count - 1] == '\r') --count;
      handOutLine(line, start, count);
      *got = true;
      return true;
    }
    scanned = available;
    if (reader->atEnd) {
      if (available == 0) return true;
      // The last line, without a line end: a CR at its very end is one of its bytes.
      reader->begin = reader->end;
      handOutLine(line, start, available);
      *got = true;
      return true;
    }
    if (reader->begin > 0) {
      std::memmove(buffer, start, available);
      reader->begin = 0;
      reader->end = available;
    }
    if (reader->end == reader->bufferSize) {
      if (!nextLongLine(reader, line, err)) return false;
      *got = true;
      return true;
    }
    if (!fill(reader, err)) return false;
  }
}

void closeLines(LineReader* reader) {
  if (reader->fd >= 0) ::close(reader->fd);
  reader->fd = -1;
}

}  // namespace quillmere::platform

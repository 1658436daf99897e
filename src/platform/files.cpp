#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor.h"
#include "platform/files_shared.h"

namespace quillmere::platform {

namespace {

std::string describe(std::string_view dosPath, std::string_view what, int error) {
  return std::string(dosPath) + ": " + std::string(what) + ": " + std::strerror(error);
}

// A name that is not there: no such entry, a file where a directory was expected on its way, or
// a name too long for any entry to have.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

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

// The temporary files this run has staged and not yet renamed or removed, by host path. Every
// other temporary file in a directory is a leftover of a killed run.
std::vector<std::string>& liveTemporaries() {
  static std::vector<std::string> live;
  return live;
}

bool isLive(const std::string& temp) {
  const auto& live = liveTemporaries();
  return std::find(live.begin(), live.end(), temp) != live.end();
}

void forgetTemporary(const std::string& temp) { std::erase(liveTemporaries(), temp); }

// A temporary file of any of the program's files, which all have a point in their names.
bool isAnyTemporary(std::string_view candidate) {
  if (candidate.size() < 11 || candidate[0] != '.') return false;
  std::string_view name = candidate.substr(1, candidate.size() - 8);
  return name.find('.') != std::string_view::npos && name.front() != '.' && isTemporaryOf(candidate, name);
}

// The temporary files in a directory that are not this run's own, in byte order: those of the
// named file, or, with an empty name, those of any file.
std::vector<std::string> leftTemporaries(const std::string& directory, std::string_view name) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    bool wanted = name.empty() ? isAnyTemporary(candidate) : isTemporaryOf(candidate, name);
    if (wanted && !isLive(directory + "/" + std::string(candidate))) found.emplace_back(candidate);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

// A run that was killed while it wrote the file left its temporary file behind. Runs of one BBS
// take turns (the NETLOG directory's lock), so any such file but this run's own is a leftover.
void removeTemporariesOf(const std::string& directory, const std::string& name) {
  for (const auto& leftover : leftTemporaries(directory, name)) {
    ::unlink((directory + "/" + leftover).c_str());
  }
}

// The note a "no space" failure ends with when temporary files of other files, left by a killed
// run, take room in the directory: the sysop can delete them.
std::string leftTemporariesNote(std::string_view dosPath, const std::string& directory) {
  std::vector<std::string> left = leftTemporaries(directory, "");
  if (left.empty()) return "";
  size_t separator = dosPath.find_last_of("\\/");
  std::string where = separator == std::string_view::npos ? std::string("the current directory")
                                                          : std::string(dosPath.substr(0, separator + 1));
  std::string note = "; temporary files that a stopped run left take room in " + where + " (delete them):";
  for (const auto& name : left) note += " " + name;
  return note;
}

}  // namespace

bool hostPath(std::string_view dosPath, std::string* host, std::string* err) {
  if (holdsZeroByte(dosPath, err)) return false;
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

namespace {

EntryKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::regular;
  if (S_ISDIR(mode)) return EntryKind::directory;
  if (S_ISLNK(mode)) return EntryKind::link;
  if (S_ISFIFO(mode)) return EntryKind::fifo;
  if (S_ISCHR(mode)) return EntryKind::characterDevice;
  if (S_ISBLK(mode)) return EntryKind::blockDevice;
  if (S_ISSOCK(mode)) return EntryKind::socket;
  return EntryKind::other;
}

// True when an open failed because the name itself is a link (O_NOFOLLOW).
bool failedOnLink(int error, const std::string& host) {
  struct stat st;
  return (error == ELOOP || error == EMLINK) && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

bool entryKind(std::string_view dosPath, EntryKind* kind, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  struct stat st;
  if (::lstat(host.c_str(), &st) == 0) {
    *kind = kindOf(st.st_mode);
    return true;
  }
  if (isMissing(errno)) {
    *kind = EntryKind::none;
    return true;
  }
  *err = describe(dosPath, "cannot look it up", errno);
  return false;
}

namespace {

// What a name leads to, links followed: false, with *err naming the cause (a loop of links, an
// input/output error, a directory on the way that may not be searched), when it cannot be looked
// up; *found false when there is no such name.
bool lookUp(std::string_view dosPath, struct stat* st, bool* found, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  *found = ::stat(host.c_str(), st) == 0;
  if (*found || isMissing(errno)) return true;
  *err = describe(dosPath, "cannot look it up", errno);
  return false;
}

}  // namespace

bool fileExists(std::string_view dosPath, bool* exists, uint64_t* length, std::string* err) {
  struct stat st;
  bool found = false;
  *exists = false;
  *length = 0;
  if (!lookUp(dosPath, &st, &found, err)) return false;
  *exists = found && !S_ISDIR(st.st_mode);
  *length = *exists ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool fileExists(std::string_view dosPath, bool* exists, std::string* err) {
  uint64_t length = 0;
  return fileExists(dosPath, exists, &length, err);
}

bool directoryExists(std::string_view dosPath, bool* exists, std::string* err) {
  struct stat st;
  bool found = false;
  *exists = false;
  if (!lookUp(dosPath, &st, &found, err)) return false;
  *exists = found && S_ISDIR(st.st_mode);
  return true;
}

bool inputFileExists(std::string_view dosPath, bool* exists, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  struct stat st;
  *exists = false;
  if (::stat(host.c_str(), &st) != 0) {
    // A dangling link is no file either.
    if (isMissing(errno)) return true;
    *err = describe(dosPath, "cannot open", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = notReadable(dosPath, kindOf(st.st_mode));
    return false;
  }
  *exists = true;
  return true;
}

bool createEmptyFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  // Not emptied: an existing file of that name may have other names (hard links) too.
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    int error = errno;
    *err = failedOnLink(error, host) ? notReplaceable(dosPath, EntryKind::link)
                                     : describe(dosPath, "cannot create", error);
    return false;
  }
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular) *err = notReplaceable(dosPath, kindOf(st.st_mode));
  ::close(fd);
  return regular;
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

// Opens a file for reading without waiting (a FIFO or a device would hold the run), and makes
// sure that it is a regular file. A file of the program's own is not reached through a link.
int openRegularFile(std::string_view dosPath, const std::string& host, bool own, std::string* err) {
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (own ? O_NOFOLLOW : 0));
  if (fd < 0) {
    int error = errno;
    *err = own && failedOnLink(error, host) ? notReplaceable(dosPath, EntryKind::link)
                                            : describe(dosPath, "cannot open", error);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *err = describe(dosPath, "cannot open", errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = own ? notReplaceable(dosPath, kindOf(st.st_mode)) : notReadable(dosPath, kindOf(st.st_mode));
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  Descriptor file(openRegularFile(dosPath, host, true, err));
  if (file.fd < 0) return false;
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

// What the new file takes over from the one it replaces.
struct ReplacedFile {
  bool exists = false;
  mode_t mode = 0;  // permission bits only
  uid_t owner = 0;
  gid_t group = 0;
};

// The file about to be replaced, opened without following a link and without waiting. False,
// changing nothing, when the name is a link or not a regular file.
bool replacedFile(std::string_view dosPath, const std::string& host, ReplacedFile* replaced, std::string* err) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *err = describe(dosPath, "cannot write", errno);
      return false;
    }
    replaced->mode = 0666 & ~fileModeMask();
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = notReplaceable(dosPath, kindOf(st.st_mode));
    return false;
  }
  // What the name holds now: a file that a reader may not open is taken as looked up.
  int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    bool looked = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (looked && !S_ISREG(st.st_mode)) {
      *err = notReplaceable(dosPath, kindOf(st.st_mode));
      return false;
    }
  } else if (failedOnLink(errno, host)) {
    *err = notReplaceable(dosPath, EntryKind::link);
    return false;
  }
  replaced->exists = true;
  replaced->mode = st.st_mode & 0777;
  replaced->owner = st.st_uid;
  replaced->group = st.st_gid;
  return true;
}

// Gives the staged file the owner and group of the file it replaces. Only root may give a file
// away; a run as the BBS's user keeps the group where it belongs to it, and that is no failure.
bool keepOwner(int fd, const ReplacedFile& replaced, int* error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = errno;
    return false;
  }
  if (st.st_uid == replaced.owner && st.st_gid == replaced.group) return true;
  if (::fchown(fd, replaced.owner, replaced.group) == 0) return true;
  if (::geteuid() == 0) {
    *error = errno;
    return false;
  }
  if (st.st_gid != replaced.group) (void)::fchown(fd, static_cast<uid_t>(-1), replaced.group);
  return true;
}

}  // namespace

void removeLeftTemporaries(std::string_view dosPath) {
  std::string host;
  std::string ignored;
  if (!hostPath(dosPath, &host, &ignored)) return;
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  removeTemporariesOf(directory, name);
}

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  discardStagedFile(staged);
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  ReplacedFile replaced;
  if (!replacedFile(dosPath, host, &replaced, err)) return false;
  // A killed run's temporary file is as big as the file: with room for one copy but not two, it
  // would stop every later run, so it goes before the new one is made.
  removeTemporariesOf(directory, name);
  std::string temp = directory + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    int error = errno;
    *err = describe(dosPath, "cannot write", error);
    if (error == ENOSPC || error == EDQUOT) *err += leftTemporariesNote(dosPath, directory);
    return false;
  }
  liveTemporaries().push_back(temp);
  int error = 0;
  const char* what = "cannot write";
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  if (!ok) error = errno;
  if (ok && replaced.exists && !keepOwner(fd, replaced, &error)) {
    ok = false;
    what = "cannot write: cannot give the new file the owner of the old one";
  }
  if (ok && (::fchmod(fd, replaced.mode) != 0 || ::fsync(fd) != 0)) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    forgetTemporary(temp);
    *err = describe(dosPath, what, error);
    if (error == ENOSPC || error == EDQUOT) *err += leftTemporariesNote(dosPath, directory);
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
  bool ok = ::rename(staged->temp.c_str(), staged->host.c_str()) == 0;
  if (!ok) {
    int error = errno;
    ::unlink(staged->temp.c_str());
    *err = describe(staged->dosPath, "cannot write", error);
  }
  forgetTemporary(staged->temp);
  staged->temp.clear();
  return ok;
}

void discardStagedFile(StagedFile* staged) {
  if (!staged->temp.empty()) {
    ::unlink(staged->temp.c_str());
    forgetTemporary(staged->temp);
  }
  staged->temp.clear();
}

bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err) {
  StagedFile staged;
  return stageFile(dosPath, bytes, &staged, err) && commitStagedFile(&staged, err);
}

void releaseStagedFile(StagedFile* staged) {
  if (!staged->temp.empty()) forgetTemporary(staged->temp);
  staged->temp.clear();
}

std::string systemErrorText(SystemError error) { return std::strerror(static_cast<int>(error)); }

void splitHostPath(const std::string& host, std::string* directory, std::string* name) {
  splitLast(host, directory, name);
}

std::string pathInDirectory(const std::string& directory, const std::string& name) {
  return (directory == "/" ? "" : directory) + "/" + name;
}

bool entryFacts(const std::string& host, EntryKind* kind, uint64_t* names, SystemError* error) {
  struct stat st;
  *kind = EntryKind::none;
  *names = 0;
  if (::lstat(host.c_str(), &st) != 0) {
    if (isMissing(errno)) return true;
    *error = static_cast<SystemError>(errno);
    return false;
  }
  *kind = kindOf(st.st_mode);
  *names = static_cast<uint64_t>(st.st_nlink);
  return true;
}

bool renameEntry(const std::string& from, const std::string& to, SystemError* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = static_cast<SystemError>(errno);
  return false;
}

bool linkEntry(const std::string& existing, const std::string& second, SystemError* error) {
  if (::link(existing.c_str(), second.c_str()) == 0) return true;
  *error = static_cast<SystemError>(errno);
  return false;
}

bool removeEntry(const std::string& host, SystemError* error) {
  if (::unlink(host.c_str()) == 0 || errno == ENOENT) return true;
  *error = static_cast<SystemError>(errno);
  return false;
}

bool syncDirectory(const std::string& directory, SystemError* error) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = static_cast<SystemError>(errno);
    return false;
  }
  // A file system that keeps no directories of its own to flush says so; that is no failure.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  if (!ok) *error = static_cast<SystemError>(errno);
  ::close(fd);
  return ok;
}

namespace {

bool openLinesOf(std::string_view dosPath, bool own, LineReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeLines(reader);
  reader->fd = openRegularFile(dosPath, host, own, err);
  if (reader->fd < 0) return false;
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

}  // namespace

bool openLines(std::string_view dosPath, LineReader* reader, std::string* err) {
  return openLinesOf(dosPath, false, reader, err);
}

bool openOwnLines(std::string_view dosPath, LineReader* reader, std::string* err) {
  return openLinesOf(dosPath, true, reader, err);
}

namespace {}  // namespace

bool fillLineBuffer(LineReader* reader, std::string* err) {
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

void closeLines(LineReader* reader) {
  if (reader->fd >= 0) ::close(reader->fd);
  reader->fd = -1;
}

HostFile::~HostFile() {
  if (fd >= 0) ::close(fd);
}

bool openHostFile(const std::string& host, HostFile* file, std::string* err) {
  // Looked at before it is opened: only a regular file is opened at all, so that no device is
  // touched and nothing waits.
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *err = "cannot open " + host + ": " + std::strerror(errno);
    return false;
  }
  file->kind = kindOf(st.st_mode);
  if (file->kind != EntryKind::regular) return true;
  file->fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file->fd < 0 || ::fstat(file->fd, &st) != 0) {
    *err = "cannot open " + host + ": " + std::strerror(errno);
    return false;
  }
  file->kind = kindOf(st.st_mode);
  file->length = static_cast<uint64_t>(st.st_size);
  return true;
}

bool readHostFile(const std::string& host, HostFile* file, uint64_t limit, std::string* bytes, std::string* err) {
  bytes->clear();
  bytes->reserve(static_cast<size_t>(std::min(file->length, limit)) + 1);
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file->fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = "cannot read " + host + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > limit) return true;
  }
}

}  // namespace quillmere::platform

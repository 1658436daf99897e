// The file system on POSIX systems: DOS paths found whatever the case of their names, drives
// mapped to directories, and the steps of the shared file code (file_system.h) as system calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace quillmere::platform {

namespace {

SystemError lastError() { return static_cast<SystemError>(errno); }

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
  std::string best;
  bool found = false;
  for (const std::string& candidate : namesIn(directory)) {
    if (sameIgnoringCase(candidate, name) && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  }
  return found ? best : std::string(name);
}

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

void takeFacts(const struct stat& st, NameFacts* facts) {
  facts->kind = kindOf(st.st_mode);
  facts->length = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  facts->names = static_cast<uint64_t>(st.st_nlink);
}

// True when an open failed because the name itself is a link (O_NOFOLLOW).
bool failedOnLink(int error, const std::string& host) {
  struct stat st;
  return (error == ELOOP || error == EMLINK) && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int fdOf(const Descriptor& file) { return static_cast<int>(file.native); }

}  // namespace

void Descriptor::close() {
  if (isOpen()) ::close(static_cast<int>(release()));
}

bool hostPath(std::string_view dosPath, std::string* host, std::string* err) {
  if (holdsZeroByte(dosPath, err)) return false;
  std::string base;
  std::string_view rest = dosPath;
  if (char drive = pathDrive(dosPath); drive != 0) {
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
  } else if (!dosPath.empty() && isPathSeparator(dosPath[0])) {
    base = "/";
  } else {
    base = ".";
  }
  std::string path = base;
  size_t at = 0;
  for (std::string_view name = nextPathName(rest, &at); !name.empty(); name = nextPathName(rest, &at)) {
    std::string component = matchComponent(path, name);
    path = (path == "/" ? "" : path) + "/" + component;
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  *host = path;
  return true;
}

bool createEmptyFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  // Not emptied: an existing file of that name may have other names (hard links) too.
  Descriptor file(::open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!file.isOpen()) {
    int error = errno;
    *err = failedOnLink(error, host) ? notReplaceable(dosPath, EntryKind::link)
                                     : describe(dosPath, "cannot create", static_cast<SystemError>(error));
    return false;
  }
  struct stat st;
  bool regular = ::fstat(fdOf(file), &st) == 0 && S_ISREG(st.st_mode);
  if (!regular) *err = notReplaceable(dosPath, kindOf(st.st_mode));
  return regular;
}

bool deleteFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  if (::unlink(host.c_str()) != 0) {
    *err = describe(dosPath, "cannot delete", lastError());
    return false;
  }
  return true;
}

// The steps of the shared file code.

std::string systemErrorText(SystemError error) { return std::strerror(static_cast<int>(error)); }

bool isNoSpace(SystemError error) { return error == ENOSPC || error == EDQUOT; }

bool lookUpName(const std::string& host, FileRole role, NameFacts* facts, SystemError* error) {
  *facts = NameFacts();
  struct stat st;
  if ((role == FileRole::own ? ::lstat(host.c_str(), &st) : ::stat(host.c_str(), &st)) == 0) {
    takeFacts(st, facts);
    return true;
  }
  // A dangling link is no file either.
  if (isMissing(errno)) return true;
  *error = lastError();
  return false;
}

bool openName(const std::string& host, FileRole role, Descriptor* file, NameFacts* facts, SystemError* error) {
  *facts = NameFacts();
  *file =
      Descriptor(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (role == FileRole::own ? O_NOFOLLOW : 0)));
  if (!file->isOpen()) {
    *error = lastError();
    if (role != FileRole::own || !failedOnLink(static_cast<int>(*error), host)) return false;
    facts->kind = EntryKind::link;
    return true;
  }
  struct stat st;
  if (::fstat(fdOf(*file), &st) != 0) {
    *error = lastError();
    file->close();
    return false;
  }
  takeFacts(st, facts);
  return true;
}

bool readSome(const Descriptor& file, char* into, size_t count, size_t* got, SystemError* error) {
  for (;;) {
    ssize_t n = ::read(fdOf(file), into, count);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno != EINTR) {
      *error = lastError();
      return false;
    }
  }
}

bool readAt(const Descriptor& file, uint64_t offset, char* into, size_t count, size_t* got, SystemError* error) {
  for (;;) {
    ssize_t n = ::pread(fdOf(file), into, count, static_cast<off_t>(offset));
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno != EINTR) {
      *error = lastError();
      return false;
    }
  }
}

bool lengthOf(const Descriptor& file, uint64_t* length, SystemError* error) {
  struct stat st;
  if (::fstat(fdOf(file), &st) != 0) {
    *error = lastError();
    return false;
  }
  *length = static_cast<uint64_t>(st.st_size);
  return true;
}

bool writeSome(const Descriptor& file, const char* from, size_t count, size_t* written, SystemError* error) {
  for (;;) {
    ssize_t n = ::write(fdOf(file), from, count);
    if (n > 0) {
      *written = static_cast<size_t>(n);
      return true;
    }
    if (n == 0 || errno != EINTR) {
      *error = n < 0 ? lastError() : EIO;
      return false;
    }
  }
}

bool syncFile(const Descriptor& file, SystemError* error) {
  if (::fsync(fdOf(file)) == 0) return true;
  *error = lastError();
  return false;
}

bool closeReporting(Descriptor* file, SystemError* error) {
  if (::close(static_cast<int>(file->release())) == 0) return true;
  *error = lastError();
  return false;
}

void splitHostPath(const std::string& host, std::string* directory, std::string* name) {
  size_t slash = host.rfind('/');
  // Each assigned as a string of its own: GCC 12 at -O3 warns falsely (-Wrestrict) of the copy of a
  // literal into a string.
  if (slash == std::string::npos) {
    *directory = std::string(1, '.');
    *name = host;
  } else {
    *directory = slash == 0 ? std::string(1, '/') : host.substr(0, slash);
    *name = host.substr(slash + 1);
  }
}

std::string pathInDirectory(const std::string& directory, const std::string& name) {
  return (directory == "/" ? "" : directory) + "/" + name;
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

bool renameEntry(const std::string& from, const std::string& to, SystemError* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = lastError();
  return false;
}

bool removeEntry(const std::string& host, SystemError* error) {
  if (::unlink(host.c_str()) == 0 || errno == ENOENT) return true;
  *error = lastError();
  return false;
}

bool syncDirectory(const std::string& directory, SystemError* error) {
  Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.isOpen()) {
    *error = lastError();
    return false;
  }
  // A file system that keeps no directories of its own to flush says so; that is no failure.
  bool ok = ::fsync(fdOf(dir)) == 0 || errno == EINVAL || errno == ENOTSUP;
  if (!ok) *error = lastError();
  return ok;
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

bool replaceableFile(std::string_view dosPath, const std::string& host, ReplacedFile* replaced, std::string* err) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *err = describe(dosPath, "cannot write", lastError());
      return false;
    }
    replaced->mode = 0666 & ~fileModeMask();
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = notReplaceable(dosPath, kindOf(st.st_mode));
    return false;
  }
  // What the name holds now, opened without following a link and without waiting: a file that a
  // reader may not open is taken as looked up.
  Descriptor file;
  NameFacts facts;
  SystemError error = 0;
  if (openName(host, FileRole::own, &file, &facts, &error)) {
    if (facts.kind != EntryKind::regular) {
      *err = notReplaceable(dosPath, facts.kind);
      return false;
    }
    ::fstat(fdOf(file), &st);
  }
  replaced->exists = true;
  replaced->mode = st.st_mode & 0777;
  replaced->owner = st.st_uid;
  replaced->group = st.st_gid;
  return true;
}

bool createTemporary(const std::string& directory, const std::string& name, Descriptor* file, std::string* temp,
                     SystemError* error) {
  *temp = pathInDirectory(directory, "." + name + ".XXXXXX");
  *file = Descriptor(::mkstemp(temp->data()));
  if (file->isOpen()) return true;
  *error = lastError();
  return false;
}

bool takeOverFrom(const Descriptor& file, const ReplacedFile& replaced, bool* ownerFailed, SystemError* error) {
  // Only root may give a file away; a run as the BBS's user keeps the group where it belongs to
  // it, and that is no failure.
  int fd = fdOf(file);
  struct stat st;
  if (replaced.exists) {
    if (::fstat(fd, &st) != 0) {
      *ownerFailed = true;
      *error = lastError();
      return false;
    }
    bool same = st.st_uid == replaced.owner && st.st_gid == replaced.group;
    if (!same && ::fchown(fd, replaced.owner, replaced.group) != 0) {
      if (::geteuid() == 0) {
        *ownerFailed = true;
        *error = lastError();
        return false;
      }
      if (st.st_gid != replaced.group) (void)::fchown(fd, static_cast<uid_t>(-1), replaced.group);
    }
  }
  if (::fchmod(fd, static_cast<mode_t>(replaced.mode)) == 0) return true;
  *error = lastError();
  return false;
}

}  // namespace quillmere::platform

// The file system on Windows, where DOS path texts are native: drive letters are real drives and
// the file system itself finds names whatever their case. Paths are byte texts in the system's
// ANSI code page, as the BBS writes them, and reach the system as UTF-16. The steps of the shared
// file code (file_system.h) are calls of the Windows API on handles.
#include "platform/files_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/system_text_windows.h"

namespace quillmere::platform {

namespace {

// ERROR_NO_SUCH_DEVICE, which the MinGW headers lack.
constexpr DWORD kNoSuchDevice = 433;

// The DOS device names (CON, NUL, COM1 ...) stand for devices in every directory, with any
// extension.
bool isDeviceName(const std::string& host) {
  std::string directory;
  std::string name;
  splitHostPath(host, &directory, &name);
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

// The path of what a handle holds, as the system resolves it, links and all.
bool finalPath(HANDLE handle, std::wstring* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      *path = buffer;
      return true;
    }
    buffer.resize(length);
  }
}

// Opens an existing name, links followed, with the access given (0 to look only); a directory
// opens too, with backup semantics.
Descriptor openFollowing(const std::string& host, DWORD access) {
  return descriptorOf(::CreateFileW(wide(host).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// True when the handle holds the name itself: its path is that of the name's directory (whose
// own links are followed, as directories on the way may be links) with the name after it. Where
// the system cannot give the paths, the handle's attributes alone decide.
bool isTheNameItself(HANDLE handle, const std::string& host) {
  std::string directory;
  std::string name;
  splitHostPath(host, &directory, &name);
  if (directory.empty() || directory.back() == ':') directory += '.';
  Descriptor parent = openFollowing(directory, 0);
  std::wstring opened;
  std::wstring expected;
  if (!parent.isOpen() || !finalPath(handle, &opened) || !finalPath(handleOf(parent), &expected)) return true;
  if (expected.empty() || expected.back() != L'\\') expected += L'\\';
  expected += wide(name);
  return ::CompareStringOrdinal(opened.data(), static_cast<int>(opened.size()), expected.data(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

EntryKind kindOfAttributes(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::link
         : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::directory
                                                          : EntryKind::regular;
}

uint64_t fileSizeOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
}

void takeFacts(const OpenedName& opened, NameFacts* facts) {
  facts->kind = opened.kind;
  facts->length = opened.kind == EntryKind::regular ? fileSizeOf(opened.information) : 0;
  facts->names = opened.links;
}

// What an open handle holds, links followed: a pipe, another device, a directory or a file.
bool followedFacts(HANDLE handle, NameFacts* facts, SystemError* error) {
  DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    facts->kind = type == FILE_TYPE_PIPE ? EntryKind::fifo : EntryKind::characterDevice;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information)) {
    *error = ::GetLastError();
    return false;
  }
  bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts->kind = directory ? EntryKind::directory : EntryKind::regular;
  facts->length = directory ? 0 : fileSizeOf(information);
  facts->names = information.nNumberOfLinks;
  return true;
}

// "NAME: has other names (hard links) too; ...": a file the program does not replace or delete.
std::string withOtherNames(std::string_view dosPath) {
  return std::string(dosPath) +
         ": has other names (hard links) too; quillmere replaces and deletes only files of one name (remove the "
         "other names)";
}

}  // namespace

void Descriptor::close() {
  if (isOpen()) ::CloseHandle(reinterpret_cast<HANDLE>(release()));
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH;
}

bool whatWasOpened(HANDLE handle, const std::string& host, OpenedName* opened, DWORD* error) {
  *opened = OpenedName();
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    opened->kind = EntryKind::characterDevice;
    return true;
  }
  if (!::GetFileInformationByHandle(handle, &opened->information)) {
    *error = ::GetLastError();
    return false;
  }
  DWORD attributes = opened->information.dwFileAttributes;
  opened->links = opened->information.nNumberOfLinks;
  opened->followed = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && !isTheNameItself(handle, host);
  opened->kind = opened->followed ? EntryKind::link : kindOfAttributes(attributes);
  return true;
}

bool openAsItself(const std::string& host, DWORD access, Descriptor* file, OpenedName* opened, DWORD* error) {
  // Backup semantics open a directory too, so that it is told as one.
  *file = descriptorOf(::CreateFileW(wide(host).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file->isOpen()) {
    *error = ::GetLastError();
    // Wine opens a socket of the host as no device at all: the name is there, and it is no file.
    if (*error != kNoSuchDevice) return false;
    *opened = OpenedName();
    opened->kind = EntryKind::socket;
    return true;
  }
  return whatWasOpened(handleOf(*file), host, opened, error);
}

bool deleteAsItself(const std::string& host, OpenedName* opened, DWORD* error) {
  *error = ERROR_SUCCESS;
  Descriptor file;
  if (!openAsItself(host, DELETE, &file, opened, error)) return false;
  if (opened->kind != EntryKind::regular || opened->links != 1) return false;
  // The file the handle holds is deleted, whatever the name leads to by then, once it closes.
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!::SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &disposition, sizeof disposition)) {
    *error = ::GetLastError();
    return false;
  }
  return true;
}

bool hostPath(std::string_view dosPath, std::string* host, std::string* err) {
  if (holdsZeroByte(dosPath, err)) return false;
  std::string base;
  std::string_view rest = dosPath;
  if (char drive = pathDrive(dosPath); drive != 0) {
    // A drive is itself, unless QUILLMERE_DRIVE_x serves it from a directory.
    std::string variable = std::string("QUILLMERE_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped != nullptr && *mapped != '\0') {
      base = mapped;
      bool root = base.size() == 1 || (base.size() == 3 && base[1] == ':');
      while (!root && base.size() > 1 && isPathSeparator(base.back())) {
        base.pop_back();
        root = base.size() == 3 && base[1] == ':';
      }
    } else {
      base.assign(1, drive);
      base += ':';
      if (dosPath.size() > 2 && isPathSeparator(dosPath[2])) base += '\\';
    }
    rest = dosPath.substr(2);
  } else if (dosPath.size() >= 2 && isPathSeparator(dosPath[0]) && isPathSeparator(dosPath[1])) {
    base = "\\\\";  // a network share, \\server\share
  } else if (!dosPath.empty() && isPathSeparator(dosPath[0])) {
    base = "\\";  // the root of the current drive
  }
  std::string path = base;
  size_t at = 0;
  for (std::string_view name = nextPathName(rest, &at); !name.empty(); name = nextPathName(rest, &at)) {
    if (!path.empty() && !isPathSeparator(path.back()) && path.back() != ':') path += '\\';
    path.append(name);
  }
  if (path.empty()) path.push_back('.');  // the current directory
  *host = path;
  return true;
}

bool createEmptyFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  // An existing file keeps its bytes (it may have other names); a new one is made only where no
  // name is, so nothing is made through a link.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Descriptor file;
    OpenedName opened;
    DWORD error = 0;
    if (openAsItself(host, 0, &file, &opened, &error)) {
      if (opened.kind == EntryKind::regular) return true;
      *err = notReplaceable(dosPath, opened.kind);
      return false;
    }
    if (!isMissing(error)) {
      *err = describe(dosPath, "cannot create", error);
      return false;
    }
    Descriptor made = descriptorOf(::CreateFileW(wide(host).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (made.isOpen()) return true;
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      *err = describe(dosPath, "cannot create", error);
      return false;
    }
  }
  // A name that is there but opens as nothing: a link that leads nowhere, followed by the system.
  *err = notReplaceable(dosPath, EntryKind::link);
  return false;
}

bool deleteFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  OpenedName opened;
  DWORD error = 0;
  if (deleteAsItself(host, &opened, &error)) return true;
  *err = error != ERROR_SUCCESS              ? describe(dosPath, "cannot delete", error)
         : opened.kind != EntryKind::regular ? notReplaceable(dosPath, opened.kind)
                                             : withOtherNames(dosPath);
  return false;
}

// The steps of the shared file code.

std::string systemErrorText(SystemError error) { return systemMessage(static_cast<DWORD>(error)); }

bool isNoSpace(SystemError error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

bool lookUpName(const std::string& host, FileRole role, NameFacts* facts, SystemError* error) {
  *facts = NameFacts();
  if (isDeviceName(host)) {
    facts->kind = EntryKind::characterDevice;
    return true;
  }
  DWORD failure = 0;
  if (role == FileRole::input) {
    Descriptor file = openFollowing(host, 0);
    if (file.isOpen()) return followedFacts(handleOf(file), facts, error);
    failure = ::GetLastError();
    if (isMissing(failure)) return true;
    *error = failure;
    return false;
  }
  // The name itself: a reparse point is opened as what it is, not followed, and a link that the
  // system follows all the same is told by the path of what was opened. A name that cannot be
  // opened is looked up by its attributes.
  Descriptor file;
  OpenedName opened;
  if (openAsItself(host, 0, &file, &opened, &failure)) {
    takeFacts(opened, facts);
    return true;
  }
  if (isMissing(failure)) return true;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide(host).c_str(), GetFileExInfoStandard, &data)) {
    failure = ::GetLastError();
    if (isMissing(failure)) return true;
    *error = failure;
    return false;
  }
  facts->kind = kindOfAttributes(data.dwFileAttributes);
  if (facts->kind == EntryKind::regular) facts->length = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

bool openName(const std::string& host, FileRole role, Descriptor* file, NameFacts* facts, SystemError* error) {
  *facts = NameFacts();
  if (isDeviceName(host)) {
    facts->kind = EntryKind::characterDevice;
    return true;
  }
  // What is read is what was checked: the handle that was found to hold the file.
  if (role == FileRole::own) {
    OpenedName opened;
    DWORD failure = 0;
    if (!openAsItself(host, GENERIC_READ, file, &opened, &failure)) {
      *error = failure;
      return false;
    }
    takeFacts(opened, facts);
    return true;
  }
  *file = openFollowing(host, GENERIC_READ);
  if (!file->isOpen()) {
    *error = ::GetLastError();
    return false;
  }
  return followedFacts(handleOf(*file), facts, error);
}

bool readSome(const Descriptor& file, char* into, size_t count, size_t* got, SystemError* error) {
  DWORD read = 0;
  if (!::ReadFile(handleOf(file), into, static_cast<DWORD>(std::min<size_t>(count, 1u << 30)), &read, nullptr)) {
    *error = ::GetLastError();
    return false;
  }
  *got = read;
  return true;
}

bool readAt(const Descriptor& file, uint64_t offset, char* into, size_t count, size_t* got, SystemError* error) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!::ReadFile(handleOf(file), into, static_cast<DWORD>(std::min<size_t>(count, 1u << 30)), &read, &at)) {
    DWORD failure = ::GetLastError();
    if (failure != ERROR_HANDLE_EOF) {
      *error = failure;
      return false;
    }
    read = 0;
  }
  *got = read;
  return true;
}

bool lengthOf(const Descriptor& file, uint64_t* length, SystemError* error) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handleOf(file), &size)) {
    *error = ::GetLastError();
    return false;
  }
  *length = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool writeSome(const Descriptor& file, const char* from, size_t count, size_t* written, SystemError* error) {
  DWORD wrote = 0;
  if (!::WriteFile(handleOf(file), from, static_cast<DWORD>(std::min<size_t>(count, 1u << 30)), &wrote, nullptr)) {
    *error = ::GetLastError();
    return false;
  }
  if (wrote == 0) {
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  *written = wrote;
  return true;
}

bool syncFile(const Descriptor& file, SystemError* error) {
  if (::FlushFileBuffers(handleOf(file))) return true;
  *error = ::GetLastError();
  return false;
}

bool closeReporting(Descriptor* file, SystemError* error) {
  if (::CloseHandle(reinterpret_cast<HANDLE>(file->release()))) return true;
  *error = ::GetLastError();
  return false;
}

void splitHostPath(const std::string& host, std::string* directory, std::string* name) {
  // The directory part is kept with its separator or drive colon, empty for the current directory.
  size_t cut = host.find_last_of("\\/:");
  size_t start = cut == std::string::npos ? 0 : cut + 1;
  *directory = host.substr(0, start);
  *name = host.substr(start);
}

std::string pathInDirectory(const std::string& directory, const std::string& name) { return directory + name; }

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wide(directory + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(narrow(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool renameEntry(const std::string& from, const std::string& to, SystemError* error) {
  // One step of the file system, written through to the disk before it returns. Windows renames
  // nothing over a read-only file: the attribute is lifted for the rename, and the file that takes
  // the old one's place gets the old one's attributes, read-only and all (they are the old one's
  // again when the rename fails).
  std::wstring target = wide(to);
  DWORD kept = ::GetFileAttributesW(target.c_str());
  bool readOnly = kept != INVALID_FILE_ATTRIBUTES && (kept & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(target.c_str(), kept & ~FILE_ATTRIBUTE_READONLY);
  bool moved = ::MoveFileExW(wide(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) *error = ::GetLastError();
  if (readOnly) ::SetFileAttributesW(target.c_str(), kept);
  return moved;
}

bool removeEntry(const std::string& host, SystemError* error) {
  // The name itself goes, opened as itself and deleted through its handle: a reparse point is
  // deleted as the link it is, and a link that the system follows (wine, for the host's links) is
  // not deleted at all, since its handle holds the file it leads to.
  Descriptor file;
  OpenedName opened;
  DWORD failure = 0;
  if (!openAsItself(host, DELETE, &file, &opened, &failure)) {
    if (isMissing(failure)) return true;
    *error = failure;
    return false;
  }
  if (opened.followed || !file.isOpen()) {
    *error = ERROR_CANT_ACCESS_FILE;
    return false;
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!::SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &disposition, sizeof disposition)) {
    *error = ::GetLastError();
    return false;
  }
  return true;
}

bool syncDirectory(const std::string&, SystemError*) {
  // Every rename is written through to the disk before it returns (renameEntry), and a file's
  // creation with its first flush: there is nothing left in the directory to flush.
  return true;
}

bool replaceableFile(std::string_view dosPath, const std::string& host, ReplacedFile*, std::string* err) {
  // The rename drops the old file: it must be a regular file of one name.
  Descriptor file;
  OpenedName opened;
  DWORD error = 0;
  if (!openAsItself(host, 0, &file, &opened, &error)) {
    if (isMissing(error)) return true;
    *err = describe(dosPath, "cannot write", error);
    return false;
  }
  if (opened.kind != EntryKind::regular) {
    *err = notReplaceable(dosPath, opened.kind);
    return false;
  }
  if (opened.links != 1) {
    *err = withOtherNames(dosPath);
    return false;
  }
  return true;
}

bool createTemporary(const std::string& directory, const std::string& name, Descriptor* file, std::string* temp,
                     SystemError* error) {
  // A new name for each try; the temporary is made only where no file of its name exists.
  *error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = directory + "." + name + "." + nameSuffix();
    *file = descriptorOf(::CreateFileW(wide(*temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file->isOpen()) return true;
    *error = ::GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool takeOverFrom(const Descriptor&, const ReplacedFile&, bool*, SystemError*) {
  // A new file gets the directory's permissions, as the old one had them.
  return true;
}

}  // namespace quillmere::platform

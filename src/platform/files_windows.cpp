// The file system on Windows, where DOS path texts are native: drive letters are real drives and
// the file system itself finds names whatever their case. Paths are byte texts in the system's
// ANSI code page, as the BBS writes them, and reach the system as UTF-16.
#include "platform/files_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/files_shared.h"
#include "platform/system_text_windows.h"

namespace quillmere::platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool attributesOf(const std::string& host, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return ::GetFileAttributesExW(wide(host).c_str(), GetFileExInfoStandard, data) != 0;
}

// Splits a host path after its directory part (kept with its separator or drive colon, empty for
// the current directory) and before its last component.
void splitLast(const std::string& host, std::string* directory, std::string* name) {
  size_t cut = host.find_last_of("\\/:");
  size_t start = cut == std::string::npos ? 0 : cut + 1;
  *directory = host.substr(0, start);
  *name = host.substr(start);
}

bool writeAll(HANDLE file, const char* data, size_t count) {
  while (count > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    count -= written;
  }
  return true;
}

// A run that was killed while it wrote the file left its temporary file ("." + name + "." and six
// characters) behind. Runs of one BBS take turns (the NETLOG directory's lock), so any such file
// but the writer's own is a leftover.
void removeLeftTemporaries(const std::string& directory, const std::string& name, const std::string& own) {
  std::string prefix = "." + name + ".";
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wide(directory + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> left;
  do {
    std::string candidate = narrow(found.cFileName);
    bool sixLettersAndDigits = candidate.size() == prefix.size() + 6;
    for (size_t i = prefix.size(); i < candidate.size() && sixLettersAndDigits; ++i) {
      unsigned char c = static_cast<unsigned char>(candidate[i]);
      sixLettersAndDigits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    if (sixLettersAndDigits && sameIgnoringCase(candidate.substr(0, prefix.size()), prefix) &&
        !sameIgnoringCase(candidate, own) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      left.push_back(candidate);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // Only a leftover itself goes: a link of such a name is left alone, and so is what it leads to.
  for (const auto& leftover : left) {
    OpenedName opened;
    DWORD error = 0;
    deleteAsItself(directory + leftover, &opened, &error);
  }
}

// The DOS device names (CON, NUL, COM1 ...) stand for devices in every directory, with any
// extension.
bool isDeviceName(const std::string& host) {
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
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

// True when the handle holds the name itself: its path is that of the name's directory (whose
// own links are followed, as directories on the way may be links) with the name after it. Where
// the system cannot give the paths, the handle's attributes alone decide.
bool isTheNameItself(HANDLE handle, const std::string& host) {
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  if (directory.empty() || directory.back() == ':') directory += '.';
  FileHandle parent(::CreateFileW(wide(directory).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::wstring opened;
  std::wstring expected;
  if (parent.handle == INVALID_HANDLE_VALUE || !finalPath(handle, &opened) || !finalPath(parent.handle, &expected)) {
    return true;
  }
  if (expected.empty() || expected.back() != L'\\') expected += L'\\';
  expected += wide(name);
  return ::CompareStringOrdinal(opened.data(), static_cast<int>(opened.size()), expected.data(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// The kind of the name itself: a reparse point (a symbolic link, a junction), or a name the
// system follows to another file all the same, is a link. A name that cannot be opened is looked
// up by its attributes.
bool kindOfName(const std::string& host, EntryKind* kind, DWORD* error) {
  if (isDeviceName(host)) {
    *kind = EntryKind::characterDevice;
    return true;
  }
  FileHandle file;
  OpenedName opened;
  if (openAsItself(host, 0, &file, &opened, error)) {
    *kind = opened.kind;
    return true;
  }
  if (isMissing(*error)) {
    *kind = EntryKind::none;
    return true;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!attributesOf(host, &data)) {
    *error = ::GetLastError();
    if (!isMissing(*error)) return false;
    *kind = EntryKind::none;
    return true;
  }
  DWORD attributes = data.dwFileAttributes;
  *kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::link
          : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::directory
                                                           : EntryKind::regular;
  return true;
}

// Six characters for a temporary file's name, different for each try.
std::string temporarySuffix(unsigned attempt) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long seed = ::GetTickCount64() * 2654435761ULL ^
                            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                            (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL);
  static unsigned long long counter = 0;
  seed ^= ++counter * 0xBF58476D1CE4E5B9ULL;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += letters[seed % 36];
    seed /= 36;
  }
  return suffix;
}

}  // namespace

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
  opened->kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || opened->followed ? EntryKind::link
                 : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0                       ? EntryKind::directory
                                                                                      : EntryKind::regular;
  return true;
}

bool openAsItself(const std::string& host, DWORD access, FileHandle* file, OpenedName* opened, DWORD* error) {
  // Backup semantics open a directory too, so that it is told as one.
  HANDLE handle = ::CreateFileW(wide(host).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = ::GetLastError();
    return false;
  }
  file->handle = handle;
  return whatWasOpened(handle, host, opened, error);
}

bool deleteAsItself(const std::string& host, OpenedName* opened, DWORD* error) {
  *error = ERROR_SUCCESS;
  FileHandle file;
  if (!openAsItself(host, DELETE, &file, opened, error)) return false;
  if (opened->kind != EntryKind::regular || opened->links != 1) return false;
  // The file the handle holds is deleted, whatever the name leads to by then, once it closes.
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!::SetFileInformationByHandle(file.handle, FileDispositionInfo, &disposition, sizeof disposition)) {
    *error = ::GetLastError();
    return false;
  }
  return true;
}

std::string withOtherNames(std::string_view dosPath) {
  return std::string(dosPath) +
         ": has other names (hard links) too; quillmere replaces and deletes only files of one name (remove the "
         "other names)";
}

bool hostPath(std::string_view dosPath, std::string* host, std::string* err) {
  if (holdsZeroByte(dosPath, err)) return false;
  std::string base;
  std::string_view rest = dosPath;
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    // A drive is itself, unless QUILLMERE_DRIVE_x serves it from a directory.
    char drive = static_cast<char>(dosPath[0] & ~0x20);
    std::string variable = std::string("QUILLMERE_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped != nullptr && *mapped != '\0') {
      base = mapped;
      bool root = base.size() == 1 || (base.size() == 3 && base[1] == ':');
      while (!root && base.size() > 1 && isSeparator(base.back())) {
        base.pop_back();
        root = base.size() == 3 && base[1] == ':';
      }
    } else {
      base.assign(1, drive);
      base += ':';
      if (dosPath.size() > 2 && isSeparator(dosPath[2])) base += '\\';
    }
    rest = dosPath.substr(2);
  } else if (dosPath.size() >= 2 && isSeparator(dosPath[0]) && isSeparator(dosPath[1])) {
    base = "\\\\";  // a network share, \\server\share
  } else if (!dosPath.empty() && isSeparator(dosPath[0])) {
    base = "\\";  // the root of the current drive
  }
  std::string path = base;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSeparator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !isSeparator(rest[i])) ++i;
    if (i == start) break;
    if (!path.empty() && !isSeparator(path.back()) && path.back() != ':') path += '\\';
    path.append(rest.substr(start, i - start));
  }
  if (path.empty()) path.push_back('.');  // the current directory
  *host = path;
  return true;
}

namespace {

// What a name leads to: false, with *err naming the cause (an input/output error, a directory on
// the way that may not be searched), when it cannot be looked up; *found false when there is no
// such name.
bool lookUp(std::string_view dosPath, WIN32_FILE_ATTRIBUTE_DATA* data, bool* found, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  *found = attributesOf(host, data);
  DWORD error = *found ? ERROR_SUCCESS : ::GetLastError();
  if (*found || isMissing(error)) return true;
  *err = describe(dosPath, "cannot look it up", error);
  return false;
}

}  // namespace

bool fileExists(std::string_view dosPath, bool* exists, uint64_t* length, std::string* err) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  bool found = false;
  *exists = false;
  *length = 0;
  if (!lookUp(dosPath, &data, &found, err)) return false;
  *exists = found && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  *length = *exists ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow : 0;
  return true;
}

bool fileExists(std::string_view dosPath, bool* exists, std::string* err) {
  uint64_t length = 0;
  return fileExists(dosPath, exists, &length, err);
}

bool directoryExists(std::string_view dosPath, bool* exists, std::string* err) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  bool found = false;
  *exists = false;
  if (!lookUp(dosPath, &data, &found, err)) return false;
  *exists = found && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool entryKind(std::string_view dosPath, EntryKind* kind, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  DWORD error = 0;
  if (kindOfName(host, kind, &error)) return true;
  *err = describe(dosPath, "cannot look it up", error);
  return false;
}

bool inputFileExists(std::string_view dosPath, bool* exists, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  *exists = false;
  if (isDeviceName(host)) {
    *err = notReadable(dosPath, EntryKind::characterDevice);
    return false;
  }
  // Opened to look at what a link leads to; a directory opens only with backup semantics.
  FileHandle file(
      ::CreateFileW(wide(host).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (isMissing(error)) return true;
    *err = describe(dosPath, "cannot open", error);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileType(file.handle) != FILE_TYPE_DISK) {
    *err = notReadable(dosPath, EntryKind::characterDevice);
    return false;
  }
  if (::GetFileInformationByHandle(file.handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *err = notReadable(dosPath, EntryKind::directory);
    return false;
  }
  *exists = true;
  return true;
}

void removeLeftTemporaries(std::string_view dosPath) {
  std::string host;
  std::string ignored;
  if (!hostPath(dosPath, &host, &ignored)) return;
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  removeLeftTemporaries(directory, name, "");
}

bool createEmptyFile(std::string_view dosPath, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  // An existing file keeps its bytes (it may have other names); a new one is made only where no
  // name is, so that nothing is made through a link.
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileHandle file;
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
    FileHandle made(::CreateFileW(wide(host).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (made.handle != INVALID_HANDLE_VALUE) return true;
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

namespace {

// Opens a file of the program's own as itself, with the access given: false, with *err naming it,
// when it cannot be opened or is a link or not a regular file (as ownFileExists).
bool openOwnFile(std::string_view dosPath, const std::string& host, DWORD access, FileHandle* file, OpenedName* opened,
                 std::string* err) {
  DWORD error = 0;
  if (!openAsItself(host, access, file, opened, &error)) {
    *err = describe(dosPath, "cannot open", error);
    return false;
  }
  if (opened->kind != EntryKind::regular) {
    *err = notReplaceable(dosPath, opened->kind);
    return false;
  }
  return true;
}

// The file a new one is to replace: none, or a regular file of one name, which the rename drops.
// False, changing nothing, when the name is a link, of another kind, or a file with other names.
bool replaceableFile(std::string_view dosPath, const std::string& host, std::string* err) {
  FileHandle file;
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

// Deletes a temporary file of the run's own, as itself.
void deleteTemporary(const std::string& temp) {
  OpenedName opened;
  DWORD error = 0;
  deleteAsItself(temp, &opened, &error);
}

}  // namespace

bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  // What is read is what was checked: the handle that was found to hold the file itself.
  FileHandle file;
  OpenedName opened;
  if (!openOwnFile(dosPath, host, GENERIC_READ, &file, &opened, err)) return false;
  // Read straight into the vector, sized as the file is, and grown should the file be longer.
  LARGE_INTEGER size;
  size_t expected = ::GetFileSizeEx(file.handle, &size) && size.QuadPart > 0 ? static_cast<size_t>(size.QuadPart) : 0;
  bytes->resize(expected + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes->size()) bytes->resize(bytes->size() * 2);
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file.handle, bytes->data() + filled, chunk, &got, nullptr)) {
      *err = describe(dosPath, "cannot read", ::GetLastError());
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  bytes->resize(filled);
  return true;
}

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  discardStagedFile(staged);
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  std::string directory;
  std::string name;
  splitLast(host, &directory, &name);
  // The program replaces its own files whole and writes through no link.
  if (!replaceableFile(dosPath, host, err)) return false;
  // A killed run's temporary file is as big as the file: it goes before the new one is made.
  removeLeftTemporaries(directory, name, "");
  // A new name for each try; the temporary is made only where no file of its name exists.
  std::string temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = directory + "." + name + "." + temporarySuffix(attempt);
    handle = ::CreateFileW(wide(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    *err = describe(dosPath, "cannot write", error);
    return false;
  }
  // The bytes reach the disk before the file may take the old one's place.
  bool ok = writeAll(handle, bytes.data(), bytes.size()) && ::FlushFileBuffers(handle);
  error = ::GetLastError();
  if (!::CloseHandle(handle) && ok) {
    ok = false;
    error = ::GetLastError();
  }
  if (!ok) {
    deleteTemporary(temp);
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
  removeLeftTemporaries(staged->directory, staged->name, staged->temp.substr(staged->directory.size()));
  // The replacement is one step of the file system, written through to the disk before it returns.
  bool ok = ::MoveFileExW(wide(staged->temp).c_str(), wide(staged->host).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    DWORD error = ::GetLastError();
    deleteTemporary(staged->temp);
    *err = describe(staged->dosPath, "cannot write", error);
  }
  staged->temp.clear();
  return ok;
}

void discardStagedFile(StagedFile* staged) {
  if (!staged->temp.empty()) deleteTemporary(staged->temp);
  staged->temp.clear();
}

bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err) {
  StagedFile staged;
  return stageFile(dosPath, bytes, &staged, err) && commitStagedFile(&staged, err);
}

// The steps of a commit of several staged files.

void releaseStagedFile(StagedFile* staged) { staged->temp.clear(); }

std::string systemErrorText(SystemError error) { return systemMessage(static_cast<DWORD>(error)); }

void splitHostPath(const std::string& host, std::string* directory, std::string* name) {
  splitLast(host, directory, name);
}

std::string pathInDirectory(const std::string& directory, const std::string& name) { return directory + name; }

bool entryFacts(const std::string& host, EntryKind* kind, uint64_t* names, SystemError* error) {
  *kind = EntryKind::none;
  *names = 0;
  if (isDeviceName(host)) {
    *kind = EntryKind::characterDevice;
    return true;
  }
  // The name itself: a reparse point is opened as what it is, not followed, and a link that the
  // system follows all the same is told by the path of what was opened.
  FileHandle file;
  OpenedName opened;
  DWORD failure = 0;
  if (!openAsItself(host, FILE_READ_ATTRIBUTES, &file, &opened, &failure)) {
    if (isMissing(failure)) return true;
    *error = failure;
    return false;
  }
  *kind = opened.kind;
  *names = opened.links;
  return true;
}

bool renameEntry(const std::string& from, const std::string& to, SystemError* error) {
  // One step of the file system, written through to the disk before it returns.
  if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *error = ::GetLastError();
  return false;
}

bool linkEntry(const std::string& existing, const std::string& second, SystemError* error) {
  if (::CreateHardLinkW(wide(second).c_str(), wide(existing).c_str(), nullptr)) return true;
  *error = ::GetLastError();
  return false;
}

bool removeEntry(const std::string& host, SystemError* error) {
  // The name itself goes, opened as itself and deleted through its handle: a reparse point is
  // deleted as the link it is, and a link that the system follows (wine, for the host's links) is
  // not deleted at all, since its handle holds the file it leads to.
  FileHandle file;
  OpenedName opened;
  DWORD failure = 0;
  if (!openAsItself(host, DELETE, &file, &opened, &failure)) {
    if (isMissing(failure)) return true;
    *error = failure;
    return false;
  }
  if (opened.followed) {
    *error = ERROR_CANT_ACCESS_FILE;
    return false;
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!::SetFileInformationByHandle(file.handle, FileDispositionInfo, &disposition, sizeof disposition)) {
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

// The line reader keeps a C runtime descriptor, opened in binary mode, as on POSIX systems.

namespace {

// Hands the open file to the reader, whose descriptor owns it from here on.
bool startLines(std::string_view dosPath, HANDLE handle, LineReader* reader, std::string* err) {
  reader->fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (reader->fd < 0) {
    ::CloseHandle(handle);
    *err = std::string(dosPath) + ": cannot open: " + std::strerror(errno);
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

}  // namespace

bool openLines(std::string_view dosPath, LineReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeLines(reader);
  HANDLE handle = ::CreateFileW(wide(host).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = describe(dosPath, "cannot open", ::GetLastError());
    return false;
  }
  return startLines(dosPath, handle, reader, err);
}

bool fillLineBuffer(LineReader* reader, std::string* err) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(reader->fd));
  DWORD chunk = static_cast<DWORD>(std::min<size_t>(reader->bufferSize - reader->end, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(handle, reader->buffer.get() + reader->end, chunk, &got, nullptr)) {
    *err = describe(reader->dosPath, "cannot read", ::GetLastError());
    return false;
  }
  reader->end += got;
  if (got == 0) reader->atEnd = true;
  return true;
}

bool openOwnLines(std::string_view dosPath, LineReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeLines(reader);
  FileHandle file;
  OpenedName opened;
  if (!openOwnFile(dosPath, host, GENERIC_READ, &file, &opened, err)) return false;
  return startLines(dosPath, file.release(), reader, err);
}

void closeLines(LineReader* reader) {
  if (reader->fd >= 0) ::_close(reader->fd);
  reader->fd = -1;
}

HostFile::~HostFile() {
  if (fd >= 0) ::_close(fd);
}

bool openHostFile(const std::string& host, HostFile* file, std::string* err) {
  if (isDeviceName(host)) {
    file->kind = EntryKind::characterDevice;
    return true;
  }
  // A directory opens only with backup semantics; it is then told by its attributes.
  HANDLE handle = ::CreateFileW(wide(host).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (isMissing(error)) return true;
    *err = "cannot open " + host + ": " + systemMessage(error);
    return false;
  }
  FileHandle opened(handle);
  DWORD type = ::GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION information;
  if (type != FILE_TYPE_DISK) {
    file->kind = type == FILE_TYPE_PIPE ? EntryKind::fifo : EntryKind::characterDevice;
    return true;
  }
  if (!::GetFileInformationByHandle(handle, &information)) {
    *err = "cannot open " + host + ": " + systemMessage(::GetLastError());
    return false;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file->kind = EntryKind::directory;
    return true;
  }
  file->kind = EntryKind::regular;
  file->length = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  // The descriptor of the C runtime owns the handle from here on.
  file->fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (file->fd < 0) {
    *err = "cannot open " + host + ": " + std::strerror(errno);
    return false;
  }
  opened.handle = INVALID_HANDLE_VALUE;
  return true;
}

bool readHostFile(const std::string& host, HostFile* file, uint64_t limit, std::string* bytes, std::string* err) {
  bytes->clear();
  bytes->reserve(static_cast<size_t>(std::min(file->length, limit)) + 1);
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file->fd));
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      *err = "cannot read " + host + ": " + systemMessage(::GetLastError());
      return false;
    }
    if (got == 0) return true;
    bytes->append(buffer, got);
    if (bytes->size() > limit) return true;
  }
}

}  // namespace quillmere::platform

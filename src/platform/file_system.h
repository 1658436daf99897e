// Inside the platform layer: the few small steps of each system that the shared file code
// (files.cpp, file_replacement.cpp, file_tail.cpp) is written on, one or two system calls each on
// host paths and open descriptors, defined once per system in files_posix.cpp and
// files_windows.cpp; and the shared helpers that both build their messages and names with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "platform/dos_path.h"
#include "platform/file_replacement.h"
#include "platform/files.h"

namespace quillmere::platform {

// ---- Shared (files.cpp) ----

/// errno on POSIX systems, GetLastError() on Windows: kept as a code, not a message.
using SystemError = unsigned long;

/// What a name is, as a look-up or an opening found it.
struct NameFacts {
  EntryKind kind = EntryKind::none;
  uint64_t length = 0;  // of a regular file
  uint64_t names = 0;   // its number of names (hard links)
};

/// "NAME: what: the system's words".
std::string describe(std::string_view dosPath, std::string_view what, SystemError error);
/// "NAME: cannot be read: it is a FIFO": an input that turned out to be no regular file.
std::string notReadable(std::string_view dosPath, EntryKind kind);
/// "NAME: is a symbolic link; quillmere replaces its files whole ...": a file of the program's own
/// that turned out to be a link or no regular file.
std::string notReplaceable(std::string_view dosPath, EntryKind kind);
/// True when candidate is a temporary file of the named file: "." + the name + "." + six letters
/// and digits (the form mkstemp gives).
bool isTemporaryOf(std::string_view candidate, std::string_view name);
/// True, with *err naming it, when a path text holds a zero byte, which no file's name can.
bool holdsZeroByte(std::string_view dosPath, std::string* err);
/// Six letters and digits for a name of the program's own, different for each call.
std::string nameSuffix();
/// What a DOS path leads to in that role, as lookUpName says it: false, with *err naming the cause
/// (a loop of links, an input/output error, a directory on the way that may not be searched), when
/// it cannot be looked up.
bool lookUpDosPath(std::string_view dosPath, FileRole role, NameFacts* facts, std::string* err);
/// Opens a DOS path for reading, without waiting, and makes sure that it is a regular file in that
/// role; *length is its length. False, with *err as fileExists says it, otherwise.
bool openRegular(std::string_view dosPath, FileRole role, Descriptor* file, uint64_t* length, std::string* err);

// ---- Each system (files_posix.cpp, files_windows.cpp) ----

/// The system's words for an error code.
std::string systemErrorText(SystemError error);
/// True for the errors that say the disk (or the user's quota) is full.
bool isNoSpace(SystemError error);

/// What the name is in that role: an input as what its links lead to, a file of the program's own
/// as the name itself (a link is EntryKind::link). Kind none when there is no such name (or no
/// such directory on its way).
bool lookUpName(const std::string& host, FileRole role, NameFacts* facts, SystemError* error);
/// Opens the name for reading, without waiting (a FIFO, a device), in that role: an input through
/// its links, a file of the program's own as itself. True with the facts of what was opened; for a
/// name of the program's own that is a link, true with kind link and perhaps nothing open. False
/// when it cannot be opened, also when there is no such name.
bool openName(const std::string& host, FileRole role, Descriptor* file, NameFacts* facts, SystemError* error);
/// Up to count bytes from the file's position on; *got 0 at its end.
bool readSome(const Descriptor& file, char* into, size_t count, size_t* got, SystemError* error);
/// Up to count bytes from the offset on, the file's position left alone; *got 0 at its end.
bool readAt(const Descriptor& file, uint64_t offset, char* into, size_t count, size_t* got, SystemError* error);
/// The open file's length now.
bool lengthOf(const Descriptor& file, uint64_t* length, SystemError* error);
/// Writes from 1 to count bytes at the file's position; *written says how many. False when the
/// system wrote nothing.
bool writeSome(const Descriptor& file, const char* from, size_t count, size_t* written, SystemError* error);
/// Writes all the bytes at the file's position.
bool writeAll(const Descriptor& file, std::string_view bytes, SystemError* error);
/// Makes the file's bytes durable on the disk before it returns.
bool syncFile(const Descriptor& file, SystemError* error);
/// Closes the file, saying whether the system took all of it.
bool closeReporting(Descriptor* file, SystemError* error);

/// A host path split into its directory, as a staged file keeps it, and its last component.
void splitHostPath(const std::string& host, std::string* directory, std::string* name);
/// The host path of a name in a directory that splitHostPath gave.
std::string pathInDirectory(const std::string& directory, const std::string& name);
/// The names in a directory, in no order; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& directory);
/// Renames a name, replacing what the new name holds (a link itself, never its target).
bool renameEntry(const std::string& from, const std::string& to, SystemError* error);
/// Removes a name (a link itself, never its target); true also when there is no such name.
bool removeEntry(const std::string& host, SystemError* error);
/// Makes the renames and removals in a directory durable before it returns.
bool syncDirectory(const std::string& directory, SystemError* error);

/// The file about to be replaced: none, or one the system lets the program replace (a regular file
/// as itself; on Windows also of one name). False, with *err naming it, changing nothing, when it
/// is a link, of another kind, or cannot be looked at.
bool replaceableFile(std::string_view dosPath, const std::string& host, ReplacedFile* replaced, std::string* err);
/// Makes a new temporary file of the name in the directory ("." + name + "." + six letters and
/// digits), open for writing; *temp its host path.
bool createTemporary(const std::string& directory, const std::string& name, Descriptor* file, std::string* temp,
                     SystemError* error);
/// Gives the temporary the owner, group and permission bits the replaced file had (or, for a new
/// file, those the process's mask allows). *ownerFailed when the owner it needs cannot be given.
bool takeOverFrom(const Descriptor& file, const ReplacedFile& replaced, bool* ownerFailed, SystemError* error);

}  // namespace quillmere::platform

// What the two systems' file code shares, inside the platform layer: name comparisons and checks,
// the messages for names of the wrong kind, and the primitives of each system that the line reader
// and the commit of several staged files are made of.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace quillmere::platform {

/// "NAME: cannot be read: it is a FIFO": an input that turned out to be no regular file.
std::string notReadable(std::string_view dosPath, EntryKind kind);
/// "NAME: is a symbolic link; quillmere replaces its files whole ...": a file of the program's own
/// that turned out to be a link or no regular file.
std::string notReplaceable(std::string_view dosPath, EntryKind kind);

/// The same text, letters a-z taken as A-Z: how the file systems of DOS compare names.
bool sameIgnoringCase(std::string_view a, std::string_view b);
/// True when candidate is a temporary file of the named file: "." + the name + "." + six letters
/// and digits (the form mkstemp gives).
bool isTemporaryOf(std::string_view candidate, std::string_view name);
/// True, with *err naming it, when a path text holds a zero byte, which no file's name can.
bool holdsZeroByte(std::string_view dosPath, std::string* err);

/// Reads more of the reader's file into its buffer, after `end`; atEnd once the file is used up.
/// False, with *err set, when the file cannot be read.
bool fillLineBuffer(LineReader* reader, std::string* err);

// The steps of a commit of several staged files, one system call each, on host paths. They keep
// the system's error code instead of a message, so that nothing is allocated between the first
// rename and the last.

/// errno on POSIX systems, GetLastError() on Windows.
using SystemError = unsigned long;
/// The system's words for an error code.
std::string systemErrorText(SystemError error);
/// A host path split into its directory, as stageFile keeps it, and its last component.
void splitHostPath(const std::string& host, std::string* directory, std::string* name);
/// The host path of a name in a directory that splitHostPath gave.
std::string pathInDirectory(const std::string& directory, const std::string& name);
/// What a name itself is (a link not followed) and how many names its file has; kind none when
/// there is no such name.
bool entryFacts(const std::string& host, EntryKind* kind, uint64_t* names, SystemError* error);
/// Renames a name, replacing what the new name holds (a link itself, never its target).
bool renameEntry(const std::string& from, const std::string& to, SystemError* error);
/// Gives an existing file a second name (a hard link).
bool linkEntry(const std::string& existing, const std::string& second, SystemError* error);
/// Removes a name (a link itself, never its target); true also when there is no such name.
bool removeEntry(const std::string& host, SystemError* error);
/// Makes the renames and removals in a directory durable before it returns.
bool syncDirectory(const std::string& directory, SystemError* error);
/// A staged file whose temporary has taken its place, or is kept for the next run: forgotten
/// without removing the temporary.
void releaseStagedFile(StagedFile* staged);

}  // namespace quillmere::platform

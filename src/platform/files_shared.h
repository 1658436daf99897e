// What the two systems' file code shares, inside the platform layer: name comparisons and checks,
// the messages for names of the wrong kind, and the one primitive the line reader needs of each.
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
/// True, with *err naming it, when a path text holds a zero byte, which no file's name can.
bool holdsZeroByte(std::string_view dosPath, std::string* err);

/// Reads more of the reader's file into its buffer, after `end`; atEnd once the file is used up.
/// False, with *err set, when the file cannot be read.
bool fillLineBuffer(LineReader* reader, std::string* err);

}  // namespace quillmere::platform

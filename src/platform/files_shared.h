// What the two systems' file code shares, inside the platform layer: the messages for names of the
// wrong kind, and the one primitive the shared line reader needs of each system.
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

/// Reads more of the reader's file into its buffer, after `end`; atEnd once the file is used up.
/// False, with *err set, when the file cannot be read.
bool fillLineBuffer(LineReader* reader, std::string* err);

}  // namespace quillmere::platform

// A file read from its end backwards, block by block: the last days of a log that may be years
// long cost what those days cost, not what the whole file would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace quillmere::platform {

/// A file open for reading blocks from its end towards its start; it closes itself.
struct TailReader {
  Descriptor file;
  std::string dosPath;
  uint64_t length = 0;    // the file's length when it was opened; bytes appended later are not read
  uint64_t position = 0;  // the bytes before this offset are still to be read
};

/// Opens an input (found by its DOS path, see hostPath; a regular file, reached through links if
/// need be) for reading from its end.
bool openTail(std::string_view dosPath, TailReader* reader, std::string* err);
/// The up to count bytes just before those read so far, in *block; *got false at the file's start.
/// The file is read as it was when it was opened: bytes appended since are not read, and a file
/// replaced by another under its name is still read whole. A file cut shorter than it was is a
/// failure ("NAME: cannot read: the file became shorter while it was read"), found by the read that
/// reaches past its new end or by the look at its length after each block, so that no block of a
/// file cut and written again is handed out as the old file's.
bool readEarlierBlock(TailReader* reader, size_t count, std::string* block, bool* got, std::string* err);
/// Closes the file early; the reader's destructor does it otherwise.
void closeTail(TailReader* reader);

}  // namespace quillmere::platform

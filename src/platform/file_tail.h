// A file read from its end backwards, block by block: the last days of a log that may be years
// long cost what those days cost, not what the whole file would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::platform {

/// A file open for reading blocks from its end towards its start; it closes itself.
struct TailReader {
  int fd = -1;
  std::string dosPath;
  uint64_t length = 0;    // the file's length when it was opened; bytes appended later are not read
  uint64_t position = 0;  // the bytes before this offset are still to be read

  TailReader() = default;
  TailReader(const TailReader&) = delete;
  TailReader& operator=(const TailReader&) = delete;
  ~TailReader();
};

/// Opens a file (found by its DOS path, see hostPath) for reading from its end.
bool openTail(std::string_view dosPath, TailReader* reader, std::string* err);
/// The up to count bytes just before those read so far, in *block; *got false at the file's start.
bool readEarlierBlock(TailReader* reader, size_t count, std::string* block, bool* got, std::string* err);
/// Closes the file early; the reader's destructor does it otherwise.
void closeTail(TailReader* reader);

}  // namespace quillmere::platform

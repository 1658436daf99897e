// The file system as the rest of the program sees it: DOS path texts in, bytes and lines out.
// This is the only place that turns a DOS path into a host path and calls the OS for files.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere::platform {

// DOS path texts: "\" and "/" both separate directories. A text that begins with either is
// absolute from the host's root. "C:" and the like are resolved through the environment variable
// QUILLMERE_DRIVE_C (the host directory that serves drive C:). Every component of an existing path
// is found whatever the case of its name (an exact match first, otherwise the first
// case-insensitive match in byte order); a new file gets the spelling given.

/// The host path for a DOS path text. False, with *err naming the path, when the path has a
/// drive letter that no QUILLMERE_DRIVE_x maps.
bool hostPath(std::string_view dosPath, std::string* host, std::string* err);

/// True in *exists when a file (not a directory) of that name exists.
bool fileExists(std::string_view dosPath, bool* exists, std::string* err);
/// fileExists that also gives the file's length (0 when there is none).
bool fileExists(std::string_view dosPath, bool* exists, uint64_t* length, std::string* err);
/// True in *exists when a directory of that name exists.
bool directoryExists(std::string_view dosPath, bool* exists, std::string* err);
/// Creates an empty file, emptying an existing one.
bool createEmptyFile(std::string_view dosPath, std::string* err);
/// Deletes a file.
bool deleteFile(std::string_view dosPath, std::string* err);
/// The whole file; false when it cannot be opened or read.
bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err);
/// Writes a whole file so that readers see either the old file or the new one, never a part:
/// a temporary file in the same directory, renamed over the old one when complete. On failure
/// the old file is left as it was and no temporary file remains. Temporary files of the same name
/// that a killed run left behind are removed.
bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err);

/// writeFileAtomically in two halves, so that several files can be written out (and wait for the
/// disk) together and then take their places one after the other: the bytes in a synced temporary
/// file beside the file, then the rename. A staged file that is not committed is discarded.
struct StagedFile {
  std::string dosPath;
  std::string host;
  std::string directory;
  std::string name;
  std::string temp;  // empty once committed or discarded
};
bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err);
/// The file of the pieces one after the other.
bool stageFile(std::string_view dosPath, const std::vector<std::string_view>& pieces, StagedFile* staged,
               std::string* err);
bool commitStagedFile(StagedFile* staged, std::string* err);
void discardStagedFile(StagedFile* staged);

/// A line of a text file. Lines end at LF, one CR before it dropped; a last line without a line
/// end still counts. Only the first kKeptBytes bytes of a line are kept (no field of any file the
/// program reads lies further right); the rest is only looked at to tell whether it is all blanks.
struct TextLine {
  std::string_view text;  // the kept bytes, valid until the next read
  bool allBlank = true;   // the whole line is empty or blanks only
};

struct LineReader {
  static constexpr size_t kKeptBytes = 4096;
  size_t fillSize = 1 << 16;  // bytes read at a time
  int fd = -1;
  std::string dosPath;
  std::unique_ptr<char[]> buffer;  // bufferSize bytes, not cleared: only what a read brought is used
  size_t bufferSize = 0;
  size_t begin = 0;
  size_t end = 0;
  bool atEnd = false;
  std::string longLine;
};

/// Opens a text file for reading line by line.
bool openLines(std::string_view dosPath, LineReader* reader, std::string* err);
/// The next line in *line; *got false at the end of the file.
bool nextLine(LineReader* reader, TextLine* line, bool* got, std::string* err);
/// The next run of whole lines as they stand in the file, line ends included (the file's last
/// line may have none), valid until the next read: the fast way through a big file, one line at a
/// time with a LineCursor. A line too long for the buffer gives an empty run; nextLine reads that one.
/// *got false at the end of the file. Both ways may be mixed.
bool nextLines(LineReader* reader, std::string_view* lines, bool* got, std::string* err);
void closeLines(LineReader* reader);

/// The line feeds among 64 bytes as bits, byte i giving bit i.
inline uint64_t lineFeedBits(const char* p) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
  }
  return bits;
#else
  uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= static_cast<uint64_t>(p[i] == '\n') << i;
  return bits;
#endif
}

/// Hands out the lines of a run that nextLines gave, one at a time, as nextLine would have.
/// The line feeds are found 64 bytes at a time.
struct LineCursor {
  const char* run = nullptr;
  size_t size = 0;
  size_t next = 0;   // where the next line begins
  size_t block = 0;  // the 64 bytes from here hold the line feeds not yet passed that are in bits
  uint64_t bits = 0;
};

/// The line feeds of the up to 64 bytes of the run from the block on.
inline uint64_t blockBits(const LineCursor& cursor) {
  if (cursor.size - cursor.block >= 64) return lineFeedBits(cursor.run + cursor.block);
  uint64_t bits = 0;
  for (size_t i = cursor.block; i < cursor.size; ++i) {
    bits |= static_cast<uint64_t>(cursor.run[i] == '\n') << (i - cursor.block);
  }
  return bits;
}

inline void startLines(std::string_view run, LineCursor* cursor) {
  *cursor = LineCursor{run.data(), run.size(), 0, 0, 0};
  if (!run.empty()) cursor->bits = blockBits(*cursor);
}

/// The next line of the run; false when the run is used up.
inline bool takeLine(LineCursor* cursor, TextLine* line) {
  if (cursor->next >= cursor->size) return false;
  while (cursor->bits == 0 && cursor->size - cursor->block > 64) {
    cursor->block += 64;
    cursor->bits = blockBits(*cursor);
  }
  // Without a line feed left, the rest is the file's last line.
  size_t lf = cursor->size;
  if (cursor->bits != 0) {
    lf = cursor->block + static_cast<size_t>(std::countr_zero(cursor->bits));
    cursor->bits &= cursor->bits - 1;
  }
  const char* start = cursor->run + cursor->next;
  size_t count = lf - cursor->next;
  cursor->next = lf < cursor->size ? lf + 1 : lf;
  // Only a CR before the LF belongs to the line end; one at the very end of the file is text.
  if (lf < cursor->size && count > 0 && start[count - 1] == '\r') --count;
  size_t i = 0;
  while (i < count && start[i] == ' ') ++i;
  line->allBlank = i == count;
  line->text = std::string_view(start, count < LineReader::kKeptBytes ? count : LineReader::kKeptBytes);
  return true;
}

/// A file open for reading pieces of it at any offset; several threads may read one at once.
struct RangeReader {
  int fd = -1;
  std::string dosPath;
  uint64_t length = 0;  // as it was when opened
};

bool openRanges(std::string_view dosPath, RangeReader* reader, std::string* err);
/// Up to count bytes from offset on into *bytes (fewer at the end of the file).
bool readRange(const RangeReader& reader, uint64_t offset, size_t count, std::string* bytes, std::string* err);
void closeRanges(RangeReader* reader);

/// A statistics file open for reading and writing records in place.
struct RecordFile {
  int fd = -1;
  std::string dosPath;
};

/// Opens for update; a missing file is created with length 0.
bool openForUpdate(std::string_view dosPath, RecordFile* file, std::string* err);
/// All bytes of the open file.
bool readAll(RecordFile* file, std::vector<uint8_t>* bytes, std::string* err);
/// Writes bytes at an offset with one write. On failure what the write added beyond the file's old
/// end is cut off again (a full disk leaves no part of a record at the end).
bool writeAt(RecordFile* file, uint64_t offset, const uint8_t* bytes, size_t count, std::string* err);
void closeRecordFile(RecordFile* file);

}  // namespace quillmere::platform

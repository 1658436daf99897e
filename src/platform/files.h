// The file system as the rest of the program sees it: DOS path texts in, bytes and lines out.
// This is the only place that turns a DOS path into a host path and calls the OS for files.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"

namespace quillmere::platform {

// DOS path texts: "\" and "/" both separate directories. A text that begins with either is
// absolute from the host's root. "C:" and the like are resolved through the environment variable
// QUILLMERE_DRIVE_C (the host directory that serves drive C:). Every component of an existing path
// is found whatever the case of its name (an exact match first, otherwise the first
// case-insensitive match in byte order); a new file gets the spelling given.

/// The host path for a DOS path text. False, with *err naming the path, when the path has a
/// drive letter that no QUILLMERE_DRIVE_x maps.
bool hostPath(std::string_view dosPath, std::string* host, std::string* err);

// Two roles a file may have. The BBS's files that the program only reads (CHAIN.TXT, CALLOUT.NET,
// the NETDAT logs, net.log, WWIV 5's configuration and networks) are inputs: they may be reached
// through a symbolic link, but must turn out regular files. The files the program replaces whole
// (the statistics files, NETLOG.CFG, the bulletins and reports) are its own: the name itself must
// be a regular file, and no link is ever read or written through. Nothing is opened in a way that
// waits (a FIFO, a device).
enum class FileRole { input, own };

/// What a name is, the name itself looked at (a link is not followed).
enum class EntryKind { none, regular, directory, link, fifo, characterDevice, blockDevice, socket, other };
/// "a regular file", "a directory", "a symbolic link", "a FIFO", ... as a message names it.
const char* entryKindName(EntryKind kind);
/// "a symbolic link", or "a FIFO, not a regular file" and the like: a name of the wrong kind for a
/// file that must be a regular file, as a message names it.
std::string wrongKindName(EntryKind kind);
/// The kind of the name itself; EntryKind::none when there is no such name (or no such directory
/// on its way). False, with *err set, when the name cannot be looked up.
bool entryKind(std::string_view dosPath, EntryKind* kind, std::string* err);

/// True in *exists when the name is a regular file in that role (an input: links followed; the
/// program's own: the name itself), false when there is no such name. False, with *err, when it is
/// something else: an input "...: cannot be read: it is a FIFO"; a file of the program's own
/// "...: is a symbolic link; quillmere replaces its files whole ..." (also a link to a regular file).
bool fileExists(std::string_view dosPath, FileRole role, bool* exists, std::string* err);
/// fileExists that also gives the file's length (0 when there is none).
bool fileExists(std::string_view dosPath, FileRole role, bool* exists, uint64_t* length, std::string* err);
/// True in *exists when a directory of that name exists (it may be reached through links).
bool directoryExists(std::string_view dosPath, bool* exists, std::string* err);
/// Creates an empty file, or finds one there, without following a link; an existing file keeps its
/// bytes. False, with *err set, when it cannot be created or the name is not a regular file.
bool createEmptyFile(std::string_view dosPath, std::string* err);
/// Deletes a file.
bool deleteFile(std::string_view dosPath, std::string* err);
/// The whole of a file in that role; false, with *err as fileExists says it, when it cannot be
/// opened or read, or is not a regular file in that role.
bool readFileBytes(std::string_view dosPath, FileRole role, std::vector<uint8_t>* bytes, std::string* err);

/// A line of a text file. Lines end at LF, one CR before it dropped; a last line without a line
/// end still counts, all its bytes text. Only the first kKeptBytes bytes of a line are kept (no
/// field of any file the program reads lies further right); the rest is only looked at to tell
/// whether it is all blanks.
struct TextLine {
  std::string_view text;  // the kept bytes, valid until the next read
  bool allBlank = true;   // the whole line is empty or blanks only
};

/// A text file open for reading line by line; it closes itself.
struct LineReader {
  static constexpr size_t kKeptBytes = 4096;
  size_t fillSize = 1 << 16;  // bytes read at a time
  Descriptor file;
  std::string dosPath;
  std::unique_ptr<char[]> buffer;  // bufferSize bytes, not cleared: only what a read brought is used
  size_t bufferSize = 0;
  size_t begin = 0;
  size_t end = 0;
  bool atEnd = false;
  bool failed = false;   // a read failed (readLine)
  std::string longLine;  // the kept bytes of a line longer than the buffer
};

/// Opens a file for reading line by line: a regular file in that role (as fileExists).
bool openLines(std::string_view dosPath, FileRole role, LineReader* reader, std::string* err);
/// Hands out count bytes at start as the line: the kept ones, and whether all are blanks.
inline void handOutLine(TextLine* line, const char* start, size_t count) {
  size_t i = 0;
  while (i < count && start[i] == ' ') ++i;
  line->allBlank = i == count;
  line->text = std::string_view(start, count < LineReader::kKeptBytes ? count : LineReader::kKeptBytes);
}

/// The bytes the buffer holds from the next line's start on, valid until the next read.
inline std::string_view heldBytes(const LineReader& reader) {
  return std::string_view(reader.buffer.get() + reader.begin, reader.end - reader.begin);
}
/// Passes over the first count held bytes, taken as whole lines by the caller.
inline void passHeldBytes(LineReader* reader, size_t count) { reader->begin += count; }

/// nextLine where the buffer does not hold the next line whole: it reads on, and takes lines
/// longer than the buffer piece by piece.
bool nextLineRefilling(LineReader* reader, TextLine* line, bool* got, std::string* err);

/// The next line in *line; *got false at the end of the file. A line that lies whole in the buffer
/// is handed out in place, without a call.
inline bool nextLine(LineReader* reader, TextLine* line, bool* got, std::string* err) {
  const char* start = reader->buffer.get() + reader->begin;
  const void* lf = reader->begin < reader->end ? std::memchr(start, '\n', reader->end - reader->begin) : nullptr;
  if (lf == nullptr) return nextLineRefilling(reader, line, got, err);
  size_t count = static_cast<size_t>(static_cast<const char*>(lf) - start);
  reader->begin += count + 1;
  if (count > 0 && start[count - 1] == '\r') --count;
  handOutLine(line, start, count);
  *got = true;
  return true;
}

/// nextLine for the loop of a reader that takes the lines one by one: true with the next line in
/// *line; false at the end of the file, or when a read fails, with reader->failed set and *err
/// saying why.
inline bool readLine(LineReader* reader, TextLine* line, std::string* err) {
  bool got = false;
  reader->failed = !nextLine(reader, line, &got, err);
  return got && !reader->failed;
}

/// Closes the file early; the reader's destructor does it otherwise.
void closeLines(LineReader* reader);

/// A line's text without the blanks at its end.
inline std::string withoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

/// A file named by a host path as it is given on a tool's command line, open for reading; it
/// closes itself. Links are followed: kind is what the name leads to.
struct HostFile {
  Descriptor file;
  EntryKind kind = EntryKind::none;  // none when there is no such file
  uint64_t length = 0;               // of a regular file
};
/// Opens the file, into a HostFile not yet used, without waiting (a FIFO or a device would hold
/// the tool) and says what it is; a missing file is no failure (kind none). False, with *err ("cannot open PATH: ..."),
/// when it cannot be opened or looked at.
bool openHostFile(const std::string& host, HostFile* file, std::string* err);
/// Reads the whole of an open regular file, but stops once it has more than limit bytes (a file
/// that grew since it was opened). False, with *err ("cannot read PATH: ..."), when a read fails.
bool readHostFile(const std::string& host, HostFile* file, uint64_t limit, std::string* bytes, std::string* err);

}  // namespace quillmere::platform

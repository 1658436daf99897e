// The file system as the rest of the program sees it: DOS path texts in, bytes and lines out.
// This is the only place that turns a DOS path into a host path and calls the OS for files.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::platform {

// DOS path texts: "\" and "/" both separate directories. A text that begins with either is
// absolute from the host's root. "C:" and the like are resolved through the environment variable
// QUILLMERE_DRIVE_C (the host directory that serves drive C:). Every component of an existing path
// is found whatever the case of its name (an exact match first, otherwise the first
// case-insensitive match in byte order); a new file gets the spelling given.

/// The host path for a DOS path text. False, with *err naming the path, when the path has a
/// drive letter that no QUILLMERE_DRIVE_x maps.
bool hostPath(std::string_view dosPath, std::string* host, std::string* err);

// Two kinds of files. The BBS's own files that the program only reads (CHAIN.TXT, CALLOUT.NET,
// the NETDAT logs) are inputs: they may be reached through a symbolic link, but must turn out
// regular files. The files the program replaces whole (the statistics files, NETLOG.CFG, the
// bulletins and reports) are its own: the name itself must be a regular file, and no link is
// ever read or written through. Nothing is opened in a way that waits (a FIFO, a device).

/// What a name is, the name itself looked at (a link is not followed).
enum class EntryKind { none, regular, directory, link, fifo, characterDevice, blockDevice, socket, other };
/// "a regular file", "a directory", "a symbolic link", "a FIFO", ... as a message names it.
const char* entryKindName(EntryKind kind);
/// The kind of the name itself; EntryKind::none when there is no such name (or no such directory
/// on its way). False, with *err set, when the name cannot be looked up.
bool entryKind(std::string_view dosPath, EntryKind* kind, std::string* err);

/// True in *exists when a file (not a directory) of that name exists.
bool fileExists(std::string_view dosPath, bool* exists, std::string* err);
/// fileExists that also gives the file's length (0 when there is none).
bool fileExists(std::string_view dosPath, bool* exists, uint64_t* length, std::string* err);
/// True in *exists when a directory of that name exists.
bool directoryExists(std::string_view dosPath, bool* exists, std::string* err);
/// An input: true in *exists when the name is a regular file, links followed, false when there is
/// no such name. False, with *err ("...: cannot be read: it is a FIFO"), when it is something else.
bool inputFileExists(std::string_view dosPath, bool* exists, std::string* err);
/// A file of the program's own: true in *exists when the name itself is a regular file, false
/// when there is no such name. False, with *err naming it, when it is a link (also one to a regular
/// file) or anything but a regular file.
bool ownFileExists(std::string_view dosPath, bool* exists, std::string* err);
/// Creates an empty file, or finds one there, without following a link; an existing file keeps its
/// bytes. False, with *err set, when it cannot be created or the name is not a regular file.
bool createEmptyFile(std::string_view dosPath, std::string* err);
/// Deletes a file.
bool deleteFile(std::string_view dosPath, std::string* err);
/// The whole of a file of the program's own; false when it cannot be opened or read, or when the
/// name is a link or not a regular file (as ownFileExists).
bool readFileBytes(std::string_view dosPath, std::vector<uint8_t>* bytes, std::string* err);
/// Writes a whole file so that readers see either the old file or the new one, never a part:
/// a temporary file in the same directory, renamed over the old one when complete. The new file
/// keeps the old one's owner and group where the run may set them, and its permission bits (never
/// set-user-ID, set-group-ID or sticky). On failure the old file is left as it was and no temporary
/// file remains. Refused, changing nothing, when the name is a link or not a regular file.
/// Temporary files of the same name that a killed run left behind are removed first; when the disk
/// is full, the message names those of other files still lying in the directory.
bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err);
/// Removes the temporary files of that name that a killed run left behind, so that the room they
/// take is free before the file is written again. Nothing happens when there are none.
void removeLeftTemporaries(std::string_view dosPath);

/// writeFileAtomically in two halves, so that several files are all written out before any takes
/// its place: the bytes in a synced temporary file beside the file, then the rename. A staged file
/// that is not committed is discarded when it goes out of scope.
struct StagedFile {
  std::string dosPath;
  std::string host;
  std::string directory;
  std::string name;
  std::string temp;  // empty once committed or discarded

  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();
};
bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err);
bool commitStagedFile(StagedFile* staged, std::string* err);
void discardStagedFile(StagedFile* staged);

// Several staged files put into place as one step that a kill cannot split. Each rename is one
// step of the file system, but a run killed between two of them would leave some files new and
// the others old. So, with more than one file, a commit record (a small hidden file in the
// files' directory) first names each staged temporary, the file it replaces and a second name
// (a hard link) kept of that file's old bytes; it is written and flushed to the disk after every
// file is staged and before the first rename, and removed after the last. A run stopped in
// between leaves it, and the next run completes the renames it names before it reads any of the
// files (completeLeftCommit). Its format is in docs/file-formats.md.

/// Puts every staged file into place, all or none; with more than one, through the commit record
/// of that name in the staged files' directory, which they must share. True when all files are in
/// place. False, with *err naming the file and the cause, when something failed before the record
/// was flushed, or a rename or flush after it: then every file is put back as it was (its old
/// bytes by their second name) and the temporaries are discarded. Only when putting a file back
/// fails too, or the file system takes no second names, does the record stay, with the
/// temporaries it names, for the next run to complete; *err then says so.
bool commitStagedFiles(std::vector<StagedFile>* staged, std::string_view recordName, std::string* err);
/// Completes what the commit record at recordDosPath names, if there is one: renames each of its
/// temporaries that is still there over its file, removes the old files' second names, then the
/// record. Nothing happens when there is none. The record must be exactly what commitStagedFiles
/// writes, name only files of allowedTargets (compared whatever the case) in its own directory,
/// and each temporary still there must be a regular file with no other name; otherwise nothing is
/// renamed or deleted, and false is returned with *err naming the record and what is wrong with it.
bool completeLeftCommit(std::string_view recordDosPath, const std::vector<std::string>& allowedTargets,
                        std::string* err);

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
  int fd = -1;
  std::string dosPath;
  std::unique_ptr<char[]> buffer;  // bufferSize bytes, not cleared: only what a read brought is used
  size_t bufferSize = 0;
  size_t begin = 0;
  size_t end = 0;
  bool atEnd = false;
  std::string longLine;  // the kept bytes of a line longer than the buffer

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();
};

/// Opens an input for reading line by line: a regular file, reached through links if need be.
bool openLines(std::string_view dosPath, LineReader* reader, std::string* err);
/// Hands out count bytes at start as the line: the kept ones, and whether all are blanks.
inline void handOutLine(TextLine* line, const char* start, size_t count) {
  size_t i = 0;
  while (i < count && start[i] == ' ') ++i;
  line->allBlank = i == count;
  line->text = std::string_view(start, count < LineReader::kKeptBytes ? count : LineReader::kKeptBytes);
}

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

/// Opens a file of the program's own for reading line by line: the name itself a regular file.
bool openOwnLines(std::string_view dosPath, LineReader* reader, std::string* err);
/// Closes the file early; the reader's destructor does it otherwise.
void closeLines(LineReader* reader);

/// A file named by a host path as it is given on a tool's command line, open for reading; it
/// closes itself. Links are followed: kind is what the name leads to.
struct HostFile {
  int fd = -1;
  EntryKind kind = EntryKind::none;  // none when there is no such file
  uint64_t length = 0;               // of a regular file

  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();
};
/// Opens the file, into a HostFile not yet used, without waiting (a FIFO or a device would hold
/// the tool) and says what it is;
/// a missing file is no failure (kind none). False, with *err ("cannot open PATH: ..."), when it
/// cannot be opened or looked at.
bool openHostFile(const std::string& host, HostFile* file, std::string* err);
/// Reads the whole of an open regular file, but stops once it has more than limit bytes (a file
/// that grew since it was opened). False, with *err ("cannot read PATH: ..."), when a read fails.
bool readHostFile(const std::string& host, HostFile* file, uint64_t limit, std::string* bytes, std::string* err);

}  // namespace quillmere::platform

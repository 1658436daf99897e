// The file code that both systems share: what a name of the wrong kind is called, the staged
// file's handing on, and the line reader, which asks the system only for more bytes.
#include "platform/files_shared.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace quillmere::platform {

const char* entryKindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::none:
      return "nothing";
    case EntryKind::regular:
      return "a regular file";
    case EntryKind::directory:
      return "a directory";
    case EntryKind::link:
      return "a symbolic link";
    case EntryKind::fifo:
      return "a FIFO";
    case EntryKind::characterDevice:
      return "a character device";
    case EntryKind::blockDevice:
      return "a block device";
    case EntryKind::socket:
      return "a socket";
    case EntryKind::other:
      break;
  }
  return "a special file";
}

std::string notReadable(std::string_view dosPath, EntryKind kind) {
  return std::string(dosPath) + ": cannot be read: it is " + entryKindName(kind);
}

std::string notReplaceable(std::string_view dosPath, EntryKind kind) {
  std::string what = entryKindName(kind);
  if (kind != EntryKind::link) what += ", not a regular file";
  return std::string(dosPath) + ": is " + what +
         "; quillmere replaces its files whole and does not write through links or into other kinds of files (to "
         "have the bulletins appear elsewhere, name that directory with /P)";
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool holdsZeroByte(std::string_view dosPath, std::string* err) {
  // The operating system would read such a name only up to the zero byte: another file.
  size_t zero = dosPath.find('\0');
  if (zero == std::string_view::npos) return false;
  *err = std::string(dosPath.substr(0, zero)) + "...: cannot name a file: it holds a zero byte";
  return true;
}

bool ownFileExists(std::string_view dosPath, bool* exists, std::string* err) {
  EntryKind kind = EntryKind::none;
  if (!entryKind(dosPath, &kind, err)) return false;
  *exists = kind == EntryKind::regular;
  if (kind == EntryKind::none || kind == EntryKind::regular) return true;
  *err = notReplaceable(dosPath, kind);
  return false;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : dosPath(std::move(other.dosPath)),
      host(std::move(other.host)),
      directory(std::move(other.directory)),
      name(std::move(other.name)),
      temp(std::move(other.temp)) {
  other.temp.clear();
}

StagedFile::~StagedFile() { discardStagedFile(this); }

LineReader::~LineReader() { closeLines(this); }

namespace {

// Adds the bytes of one piece of a long line: kept up to the limit, and looked at for blanks.
void takePiece(std::string* kept, bool* allBlank, const char* data, size_t count) {
  for (size_t i = 0; i < count && *allBlank; ++i) {
    if (data[i] != ' ') *allBlank = false;
  }
  if (kept->size() < LineReader::kKeptBytes) {
    kept->append(data, std::min(count, LineReader::kKeptBytes - kept->size()));
  }
}

// A line that does not fit the buffer, which it fills from the front: it is taken piece by piece,
// a CR at the end of a piece held back until it is known whether the LF follows it.
bool nextLongLine(LineReader* reader, TextLine* line, std::string* err) {
  reader->longLine.clear();
  bool allBlank = true;
  for (;;) {
    char* buffer = reader->buffer.get();
    const char* start = buffer + reader->begin;
    size_t available = reader->end - reader->begin;
    const void* lf = std::memchr(start, '\n', available);
    if (lf != nullptr || reader->atEnd) {
      size_t count = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) : available;
      reader->begin += lf != nullptr ? count + 1 : count;
      if (lf != nullptr && count > 0 && start[count - 1] == '\r') --count;
      takePiece(&reader->longLine, &allBlank, start, count);
      break;
    }
    size_t held = available > 0 && start[available - 1] == '\r' ? 1 : 0;
    takePiece(&reader->longLine, &allBlank, start, available - held);
    if (held > 0) buffer[0] = '\r';
    reader->begin = 0;
    reader->end = held;
    if (!fillLineBuffer(reader, err)) return false;
  }
  line->text = reader->longLine;
  line->allBlank = allBlank;
  return true;
}

}  // namespace

bool nextLineRefilling(LineReader* reader, TextLine* line, bool* got, std::string* err) {
  *got = false;
  if (reader->fd < 0) return true;
  // A line that lies whole in the buffer is handed out in place. When the buffer holds only the
  // start of a line, that start moves to the front and the read goes after it.
  size_t scanned = 0;  // bytes from begin known to hold no LF
  for (;;) {
    char* buffer = reader->buffer.get();
    const char* start = buffer + reader->begin;
    size_t available = reader->end - reader->begin;
    const void* lf = std::memchr(start + scanned, '\n', available - scanned);
    if (lf != nullptr) {
      size_t count = static_cast<size_t>(static_cast<const char*>(lf) - start);
      reader->begin += count + 1;
      if (count > 0 && start[count - 1] == '\r') --count;
      handOutLine(line, start, count);
      *got = true;
      return true;
    }
    scanned = available;
    if (reader->atEnd) {
      if (available == 0) return true;
      // The last line, without a line end: a CR at its very end is one of its bytes.
      reader->begin = reader->end;
      handOutLine(line, start, available);
      *got = true;
      return true;
    }
    if (reader->begin > 0) {
      std::memmove(buffer, start, available);
      reader->begin = 0;
      reader->end = available;
    }
    if (reader->end == reader->bufferSize) {
      if (!nextLongLine(reader, line, err)) return false;
      *got = true;
      return true;
    }
    if (!fillLineBuffer(reader, err)) return false;
  }
}

}  // namespace quillmere::platform

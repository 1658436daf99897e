// The file code that both systems share: what a name of the wrong kind is called, the look-ups
// and openings by the file's role, whole files and the line reader. Each asks the system only for
// the steps it is made of (file_system.h); what differs more (DOS paths, the making and deleting
// of a file as itself) is in files_posix.cpp and files_windows.cpp.
#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <random>

#include "platform/file_system.h"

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

std::string wrongKindName(EntryKind kind) {
  std::string what = entryKindName(kind);
  if (kind != EntryKind::link) what += ", not a regular file";
  return what;
}

std::string describe(std::string_view dosPath, std::string_view what, SystemError error) {
  return std::string(dosPath) + ": " + std::string(what) + ": " + systemErrorText(error);
}

std::string notReplaceable(std::string_view dosPath, EntryKind kind) {
  return std::string(dosPath) + ": is " + wrongKindName(kind) +
         "; quillmere replaces its files whole and does not write through links or into other kinds of files (to "
         "have the bulletins appear elsewhere, name that directory with /P)";
}

bool isTemporaryOf(std::string_view candidate, std::string_view name) {
  if (candidate.size() != name.size() + 8 || candidate[0] != '.' || candidate.substr(1, name.size()) != name ||
      candidate[name.size() + 1] != '.') {
    return false;
  }
  for (char c : candidate.substr(name.size() + 2)) {
    bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letterOrDigit) return false;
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

std::string nameSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937_64 random(std::random_device{}() ^
                                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[random() % 62];
  return suffix;
}

bool lookUpDosPath(std::string_view dosPath, FileRole role, NameFacts* facts, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  SystemError error = 0;
  if (lookUpName(host, role, facts, &error)) return true;
  *err = describe(dosPath, "cannot look it up", error);
  return false;
}

bool entryKind(std::string_view dosPath, EntryKind* kind, std::string* err) {
  NameFacts facts;
  if (!lookUpDosPath(dosPath, FileRole::own, &facts, err)) return false;
  *kind = facts.kind;
  return true;
}

namespace {

// A name that must be a regular file in that role and is something else, as a message says it.
std::string notInRole(std::string_view dosPath, FileRole role, EntryKind kind) {
  return role == FileRole::own ? notReplaceable(dosPath, kind) : notReadable(dosPath, kind);
}

}  // namespace

bool openRegular(std::string_view dosPath, FileRole role, Descriptor* file, uint64_t* length, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  NameFacts facts;
  SystemError error = 0;
  if (!openName(host, role, file, &facts, &error)) {
    *err = describe(dosPath, "cannot open", error);
    return false;
  }
  if (facts.kind != EntryKind::regular) {
    file->close();
    *err = notInRole(dosPath, role, facts.kind);
    return false;
  }
  *length = facts.length;
  return true;
}

namespace {

// Reads the rest of an open file into *bytes, which it sizes for `expected` bytes and grows should
// the file be longer, until the end or until it holds `most` bytes. More than memory can hold is
// std::bad_alloc, as an allocation that fails.
template <typename Bytes>
bool readRest(const Descriptor& file, uint64_t expected, uint64_t most, Bytes* bytes, SystemError* error) {
  const uint64_t room = std::min<uint64_t>(most, bytes->max_size());
  bytes->resize(static_cast<size_t>(std::min(expected + 1, room)));
  size_t filled = 0;
  for (;;) {
    if (filled == bytes->size()) {
      if (filled >= most) break;
      if (filled >= room) throw std::bad_alloc();
      bytes->resize(static_cast<size_t>(std::min<uint64_t>(uint64_t{bytes->size()} * 2, room)));
    }
    size_t got = 0;
    if (!readSome(file, reinterpret_cast<char*>(bytes->data()) + filled, bytes->size() - filled, &got, error)) {
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  bytes->resize(filled);
  return true;
}

}  // namespace

bool writeAll(const Descriptor& file, std::string_view bytes, SystemError* error) {
  for (size_t done = 0, written = 0; done < bytes.size(); done += written) {
    if (!writeSome(file, bytes.data() + done, bytes.size() - done, &written, error)) return false;
  }
  return true;
}

bool fileExists(std::string_view dosPath, FileRole role, bool* exists, uint64_t* length, std::string* err) {
  NameFacts facts;
  *exists = false;
  *length = 0;
  if (!lookUpDosPath(dosPath, role, &facts, err)) return false;
  if (facts.kind == EntryKind::none) return true;
  if (facts.kind != EntryKind::regular) {
    *err = notInRole(dosPath, role, facts.kind);
    return false;
  }
  *exists = true;
  *length = facts.length;
  return true;
}

bool fileExists(std::string_view dosPath, FileRole role, bool* exists, std::string* err) {
  uint64_t length = 0;
  return fileExists(dosPath, role, exists, &length, err);
}

bool directoryExists(std::string_view dosPath, bool* exists, std::string* err) {
  NameFacts facts;
  *exists = false;
  if (!lookUpDosPath(dosPath, FileRole::input, &facts, err)) return false;
  *exists = facts.kind == EntryKind::directory;
  return true;
}

bool readFileBytes(std::string_view dosPath, FileRole role, std::vector<uint8_t>* bytes, std::string* err) {
  Descriptor file;
  uint64_t length = 0;
  if (!openRegular(dosPath, role, &file, &length, err)) return false;
  // Read straight into the vector, sized as the file is, and grown should the file be longer.
  SystemError error = 0;
  if (readRest(file, length, UINT64_MAX, bytes, &error)) return true;
  *err = describe(dosPath, "cannot read", error);
  return false;
}

bool openLines(std::string_view dosPath, FileRole role, LineReader* reader, std::string* err) {
  closeLines(reader);
  uint64_t length = 0;
  if (!openRegular(dosPath, role, &reader->file, &length, err)) return false;
  reader->dosPath = std::string(dosPath);
  // Two bytes at least, so that a held CR leaves room for the byte after it.
  size_t size = std::max<size_t>(reader->fillSize, 2);
  if (reader->bufferSize != size) {
    reader->buffer.reset(new char[size]);
    reader->bufferSize = size;
  }
  reader->begin = reader->end = 0;
  reader->atEnd = false;
  reader->longLine.clear();
  return true;
}

void closeLines(LineReader* reader) { reader->file.close(); }

namespace {

// Reads more of the reader's file into its buffer, after `end`; atEnd once the file is used up.
bool fillLineBuffer(LineReader* reader, std::string* err) {
  size_t got = 0;
  SystemError error = 0;
  if (!readSome(reader->file, reader->buffer.get() + reader->end, reader->bufferSize - reader->end, &got, &error)) {
    *err = describe(reader->dosPath, "cannot read", error);
    return false;
  }
  reader->end += got;
  if (got == 0) reader->atEnd = true;
  return true;
}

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
  if (!reader->file.isOpen()) return true;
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

bool openHostFile(const std::string& host, HostFile* file, std::string* err) {
  // Looked at before it is opened: only a regular file is opened at all, so that no device is
  // touched and nothing waits.
  NameFacts facts;
  SystemError error = 0;
  if (!lookUpName(host, FileRole::input, &facts, &error) ||
      (facts.kind == EntryKind::regular && !openName(host, FileRole::input, &file->file, &facts, &error))) {
    *err = "cannot open " + host + ": " + systemErrorText(error);
    return false;
  }
  file->kind = facts.kind;
  file->length = facts.length;
  return true;
}

bool readHostFile(const std::string& host, HostFile* file, uint64_t limit, std::string* bytes, std::string* err) {
  SystemError error = 0;
  if (readRest(file->file, file->length, limit + 1, bytes, &error)) return true;
  *err = "cannot read " + host + ": " + systemErrorText(error);
  return false;
}

}  // namespace quillmere::platform

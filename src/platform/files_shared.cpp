// The file code that both systems share: what a name of the wrong kind is called, the staged
// file's handing on, the commit of several staged files and its record, and the line reader. Each
// asks the system only for the steps it is made of.
#include "platform/files_shared.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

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

namespace {

// The commit record, line by line: the heading, one line per file ("NAME TEMPORARY SECOND", the
// second name "-" for a file that did not exist), and the end line; each line ends with LF.
constexpr std::string_view kRecordHeading = "quillmere commit";
constexpr std::string_view kRecordEnd = "end";
constexpr std::string_view kNoSecondName = "-";
// It holds names only: a few hundred bytes for the files of a run.
constexpr uint64_t kRecordLimit = 64 * 1024;

// Six letters and digits for a second name, different for each call.
std::string nameSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937_64 random(std::random_device{}() ^
                                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[random() % 62];
  return suffix;
}

// The DOS text of the directory a DOS path lies in, with its separator ("NETLOG\\").
std::string dosDirectoryOf(std::string_view dosPath) {
  size_t separator = dosPath.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? std::string_view() : dosPath.substr(0, separator + 1));
}

std::string flushFailure(std::string_view dosPath, SystemError error) {
  std::string directory = dosDirectoryOf(dosPath);
  return (directory.empty() ? std::string("the current directory") : directory) +
         ": cannot write: its names cannot be flushed to the disk: " + systemErrorText(error);
}

// One file of a commit.
struct CommitEntry {
  StagedFile* staged = nullptr;
  std::string tempName;    // the temporary's name in the directory
  std::string secondName;  // the old file's second name; empty for a file that did not exist
  std::string second;      // its host path
  bool hasSecond = false;  // the second name was made
  bool renamed = false;    // the temporary has taken the file's place
};

// Gives the file that an entry replaces its second name in the record: one that no file has.
bool chooseSecondName(CommitEntry* entry, const std::string& directory, std::string* err) {
  const StagedFile& file = *entry->staged;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + file.name + "." + nameSuffix();
    std::string path = pathInDirectory(directory, name);
    EntryKind kind = EntryKind::none;
    uint64_t names = 0;
    SystemError error = 0;
    if (!entryFacts(path, &kind, &names, &error)) {
      *err = file.dosPath + ": cannot write: " + systemErrorText(error);
      return false;
    }
    if (kind == EntryKind::none && name != entry->tempName) {
      entry->secondName = std::move(name);
      entry->second = std::move(path);
      return true;
    }
  }
  *err = file.dosPath + ": cannot write: no free name for a copy of the old file";
  return false;
}

// Puts a renamed file back as it was: the new bytes back under the temporary's name, which the
// record names, then the old bytes under the file's name. Killed in between, the next run finds
// the temporary and the record, and completes the commit.
bool putBack(CommitEntry* entry, SystemError* error) {
  StagedFile& file = *entry->staged;
  if (!entry->second.empty() && !entry->hasSecond) return false;
  if (!renameEntry(file.host, file.temp, error)) return false;
  entry->renamed = false;
  if (entry->hasSecond) {
    if (!renameEntry(entry->second, file.host, error)) return false;
    entry->hasSecond = false;
  }
  return true;
}

}  // namespace

bool commitStagedFiles(std::vector<StagedFile>* staged, std::string_view recordName, std::string* err) {
  std::vector<CommitEntry> entries;
  for (StagedFile& file : *staged) {
    if (file.temp.empty()) continue;
    entries.emplace_back();
    entries.back().staged = &file;
  }
  if (entries.empty()) return true;
  if (entries.size() == 1) return commitStagedFile(entries[0].staged, err);
  const std::string recordDosPath = dosDirectoryOf(entries[0].staged->dosPath) + std::string(recordName);
  const std::string& directory = entries[0].staged->directory;
  std::string text = std::string(kRecordHeading) + "\n";
  for (CommitEntry& entry : entries) {
    StagedFile& file = *entry.staged;
    if (file.directory != directory) {
      *err = file.dosPath + ": cannot write: it lies outside the directory of " + entries[0].staged->dosPath;
      return false;
    }
    std::string tempDirectory;
    splitHostPath(file.temp, &tempDirectory, &entry.tempName);
    EntryKind kind = EntryKind::none;
    uint64_t names = 0;
    SystemError error = 0;
    if (!entryFacts(file.host, &kind, &names, &error)) {
      *err = file.dosPath + ": cannot write: " + systemErrorText(error);
      return false;
    }
    if (kind != EntryKind::none && !chooseSecondName(&entry, directory, err)) return false;
    text += file.name + " " + entry.tempName + " " +
            (entry.secondName.empty() ? std::string(kNoSecondName) : entry.secondName) + "\n";
  }
  text += std::string(kRecordEnd) + "\n";

  // The temporaries' names reach the disk before the record that names them, and the record
  // before the first rename.
  StagedFile record;
  if (!stageFile(recordDosPath, text, &record, err)) return false;
  const std::string recordHost = record.host;
  SystemError error = 0;
  if (!syncDirectory(directory, &error)) {
    *err = flushFailure(recordDosPath, error);
    return false;
  }
  if (!renameEntry(record.temp, recordHost, &error)) {
    *err = std::string(recordDosPath) + ": cannot write: " + systemErrorText(error);
    return false;
  }
  releaseStagedFile(&record);

  // From here until the outcome is settled nothing is allocated: memory running out now would
  // unwind through the staged files, and remove temporaries that the record names.
  enum class Failed { nothing, recordFlush, rename, renamesFlush };
  Failed failed = syncDirectory(directory, &error) ? Failed::nothing : Failed::recordFlush;
  CommitEntry* failedEntry = nullptr;
  if (failed == Failed::nothing) {
    SystemError ignored = 0;
    // Where the file system takes no second names, that file cannot be put back; it is renamed
    // last, so that a failed rename finds only files before it that can.
    for (CommitEntry& entry : entries) {
      if (!entry.second.empty()) entry.hasSecond = linkEntry(entry.staged->host, entry.second, &ignored);
    }
    for (int pass = 0; pass < 2 && failed == Failed::nothing; ++pass) {
      for (CommitEntry& entry : entries) {
        bool canGoBack = entry.second.empty() || entry.hasSecond;
        if (canGoBack != (pass == 0)) continue;
        if (!renameEntry(entry.staged->temp, entry.staged->host, &error)) {
          failed = Failed::rename;
          failedEntry = &entry;
          break;
        }
        entry.renamed = true;
      }
    }
    if (failed == Failed::nothing && !syncDirectory(directory, &error)) failed = Failed::renamesFlush;
  }
  SystemError ignored = 0;
  if (failed == Failed::nothing) {
    // Every file is in place: the old files' second names go, then the record that names them. A
    // run stopped in between, or a name that would not go, leaves the record, and the next run
    // finds nothing left to rename and removes what remains.
    bool secondsGone = true;
    for (CommitEntry& entry : entries) {
      if (entry.hasSecond && !removeEntry(entry.second, &ignored)) secondsGone = false;
      releaseStagedFile(entry.staged);
    }
    if (secondsGone) removeEntry(recordHost, &ignored);
    syncDirectory(directory, &ignored);
    return true;
  }

  // Every file goes back as it was, the record goes, and the temporaries are discarded with the
  // staged files. Only a file that cannot be put back leaves the record for the next run.
  CommitEntry* stuck = nullptr;
  SystemError stuckError = 0;
  for (auto entry = entries.rbegin(); entry != entries.rend() && stuck == nullptr; ++entry) {
    if (entry->renamed && !putBack(&*entry, &stuckError)) stuck = &*entry;
  }
  // A second name that would not go is a leftover like any other, removed when the file is next
  // saved (this run changed nothing, so the next run saves it).
  for (CommitEntry& entry : entries) {
    if (stuck == nullptr && entry.hasSecond) removeEntry(entry.second, &ignored);
  }
  bool recordStays = stuck != nullptr || !removeEntry(recordHost, &stuckError);
  if (recordStays) {
    for (CommitEntry& entry : entries) releaseStagedFile(entry.staged);
  } else {
    syncDirectory(directory, &ignored);
  }
  // Settled: the temporaries that the record names, if it stays, are no longer the staged files'.
  std::string failure = failed == Failed::rename
                            ? failedEntry->staged->dosPath + ": cannot write: " + systemErrorText(error)
                            : flushFailure(recordDosPath, error);
  if (!recordStays) {
    *err = failure;
    return false;
  }
  std::string what = stuck != nullptr ? stuck->staged->dosPath + " cannot be put back as it was"
                                      : std::string(recordDosPath) + " cannot be removed";
  *err = failure + "; " + what + " (" + systemErrorText(stuckError) + "), so the next run completes the save that " +
         std::string(recordDosPath) + " names";
  return false;
}

namespace {

// A file of a commit record left by a stopped run.
struct LeftEntry {
  std::string name;
  std::string tempName;
  std::string secondName;  // empty for "-"
};

// Reads the record's text, which must be exactly what commitStagedFiles writes. False, with *why
// saying what is wrong with it.
bool parseRecord(std::string_view text, const std::vector<std::string>& allowedTargets, std::vector<LeftEntry>* entries,
                 std::string* why) {
  if (text.substr(0, kRecordHeading.size() + 1) != std::string(kRecordHeading) + "\n") {
    *why = "it does not begin with the line \"" + std::string(kRecordHeading) + "\"";
    return false;
  }
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      *why = "its last line has no line end";
      return false;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 3 || lines.back() != kRecordEnd) {
    *why = "it does not end with the line \"" + std::string(kRecordEnd) + "\" after the files it names";
    return false;
  }
  for (size_t n = 1; n + 1 < lines.size(); ++n) {
    std::string_view line = lines[n];
    size_t first = line.find(' ');
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::string lineName = "line " + std::to_string(n + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
      *why = lineName + " is not a file, its temporary and its old file's second name";
      return false;
    }
    LeftEntry entry{std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)),
                    std::string(line.substr(second + 1))};
    bool allowed = false;
    for (const std::string& target : allowedTargets) allowed = allowed || sameIgnoringCase(target, entry.name);
    if (!allowed) {
      *why = lineName + " names a file that the program does not save this way";
      return false;
    }
    for (const LeftEntry& before : *entries) {
      if (sameIgnoringCase(before.name, entry.name)) {
        *why = lineName + " names " + entry.name + " a second time";
        return false;
      }
    }
    if (!isTemporaryOf(entry.tempName, entry.name)) {
      *why = lineName + " names no temporary file of " + entry.name;
      return false;
    }
    if (entry.secondName == kNoSecondName) {
      entry.secondName.clear();
    } else if (!isTemporaryOf(entry.secondName, entry.name) || entry.secondName == entry.tempName) {
      *why = lineName + " names no second name of " + entry.name;
      return false;
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

std::string refusedRecord(std::string_view recordDosPath, const std::string& what) {
  return std::string(recordDosPath) + ": " + what +
         "; it is no commit record that quillmere wrote, and nothing was renamed or deleted (check the statistics "
         "files, then remove it)";
}

}  // namespace

bool completeLeftCommit(std::string_view recordDosPath, const std::vector<std::string>& allowedTargets,
                        std::string* err) {
  EntryKind kind = EntryKind::none;
  if (!entryKind(recordDosPath, &kind, err)) return false;
  if (kind == EntryKind::none) return true;
  if (kind != EntryKind::regular) {
    *err = refusedRecord(recordDosPath, std::string("is ") + entryKindName(kind));
    return false;
  }
  bool exists = false;
  uint64_t length = 0;
  if (!fileExists(recordDosPath, &exists, &length, err)) return false;
  if (length > kRecordLimit) {
    *err = refusedRecord(recordDosPath, "it is " + std::to_string(length) + " bytes long");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!readFileBytes(recordDosPath, &bytes, err)) return false;
  std::vector<LeftEntry> entries;
  std::string why;
  if (!parseRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), allowedTargets,
                   &entries, &why)) {
    *err = refusedRecord(recordDosPath, why);
    return false;
  }
  std::string recordHost;
  if (!hostPath(recordDosPath, &recordHost, err)) return false;
  std::string directory;
  std::string recordName;
  splitHostPath(recordHost, &directory, &recordName);
  std::string dosDirectory = dosDirectoryOf(recordDosPath);
  // Everything is looked at before anything is renamed: a temporary that is there must be one
  // that a run made, a regular file with no other name.
  std::vector<bool> present;
  for (const LeftEntry& entry : entries) {
    EntryKind tempKind = EntryKind::none;
    uint64_t names = 0;
    SystemError error = 0;
    if (!entryFacts(pathInDirectory(directory, entry.tempName), &tempKind, &names, &error)) {
      *err = dosDirectory + entry.tempName + ": cannot look it up: " + systemErrorText(error);
      return false;
    }
    if (tempKind != EntryKind::none && (tempKind != EntryKind::regular || names != 1)) {
      std::string what = tempKind != EntryKind::regular ? std::string(entryKindName(tempKind))
                                                        : "a file with " + std::to_string(names) + " names";
      *err = refusedRecord(recordDosPath, "it names " + entry.tempName + ", which is " + what);
      return false;
    }
    present.push_back(tempKind != EntryKind::none);
  }
  SystemError error = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (present[k] && !renameEntry(pathInDirectory(directory, entries[k].tempName),
                                   pathInDirectory(directory, entries[k].name), &error)) {
      *err = dosDirectory + entries[k].name + ": cannot complete the save that a stopped run began (" +
             std::string(recordDosPath) + "): " + systemErrorText(error);
      return false;
    }
  }
  if (!syncDirectory(directory, &error)) {
    *err = flushFailure(recordDosPath, error);
    return false;
  }
  SystemError ignored = 0;
  for (const LeftEntry& entry : entries) {
    if (!entry.secondName.empty()) removeEntry(pathInDirectory(directory, entry.secondName), &ignored);
  }
  if (!removeEntry(recordHost, &error)) {
    *err = std::string(recordDosPath) + ": cannot delete: " + systemErrorText(error);
    return false;
  }
  syncDirectory(directory, &ignored);
  return true;
}

}  // namespace quillmere::platform

// The crash-safe replacement, the same on both systems: the staged file's making and handing on,
// the leftovers of killed runs, and the commit of several staged files and its record. Each asks
// the system only for the steps it is made of (file_system.h).
#include "platform/file_replacement.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/files.h"

namespace quillmere::platform {

namespace {

// The temporary files this run has staged and not yet renamed or removed, by host path. Every
// other temporary file in a directory is a leftover of a killed run.
std::vector<std::string>& liveTemporaries() {
  static std::vector<std::string> live;
  return live;
}

bool isLive(const std::string& temp) {
  const auto& live = liveTemporaries();
  return std::find(live.begin(), live.end(), temp) != live.end();
}

void forgetTemporary(const std::string& temp) { std::erase(liveTemporaries(), temp); }

// A temporary file of any of the program's files, which all have a point in their names.
bool isAnyTemporary(std::string_view candidate) {
  if (candidate.size() < 11 || candidate[0] != '.') return false;
  std::string_view name = candidate.substr(1, candidate.size() - 8);
  return name.find('.') != std::string_view::npos && name.front() != '.' && isTemporaryOf(candidate, name);
}

// The temporary files in a directory that are not this run's own, in byte order: those of the
// named file, or, with an empty name, those of any file.
std::vector<std::string> leftTemporaries(const std::string& directory, std::string_view name) {
  std::vector<std::string> found;
  for (std::string& candidate : namesIn(directory)) {
    bool wanted = name.empty() ? isAnyTemporary(candidate) : isTemporaryOf(candidate, name);
    if (wanted && !isLive(pathInDirectory(directory, candidate))) found.push_back(std::move(candidate));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A run that was killed while it wrote the file left its temporary file behind. Runs of one BBS
// take turns (the NETLOG directory's lock), so any such file but this run's own is a leftover.
// Only a leftover itself goes, a regular file: a link of such a name is left alone, and so is what
// it leads to.
void removeTemporariesOf(const std::string& directory, const std::string& name) {
  for (const auto& leftover : leftTemporaries(directory, name)) {
    std::string path = pathInDirectory(directory, leftover);
    NameFacts facts;
    SystemError ignored = 0;
    if (lookUpName(path, FileRole::own, &facts, &ignored) && facts.kind == EntryKind::regular) {
      removeEntry(path, &ignored);
    }
  }
}

// The DOS text of the directory a DOS path lies in, with its separator ("NETLOG\\").
std::string dosDirectoryOf(std::string_view dosPath) {
  size_t separator = dosPath.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? std::string_view() : dosPath.substr(0, separator + 1));
}

// The directory a DOS path lies in as a message names it.
std::string directoryNamed(std::string_view dosPath) {
  std::string directory = dosDirectoryOf(dosPath);
  return directory.empty() ? std::string("the current directory") : directory;
}

// The note a "no space" failure ends with when temporary files of other files, left by a killed
// run, take room in the directory: the sysop can delete them.
std::string leftTemporariesNote(std::string_view dosPath, const std::string& directory) {
  std::vector<std::string> left = leftTemporaries(directory, "");
  if (left.empty()) return "";
  std::string note =
      "; temporary files that a stopped run left take room in " + directoryNamed(dosPath) + " (delete them):";
  for (const auto& name : left) note += " " + name;
  return note;
}

// "NAME: what: the system's words", with the note on leftovers when the disk is full.
std::string writeFailure(std::string_view dosPath, std::string_view what, SystemError error,
                         const std::string& directory) {
  std::string failure = describe(dosPath, what, error);
  if (isNoSpace(error)) failure += leftTemporariesNote(dosPath, directory);
  return failure;
}

// A staged file whose temporary has taken its place, or is kept for the next run: forgotten
// without removing the temporary.
void releaseStagedFile(StagedFile* staged) {
  if (!staged->temp.empty()) forgetTemporary(staged->temp);
  staged->temp.clear();
}

}  // namespace

StagedFile::StagedFile(StagedFile&& other) noexcept
    : dosPath(std::move(other.dosPath)),
      host(std::move(other.host)),
      directory(std::move(other.directory)),
      name(std::move(other.name)),
      temp(std::move(other.temp)) {
  other.temp.clear();
}

StagedFile::~StagedFile() { discardStagedFile(this); }

void removeLeftTemporaries(std::string_view dosPath) {
  std::string host;
  std::string ignored;
  if (!hostPath(dosPath, &host, &ignored)) return;
  std::string directory;
  std::string name;
  splitHostPath(host, &directory, &name);
  removeTemporariesOf(directory, name);
}

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  discardStagedFile(staged);
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  std::string directory;
  std::string name;
  splitHostPath(host, &directory, &name);
  ReplacedFile replaced;
  if (!replaceableFile(dosPath, host, &replaced, err)) return false;
  // A killed run's temporary file is as big as the file: with room for one copy but not two, it
  // would stop every later run, so it goes before the new one is made.
  removeTemporariesOf(directory, name);
  Descriptor file;
  std::string temp;
  SystemError error = 0;
  if (!createTemporary(directory, name, &file, &temp, &error)) {
    *err = writeFailure(dosPath, "cannot write", error, directory);
    return false;
  }
  liveTemporaries().push_back(temp);
  // The bytes reach the disk before the file may take the old one's place.
  bool ownerFailed = false;
  bool ok =
      writeAll(file, bytes, &error) && takeOverFrom(file, replaced, &ownerFailed, &error) && syncFile(file, &error);
  SystemError closeError = 0;
  if (!closeReporting(&file, &closeError) && ok) {
    ok = false;
    error = closeError;
  }
  if (!ok) {
    SystemError ignored = 0;
    removeEntry(temp, &ignored);
    forgetTemporary(temp);
    *err = writeFailure(
        dosPath, ownerFailed ? "cannot write: cannot give the new file the owner of the old one" : "cannot write",
        error, directory);
    return false;
  }
  staged->dosPath = std::string(dosPath);
  staged->host = std::move(host);
  staged->directory = std::move(directory);
  staged->name = std::move(name);
  staged->temp = std::move(temp);
  return true;
}

bool commitStagedFile(StagedFile* staged, std::string* err) {
  if (staged->temp.empty()) return true;
  SystemError error = 0;
  bool ok = renameEntry(staged->temp, staged->host, &error);
  if (!ok) {
    SystemError ignored = 0;
    removeEntry(staged->temp, &ignored);
    *err = describe(staged->dosPath, "cannot write", error);
  }
  releaseStagedFile(staged);
  return ok;
}

void discardStagedFile(StagedFile* staged) {
  SystemError ignored = 0;
  if (!staged->temp.empty()) removeEntry(staged->temp, &ignored);
  releaseStagedFile(staged);
}

bool writeFileAtomically(std::string_view dosPath, std::string_view bytes, std::string* err) {
  StagedFile staged;
  return stageFile(dosPath, bytes, &staged, err) && commitStagedFile(&staged, err);
}

namespace {

// The commit record, line by line: the heading, one line per file ("NAME TEMPORARY SECOND", the
// second name "-" for a file that did not exist), and the end line; each line ends with LF.
constexpr std::string_view kRecordHeading = "quillmere commit";
constexpr std::string_view kRecordEnd = "end";
constexpr std::string_view kNoSecondName = "-";
// It holds names only: a few hundred bytes for the files of a run.
constexpr uint64_t kRecordLimit = 64 * 1024;

std::string flushFailure(std::string_view dosPath, SystemError error) {
  return directoryNamed(dosPath) + ": cannot write: its names cannot be flushed to the disk: " + systemErrorText(error);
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
    NameFacts facts;
    SystemError error = 0;
    if (!lookUpName(path, FileRole::own, &facts, &error)) {
      *err = describe(file.dosPath, "cannot write", error);
      return false;
    }
    if (facts.kind == EntryKind::none && name != entry->tempName) {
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
    NameFacts facts;
    SystemError error = 0;
    if (!lookUpName(file.host, FileRole::own, &facts, &error)) {
      *err = describe(file.dosPath, "cannot write", error);
      return false;
    }
    if (facts.kind != EntryKind::none && !chooseSecondName(&entry, directory, err)) return false;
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
  NameFacts record;
  if (!lookUpDosPath(recordDosPath, FileRole::own, &record, err)) return false;
  if (record.kind == EntryKind::none) return true;
  if (record.kind != EntryKind::regular) {
    *err = refusedRecord(recordDosPath, std::string("is ") + entryKindName(record.kind));
    return false;
  }
  if (record.length > kRecordLimit) {
    *err = refusedRecord(recordDosPath, "it is " + std::to_string(record.length) + " bytes long");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!readFileBytes(recordDosPath, FileRole::own, &bytes, err)) return false;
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
  SystemError error = 0;
  for (const LeftEntry& entry : entries) {
    NameFacts temp;
    if (!lookUpName(pathInDirectory(directory, entry.tempName), FileRole::own, &temp, &error)) {
      *err = describe(dosDirectory + entry.tempName, "cannot look it up", error);
      return false;
    }
    if (temp.kind != EntryKind::none && (temp.kind != EntryKind::regular || temp.names != 1)) {
      std::string what = temp.kind != EntryKind::regular ? std::string(entryKindName(temp.kind))
                                                         : "a file with " + std::to_string(temp.names) + " names";
      *err = refusedRecord(recordDosPath, "it names " + entry.tempName + ", which is " + what);
      return false;
    }
    present.push_back(temp.kind != EntryKind::none);
  }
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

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

namespace {

// A staged file's temporary, made beside the file and open for writing; the staged file holds it
// from here on. Refused, changing nothing, as writeFileAtomically refuses.
bool beginStaged(std::string_view dosPath, StagedFile* staged, Descriptor* file, ReplacedFile* replaced,
                 std::string* err) {
  discardStagedFile(staged);
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  std::string directory;
  std::string name;
  splitHostPath(host, &directory, &name);
  if (!replaceableFile(dosPath, host, replaced, err)) return false;
  // A killed run's temporary file is as big as the file: with room for one copy but not two, it
  // would stop every later run, so it goes before the new one is made.
  removeTemporariesOf(directory, name);
  std::string temp;
  SystemError error = 0;
  if (!createTemporary(directory, name, file, &temp, &error)) {
    *err = writeFailure(dosPath, "cannot write", error, directory);
    return false;
  }
  liveTemporaries().push_back(temp);
  staged->dosPath = std::string(dosPath);
  staged->host = std::move(host);
  staged->directory = std::move(directory);
  staged->name = std::move(name);
  staged->temp = std::move(temp);
  return true;
}

// A staged file that failed: its temporary closed and removed, and *err saying why.
bool failStaged(StagedFile* staged, Descriptor* file, SystemError error, bool ownerFailed, std::string* err) {
  SystemError ignored = 0;
  if (file->isOpen()) closeReporting(file, &ignored);
  *err = writeFailure(staged->dosPath,
                      ownerFailed ? "cannot write: cannot give the new file the owner of the old one" : "cannot write",
                      error, staged->directory);
  discardStagedFile(staged);
  return false;
}

// The bytes written reach the disk, with the old file's owner and permissions, before the file may
// take the old one's place; the temporary is closed.
bool endStaged(StagedFile* staged, Descriptor* file, const ReplacedFile& replaced, std::string* err) {
  bool ownerFailed = false;
  SystemError error = 0;
  if (!takeOverFrom(*file, replaced, &ownerFailed, &error) || !syncFile(*file, &error) ||
      !closeReporting(file, &error)) {
    return failStaged(staged, file, error, ownerFailed, err);
  }
  return true;
}

}  // namespace

bool stageFile(std::string_view dosPath, std::string_view bytes, StagedFile* staged, std::string* err) {
  Descriptor file;
  ReplacedFile replaced;
  SystemError error = 0;
  if (!beginStaged(dosPath, staged, &file, &replaced, err)) return false;
  if (!writeAll(file, bytes, &error)) return failStaged(staged, &file, error, false, err);
  return endStaged(staged, &file, replaced, err);
}

bool beginFileInPieces(std::string_view dosPath, FileInPieces* file, std::string* err) {
  return beginStaged(dosPath, &file->staged, &file->file, &file->replaced, err);
}

bool writePiece(FileInPieces* file, std::string_view bytes, std::string* err) {
  SystemError error = 0;
  return writeAll(file->file, bytes, &error) || failStaged(&file->staged, &file->file, error, false, err);
}

bool finishFileInPieces(FileInPieces* file, std::string* err) {
  return endStaged(&file->staged, &file->file, file->replaced, err) && commitStagedFile(&file->staged, err);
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

// The commit record, line by line: the heading, one line per file ("NAME TEMPORARY"), and the end
// line; each line ends with LF.
constexpr std::string_view kRecordHeading = "quillmere commit";
constexpr std::string_view kRecordEnd = "end";
// It holds names only: a few hundred bytes for the files of a run.
constexpr uint64_t kRecordLimit = 64 * 1024;

std::string flushFailure(std::string_view dosPath, SystemError error) {
  return directoryNamed(dosPath) + ": cannot write: its names cannot be flushed to the disk: " + systemErrorText(error);
}

// One file of a save as its record names it: the temporary and the file it replaces, as host
// paths, and the file as a message names it.
struct RecordEntry {
  std::string temp;
  std::string file;
  std::string dosPath;
};

// Completes a save whose record is on the disk: each of its temporaries that is still there is
// renamed over its file, the renames are flushed to the disk, and the record goes. The run that
// wrote the record and any run that finds it complete the save this one way. False, with *err
// naming the file or the directory, when a rename or the flush fails; then the record stays.
bool completeSave(const std::vector<RecordEntry>& entries, const std::string& directory, const std::string& recordHost,
                  std::string_view recordDosPath, std::string* err) {
  SystemError error = 0;
  for (const RecordEntry& entry : entries) {
    NameFacts temp;
    bool ok = lookUpName(entry.temp, FileRole::own, &temp, &error) &&
              (temp.kind == EntryKind::none || renameEntry(entry.temp, entry.file, &error));
    if (!ok) {
      *err = describe(entry.dosPath, "cannot write", error);
      return false;
    }
  }
  if (!syncDirectory(directory, &error)) {
    *err = flushFailure(recordDosPath, error);
    return false;
  }
  // Every file is in place. A record that will not go names only temporaries that are gone: the
  // next run renames nothing by it and removes it. Its removal is not flushed: a crash may bring
  // the record back, and a record whose temporaries are gone renames nothing, so the next run only
  // completes the save a second time, which changes no file. Measured on the bench's typical day
  // (61 runs of each, one after the other): the same CPU time with the flush as without, the wall
  // time's median 4.50 ms with it and 4.32 ms without.
  SystemError ignored = 0;
  removeEntry(recordHost, &ignored);
  return true;
}

}  // namespace

// The save goes one way only, forward from its record: the record there, the save is completed;
// the record gone, it is given up. Before the record is on the disk no file has changed, and a
// failure removes it and discards the temporaries; once it is, the temporaries belong to the
// record, and a failure is met by trying the renames again, at once and then by the next run
// before it reads any of the files. So nothing keeps the old bytes: no second name (a hard link,
// which FAT does not have, and which Windows cannot remove from a read-only file) and no journal
// of them (which would need room for a third copy beside the old file and the new). Only where the
// disk refuses the renames twice does a run end with some files new and the others old, and the
// record it leaves has the next run complete them.
bool commitStagedFiles(std::vector<StagedFile>* staged, std::string_view recordName, std::string* err) {
  std::vector<StagedFile*> files;
  for (StagedFile& file : *staged) {
    if (!file.temp.empty()) files.push_back(&file);
  }
  if (files.empty()) return true;
  if (files.size() == 1) return commitStagedFile(files[0], err);
  const std::string recordDosPath = dosDirectoryOf(files[0]->dosPath) + std::string(recordName);
  const std::string& directory = files[0]->directory;
  std::string text = std::string(kRecordHeading) + "\n";
  std::vector<RecordEntry> entries;
  for (StagedFile* file : files) {
    if (file->directory != directory) {
      *err = file->dosPath + ": cannot write: it lies outside the directory of " + files[0]->dosPath;
      return false;
    }
    std::string tempDirectory;
    std::string tempName;
    splitHostPath(file->temp, &tempDirectory, &tempName);
    text += file->name + " " + tempName + "\n";
    entries.push_back({file->temp, file->host, file->dosPath});
  }
  text += std::string(kRecordEnd) + "\n";

  // The temporaries' names reach the disk before the record that names them, and the record
  // before the first rename.
  StagedFile record;
  if (!stageFile(recordDosPath, text, &record, err)) return false;
  SystemError error = 0;
  if (!syncDirectory(directory, &error)) {
    *err = flushFailure(recordDosPath, error);
    return false;
  }
  if (!renameEntry(record.temp, record.host, &error)) {
    *err = std::string(recordDosPath) + ": cannot write: " + systemErrorText(error);
    return false;
  }
  const std::string recordHost = record.host;
  releaseStagedFile(&record);
  SystemError ignored = 0;
  if (!syncDirectory(directory, &error) && removeEntry(recordHost, &ignored)) {
    // The record may not have reached the disk, and no file has been renamed: the save is given
    // up with it, and the staged files are discarded. A record that would not go takes the save on.
    *err = flushFailure(recordDosPath, error);
    return false;
  }
  for (StagedFile* file : files) releaseStagedFile(file);
  std::string failure;
  if (completeSave(entries, directory, recordHost, recordDosPath, &failure) ||
      completeSave(entries, directory, recordHost, recordDosPath, &failure)) {
    return true;
  }
  *err = failure + "; the next run completes the save that " + recordDosPath + " names";
  return false;
}

namespace {

// A file of a commit record found on the disk: its name as the program spells it, and the name of
// its temporary as the record gives it.
struct LeftEntry {
  std::string name;
  std::string tempName;
  std::string secondName;  // of a record that an earlier version wrote, empty for none
};

// Reads the record's text, which must be of the form commitStagedFiles writes. False, with *why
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
    size_t blank = line.find(' ');
    std::string lineName = "line " + std::to_string(n + 1);
    // Earlier versions named a third: a second name of the old file kept while they renamed (a
    // hard link, or "-"). A record that a run of one of them left is completed all the same, and
    // the second name goes with it.
    size_t third = blank == std::string_view::npos ? blank : line.find(' ', blank + 1);
    if (blank == std::string_view::npos ||
        (third != std::string_view::npos && line.find(' ', third + 1) != std::string_view::npos)) {
      *why = lineName + " is not a file and its temporary";
      return false;
    }
    std::string_view named = line.substr(0, blank);
    std::string_view tempName = line.substr(blank + 1, third == std::string_view::npos ? third : third - blank - 1);
    std::string_view secondName = third == std::string_view::npos ? std::string_view() : line.substr(third + 1);
    if (tempName.empty() || (third != std::string_view::npos && secondName != "-" &&
                             (!isTemporaryOf(secondName, named) || secondName == tempName))) {
      *why = lineName + " is not a file and its temporary";
      return false;
    }
    // The file as the program spells it, whatever the case the record gives: the record's name
    // leads to the file of that name there is, and never makes a second one beside it.
    auto target = std::find_if(allowedTargets.begin(), allowedTargets.end(),
                               [named](const std::string& allowed) { return sameIgnoringCase(allowed, named); });
    if (target == allowedTargets.end()) {
      *why = lineName + " names a file that the program does not save this way";
      return false;
    }
    for (const LeftEntry& before : *entries) {
      if (before.name == *target) {
        *why = lineName + " names " + std::string(named) + " a second time";
        return false;
      }
    }
    if (!isTemporaryOf(tempName, named)) {
      *why = lineName + " names no temporary file of " + std::string(named);
      return false;
    }
    entries->push_back({*target, std::string(tempName), secondName == "-" ? "" : std::string(secondName)});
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
  std::vector<LeftEntry> left;
  std::string why;
  if (!parseRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), allowedTargets, &left,
                   &why)) {
    *err = refusedRecord(recordDosPath, why);
    return false;
  }
  std::string recordHost;
  if (!hostPath(recordDosPath, &recordHost, err)) return false;
  std::string directory;
  std::string recordName;
  splitHostPath(recordHost, &directory, &recordName);
  // Everything is looked at before anything is renamed: a temporary that is there must be one
  // that a run made, a regular file with no other name.
  std::vector<RecordEntry> entries;
  for (const LeftEntry& entry : left) {
    RecordEntry named{pathInDirectory(directory, entry.tempName), "", dosDirectoryOf(recordDosPath) + entry.name};
    if (!hostPath(named.dosPath, &named.file, err)) return false;
    NameFacts temp;
    SystemError error = 0;
    if (!lookUpName(named.temp, FileRole::own, &temp, &error)) {
      *err = describe(dosDirectoryOf(recordDosPath) + entry.tempName, "cannot look it up", error);
      return false;
    }
    if (temp.kind != EntryKind::none && (temp.kind != EntryKind::regular || temp.names != 1)) {
      std::string what = temp.kind != EntryKind::regular ? std::string(entryKindName(temp.kind))
                                                         : "a file with " + std::to_string(temp.names) + " names";
      *err = refusedRecord(recordDosPath, "it names " + entry.tempName + ", which is " + what);
      return false;
    }
    entries.push_back(std::move(named));
  }
  if (!completeSave(entries, directory, recordHost, recordDosPath, err)) {
    *err += " (completing the save that a stopped run left in " + std::string(recordDosPath) + ")";
    return false;
  }
  for (const LeftEntry& entry : left) {
    NameFacts second;
    SystemError ignored = 0;
    std::string path = pathInDirectory(directory, entry.secondName);
    if (!entry.secondName.empty() && lookUpName(path, FileRole::own, &second, &ignored) &&
        second.kind == EntryKind::regular) {
      removeEntry(path, &ignored);
    }
  }
  return true;
}

}  // namespace quillmere::platform

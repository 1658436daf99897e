// The crash-safe replacement of the program's own files: a file is written whole beside the old
// one and renamed into its place, so that readers see either the old file or the new one, never a
// part; several files are put into place as one step that a kill cannot split.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"

namespace quillmere::platform {

/// Writes a whole file so that readers see either the old file or the new one, never a part:
/// a temporary file in the same directory, renamed over the old one when complete. The new file
/// keeps the old one's owner and group where the run may set them, and its permission bits (never
/// set-user-ID, set-group-ID or sticky). On failure the old file is left as it was and no temporary
/// file remains. Refused, changing nothing, when the name is a link or not a regular file (on
/// Windows also a file with other names). Temporary files of the same name that a killed run left
/// behind are removed first; when the disk is full, the message names those of other files still
/// lying in the directory.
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

/// What a new file takes over from the one it replaces (on POSIX systems).
struct ReplacedFile {
  bool exists = false;
  uint32_t mode = 0;  // permission bits only
  uint32_t owner = 0;
  uint32_t group = 0;
};

// writeFileAtomically with the bytes given in pieces, for a file too long to be held whole (a
// hub's DAYSTAT.DOC): begun, written piece by piece, then put into place. A file that is not put
// into place is discarded when it goes out of scope, as a staged file is.
struct FileInPieces {
  StagedFile staged;  // its temporary, from the beginning on
  Descriptor file;    // open while the pieces are written (closed before the temporary is removed)
  ReplacedFile replaced;
};
/// Makes the temporary beside the file, refused as writeFileAtomically refuses. False, with *err
/// set, and nothing left, when it cannot.
bool beginFileInPieces(std::string_view dosPath, FileInPieces* file, std::string* err);
/// Writes the next piece. False, with *err set, and the temporary removed, when it cannot.
bool writePiece(FileInPieces* file, std::string_view bytes, std::string* err);
/// Flushes the bytes written to the disk and renames the temporary over the file. False, with *err
/// set, the old file as it was and the temporary removed, when it cannot.
bool finishFileInPieces(FileInPieces* file, std::string* err);

// Several staged files put into place as one step that a kill cannot split. Each rename is one
// step of the file system, but a run killed between two of them would leave some files new and
// the others old. So, with more than one file, a commit record (a small hidden file in the
// files' directory) first names each staged temporary and the file it replaces; it is written and
// flushed to the disk after every file is staged and before the first rename, and removed after
// the last. A run stopped in between leaves it, and the next run completes the renames it names
// before it reads any of the files (completeLeftCommit). Its format is in docs/file-formats.md.

/// Puts every staged file into place, all or none; with more than one, through the commit record
/// of that name in the staged files' directory, which they must share. True when all files are in
/// place. False, with *err naming the file and the cause, when something failed before the record
/// was on the disk: then no file has changed, the record is gone and the temporaries are discarded
/// with the staged files. After that a rename or a flush that fails is tried again at once; only
/// when it fails again is false returned, the record and the temporaries it names left for the
/// next run to complete, and *err says so.
bool commitStagedFiles(std::vector<StagedFile>* staged, std::string_view recordName, std::string* err);
/// Completes what the commit record at recordDosPath names, if there is one: renames each of its
/// temporaries that is still there over its file, then removes the record. Nothing happens when
/// there is none. The record must be of the form commitStagedFiles writes, name each file once
/// and only files of allowedTargets (compared whatever the case; each is renamed over as the
/// program spells it, so over the file of that name whatever its case, and never beside it), each
/// with a temporary of that file's name in the record's directory; and each temporary still there
/// must be a regular file with no other name. Otherwise nothing is renamed or deleted, and false
/// is returned with *err naming the record and what is wrong with it; false also when a rename
/// fails.
bool completeLeftCommit(std::string_view recordDosPath, const std::vector<std::string>& allowedTargets,
                        std::string* err);

}  // namespace quillmere::platform

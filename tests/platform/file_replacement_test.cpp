// The crash-safe replacement on both systems: a file replaced whole, the leftovers of killed runs,
// and the commit of several staged files and its record: the files change together, read-only
// ones too, a save the disk refuses twice is left to its record, a record that a stopped run left
// is completed over the files as the program spells them, and one that the program did not write
// makes it rename and delete nothing.
#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using namespace quillmere::testing;

// Every file in a directory with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  // The listing does not go into subdirectories; one appears under its name with a fixed marker.
  // Comparing two of these maps therefore shows a name added, removed or changed at this level
  // only.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files[entry.path().filename().string()] = entry.is_regular_file() ? readFile(entry.path()) : "<directory>";
  }
  return files;
}

// The names a commit record may mention. Completion gets this list from its caller, so a record
// cannot widen what may be renamed.
const std::vector<std::string> kTargets = {"NLMONTH.26", "NLYEAR.26", "NLMONTH.27", "NLYEAR.27"};

std::string dosPathIn(const TempDir& dir, const std::string& name) { return (dir / "NETLOG" / name).string(); }

TEST(WriteFileAtomically, ReplacesTheFileUnderItsExistingNameAndLeavesNoTemporary) {
  TempDir dir;
  CurrentDir here(dir.path());
  // The file is made in lower case and then addressed in capitals, so the replacement has to find
  // the existing spelling instead of making a second file beside it.
  writeFile(dir / "netlog/daystat.doc", "old");
  std::string err;
  ASSERT_TRUE(writeFileAtomically("NETLOG\\DAYSTAT.DOC", "new bulletin", &err)) << err;
  EXPECT_EQ(readFile(dir / "netlog/daystat.doc"), "new bulletin");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "netlog")) {
    (void)entry;
    ++entries;
  }
  // One entry means that neither a temporary nor a DAYSTAT.DOC in capitals was left next to the
  // file.
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(writeFileAtomically("MISSING\\DAYSTAT.DOC", "x", &err));
  EXPECT_NE(err.find("MISSING\\DAYSTAT.DOC"), std::string::npos) << err;
}

// A temporary is named "." + file + "." + six letters or digits. Only .NLYEAR.26.aB3dE9 fits that
// for NLYEAR.26: one of the others belongs to NLMONTH.26, and ab-c12 has a hyphen.
TEST(WriteFileAtomically, RemovesWhatAKilledRunLeftOfTheFileOnly) {
  TempDir dir;
  writeFile(dir / "NLYEAR.26", "old");
  writeFile(dir / ".NLYEAR.26.aB3dE9", "left by a killed run");
  writeFile(dir / ".NLMONTH.26.aB3dE9", "another file's");
  writeFile(dir / ".NLYEAR.26.ab-c12", "not six letters and digits");
  std::string err;
  ASSERT_TRUE(writeFileAtomically((dir / "NLYEAR.26").string(), "new", &err)) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / ".NLYEAR.26.aB3dE9"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".NLMONTH.26.aB3dE9"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".NLYEAR.26.ab-c12"));
  // The argument is the file whose temporaries are to go, not a temporary; NLMONTH.26 itself need
  // not exist.
  removeLeftTemporaries((dir / "NLMONTH.26").string());
  EXPECT_FALSE(std::filesystem::exists(dir / ".NLMONTH.26.aB3dE9"));
}

TEST(FileInPieces, IsReplacedWholeOnceFinishedAndLeavesNothingWhenGivenUp) {
  TempDir dir;
  writeFile(dir / "NETLOG/DAYSTAT.DOC", "old");
  std::string err;
  {
    FileInPieces file;
    ASSERT_TRUE(beginFileInPieces(dosPathIn(dir, "DAYSTAT.DOC"), &file, &err)) << err;
    ASSERT_TRUE(writePiece(&file, "the head, ", &err)) << err;
    ASSERT_TRUE(writePiece(&file, "", &err)) << err;
    ASSERT_TRUE(writePiece(&file, "the blocks", &err)) << err;
    // Until it is finished the file is as it was.
    EXPECT_EQ(readFile(dir / "NETLOG/DAYSTAT.DOC"), "old");
    ASSERT_TRUE(finishFileInPieces(&file, &err)) << err;
  }
  std::map<std::string, std::string> expected = {{"DAYSTAT.DOC", "the head, the blocks"}};
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
  {
    // A run that fails between two pieces: the old file stays, and no temporary.
    FileInPieces file;
    ASSERT_TRUE(beginFileInPieces(dosPathIn(dir, "DAYSTAT.DOC"), &file, &err)) << err;
    ASSERT_TRUE(writePiece(&file, "half a bulletin", &err)) << err;
  }
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
  FileInPieces refused;
  EXPECT_FALSE(beginFileInPieces(dosPathIn(dir, "MISSING\\DAYSTAT.DOC"), &refused, &err));
  EXPECT_NE(err.find("DAYSTAT.DOC"), std::string::npos) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
}

TEST(CommitSteps, EachSystemRenamesOverFilesAndRemovesNames) {
  // The steps a commit is made of, as this system gives them.
  TempDir dir;
  writeFile(dir / "NLYEAR.26", "old");
  writeFile(dir / ".NLYEAR.26.Qw34Er", "new");
  std::string directory;
  std::string name;
  splitHostPath((dir / "NLYEAR.26").string(), &directory, &name);
  EXPECT_EQ(name, "NLYEAR.26");
  std::string file = pathInDirectory(directory, "NLYEAR.26");
  std::string temp = pathInDirectory(directory, ".NLYEAR.26.Qw34Er");
  SystemError error = 0;
  ASSERT_TRUE(renameEntry(temp, file, &error)) << systemErrorText(error);
  EXPECT_EQ(readFile(dir / "NLYEAR.26"), "new");
  NameFacts facts;
  ASSERT_TRUE(lookUpName(file, FileRole::own, &facts, &error)) << systemErrorText(error);
  EXPECT_EQ(facts.kind, EntryKind::regular);
  EXPECT_EQ(facts.names, 1u);
  ASSERT_TRUE(lookUpName(temp, FileRole::own, &facts, &error));
  EXPECT_EQ(facts.kind, EntryKind::none);
  EXPECT_TRUE(syncDirectory(directory, &error)) << systemErrorText(error);
  EXPECT_TRUE(removeEntry(file, &error)) << systemErrorText(error);
  EXPECT_TRUE(removeEntry(file, &error)) << "a name that is gone is no failure";
  ASSERT_TRUE(lookUpName(file, FileRole::own, &facts, &error));
  EXPECT_EQ(facts.kind, EntryKind::none);
}

TEST(CommitStagedFiles, PutsEveryFileInPlaceAndLeavesNothingElse) {
  TempDir dir;
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  writeFile(dir / "NETLOG/NLMONTH.25", "untouched");
  // The three cover both situations: NLYEAR.26 replaces an old file, while the two monthly files
  // are new and have no old bytes to keep.
  std::vector<StagedFile> staged(3);
  std::string err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLMONTH.26"), "new month", &staged[0], &err)) << err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLYEAR.26"), "new year", &staged[1], &err)) << err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLMONTH.27"), "next month", &staged[2], &err)) << err;
  // Until the commit the files are as they were.
  EXPECT_EQ(readFile(dir / "NETLOG/NLYEAR.26"), "old year");
  // The record is given as a bare name, without a directory, unlike the full paths that staging
  // takes.
  ASSERT_TRUE(commitStagedFiles(&staged, ".quillmere-commit", &err)) << err;
  std::map<std::string, std::string> expected = {{"NLMONTH.25", "untouched"},
                                                 {"NLMONTH.26", "new month"},
                                                 {"NLYEAR.26", "new year"},
                                                 {"NLMONTH.27", "next month"}};
  // Comparing the whole directory also proves that the temporaries, the second names and the
  // record are gone.
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
  // The staged files are done with: going out of scope removes nothing.
  staged.clear();
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
}

bool isReadOnly(const std::filesystem::path& file) {
  return (std::filesystem::status(file).permissions() & std::filesystem::perms::owner_write) ==
         std::filesystem::perms::none;
}

TEST(CommitStagedFiles, ReadOnlyFilesAreReplacedStayReadOnlyAndLeaveNothingBehind) {
  // Windows renames nothing over a read-only file, and deletes no read-only name: the files are
  // replaced all the same, keep their read-only permission, and nothing else stays.
  TempDir dir;
  writeFile(dir / "NETLOG/NLMONTH.26", "old month");
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  const auto readOnly =
      std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read;
  std::filesystem::permissions(dir / "NETLOG/NLMONTH.26", readOnly);
  std::filesystem::permissions(dir / "NETLOG/NLYEAR.26", readOnly);
  std::vector<StagedFile> staged(2);
  std::string err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLMONTH.26"), "new month", &staged[0], &err)) << err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLYEAR.26"), "new year", &staged[1], &err)) << err;
  ASSERT_TRUE(commitStagedFiles(&staged, ".quillmere-commit", &err)) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"),
            (std::map<std::string, std::string>{{"NLMONTH.26", "new month"}, {"NLYEAR.26", "new year"}}));
  EXPECT_TRUE(isReadOnly(dir / "NETLOG/NLMONTH.26"));
  EXPECT_TRUE(isReadOnly(dir / "NETLOG/NLYEAR.26"));
  for (const char* name : {"NLMONTH.26", "NLYEAR.26"}) {
    std::filesystem::permissions(dir / "NETLOG" / name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

TEST(CommitStagedFiles, RenamesThatFailTwiceAreLeftToTheRecordForTheNextRun) {
  // The yearly file's name turns into a directory once the files are staged: its rename fails,
  // and again when it is tried a second time. The monthly file is new by then, so the record
  // stays with the yearly file's temporary, and the next run, with the directory gone, completes
  // the save.
  TempDir dir;
  writeFile(dir / "NETLOG/NLMONTH.26", "old month");
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  std::vector<StagedFile> staged(2);
  std::string err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLMONTH.26"), "new month", &staged[0], &err)) << err;
  ASSERT_TRUE(stageFile(dosPathIn(dir, "NLYEAR.26"), "new year", &staged[1], &err)) << err;
  std::filesystem::remove(dir / "NETLOG/NLYEAR.26");
  std::filesystem::create_directory(dir / "NETLOG/NLYEAR.26");
  EXPECT_FALSE(commitStagedFiles(&staged, ".quillmere-commit", &err));
  std::string record = dosPathIn(dir, ".quillmere-commit");
  EXPECT_EQ(err.rfind(dosPathIn(dir, "NLYEAR.26") + ": cannot write: ", 0), 0u) << err;
  EXPECT_NE(err.find("; the next run completes the save that " + record + " names"), std::string::npos) << err;
  staged.clear();
  auto left = filesIn(dir / "NETLOG");
  EXPECT_EQ(left.size(), 4u);
  EXPECT_EQ(left["NLMONTH.26"], "new month");
  EXPECT_EQ(left["NLYEAR.26"], "<directory>");
  EXPECT_EQ(left.count(".quillmere-commit"), 1u);
  std::filesystem::remove(dir / "NETLOG/NLYEAR.26");
  ASSERT_TRUE(completeLeftCommit(record, kTargets, &err)) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"),
            (std::map<std::string, std::string>{{"NLMONTH.26", "new month"}, {"NLYEAR.26", "new year"}}));
}

TEST(CompleteLeftCommit, CompletesWhatAStoppedRunLeftOfItsSave) {
  // A run stopped after its first rename: the monthly file is new, the yearly file's temporary is
  // still there; the new monthly file of next year was renamed before.
  TempDir dir;
  writeFile(dir / "NETLOG/NLMONTH.26", "new month");
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  writeFile(dir / "NETLOG/.NLYEAR.26.Qw34Er", "new year");
  writeFile(dir / "NETLOG/NLMONTH.27", "made");
  writeFile(dir / "NETLOG/.quillmere-commit",
            "quillmere commit\nNLMONTH.26 .NLMONTH.26.Ab12Cd\nNLYEAR.26 .NLYEAR.26.Qw34Er\nNLMONTH.27 "
            ".NLMONTH.27.Mm00Nn\nend\n");
  std::string err;
  ASSERT_TRUE(completeLeftCommit(dosPathIn(dir, ".quillmere-commit"), kTargets, &err)) << err;
  std::map<std::string, std::string> expected = {
      {"NLMONTH.26", "new month"}, {"NLYEAR.26", "new year"}, {"NLMONTH.27", "made"}};
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
  // Without a record there is nothing to do.
  ASSERT_TRUE(completeLeftCommit(dosPathIn(dir, ".quillmere-commit"), kTargets, &err)) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"), expected);
}

TEST(CompleteLeftCommit, ARecordOfAnEarlierVersionIsCompletedAndItsSecondNamesGo) {
  // Earlier versions kept a second name of each old file while they renamed, and named it third
  // ("-" for a file that was not there): a run of such a version stopped after its first rename.
  TempDir dir;
  writeFile(dir / "NETLOG/NLMONTH.26", "new month");
  writeFile(dir / "NETLOG/.NLMONTH.26.x9Y8z7", "old month");
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  writeFile(dir / "NETLOG/.NLYEAR.26.Zz11Aa", "old year");
  writeFile(dir / "NETLOG/.NLYEAR.26.Qw34Er", "new year");
  writeFile(dir / "NETLOG/.NLMONTH.27.Mm00Nn", "made");
  writeFile(dir / "NETLOG/.quillmere-commit",
            "quillmere commit\nNLMONTH.26 .NLMONTH.26.Ab12Cd .NLMONTH.26.x9Y8z7\nNLYEAR.26 .NLYEAR.26.Qw34Er "
            ".NLYEAR.26.Zz11Aa\nNLMONTH.27 .NLMONTH.27.Mm00Nn -\nend\n");
  std::string err;
  ASSERT_TRUE(completeLeftCommit(dosPathIn(dir, ".quillmere-commit"), kTargets, &err)) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"),
            (std::map<std::string, std::string>{
                {"NLMONTH.26", "new month"}, {"NLYEAR.26", "new year"}, {"NLMONTH.27", "made"}}));
}

TEST(CompleteLeftCommit, ANameInAnotherCaseIsTheFileAsTheProgramSpellsIt) {
  // The record's names in lower case: the file that is there is replaced, whatever the case of its
  // name, and a file that is not there is made in the program's own spelling.
  TempDir dir;
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  writeFile(dir / "NETLOG/.nlyear.26.Qw34Er", "new year");
  writeFile(dir / "NETLOG/.nlmonth.27.Mm00Nn", "new month");
  writeFile(dir / "NETLOG/.quillmere-commit",
            "quillmere commit\nnlyear.26 .nlyear.26.Qw34Er\nnlmonth.27 .nlmonth.27.Mm00Nn\nend\n");
  std::string err;
  ASSERT_TRUE(completeLeftCommit(dosPathIn(dir, ".quillmere-commit"), kTargets, &err)) << err;
  EXPECT_EQ(filesIn(dir / "NETLOG"),
            (std::map<std::string, std::string>{{"NLMONTH.27", "new month"}, {"NLYEAR.26", "new year"}}));
}

TEST(CompleteLeftCommit, ARecordThatTheProgramDidNotWriteChangesNothing) {
  // Garbage, damage and hostility: the record is refused whole, naming it, before anything is
  // renamed or deleted, the files beside it and outside NETLOG as they were.
  struct Case {
    std::string name;
    std::string record;
    std::string says;  // part of the message
  };
  const std::string heading = "quillmere commit\n";
  const std::string good = "NLYEAR.26 .NLYEAR.26.Qw34Er\n";
  const Case cases[] = {
      {"garbage",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0",
       "it does not begin with the line \"quillmere commit\""},
      {"empty", "", "it does not begin"},
      {"a heading only", heading, "it does not end with the line \"end\""},
      {"no files", heading + "end\n", "it does not end with the line \"end\""},
      {"cut short", heading + good, "it does not end"},
      {"a last line without its end", heading + good + "end", "its last line has no line end"},
      {"CR LF line ends", "quillmere commit\r\n" + good + "end\r\n", "it does not begin"},
      {"a file outside NETLOG", heading + "../OUTSIDE.TXT .../OUTSIDE.TXT.Qw34Er\nend\n",
       "line 2 names a file that the program does not save this way"},
      {"an absolute path", heading + "/etc/passwd ./etc/passwd.Qw34Er\nend\n", "does not save this way"},
      {"another file of NETLOG", heading + "NETLOG.CFG .NETLOG.CFG.Qw34Er\nend\n", "does not save this way"},
      {"a temporary outside NETLOG", heading + "NLYEAR.26 ../OUTSIDE.TXT\nend\n",
       "line 2 names no temporary file of NLYEAR.26"},
      {"another file's temporary", heading + "NLYEAR.26 .NLMONTH.26.Qw34Er\nend\n", "names no temporary file"},
      {"a file twice", heading + good + "nlyear.26 .nlyear.26.Ab12Cd\nend\n", "line 3 names nlyear.26 a second time"},
      {"a third field that is no second name of the file",
       heading + "NLYEAR.26 .NLYEAR.26.Qw34Er .NLMONTH.26.Zz11Aa\nend\n", "line 2 is not a file and its temporary"},
      {"a fourth field", heading + "NLYEAR.26 .NLYEAR.26.Qw34Er - -\nend\n", "line 2 is not a file and its temporary"},
      {"two blanks", heading + "NLYEAR.26  .NLYEAR.26.Qw34Er\nend\n", "line 2 is not a file"},
      {"a zero byte", heading + std::string("NLYEAR.26\0 .NLYEAR.26.Qw34Er\n", 29) + "end\n", "line 2"},
      {"more than a record holds", heading + std::string(70000, 'x') + "\nend\n", "it is 70022 bytes long"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "NETLOG/NLYEAR.26", "old year");
    writeFile(dir / "NETLOG/.NLYEAR.26.Qw34Er", "new year");
    writeFile(dir / "NETLOG/.NLYEAR.26.Zz11Aa", "old year");
    writeFile(dir / "NETLOG/.NETLOG.CFG.Qw34Er", "planted");
    writeFile(dir / "NETLOG/.NLMONTH.26.Qw34Er", "another");
    writeFile(dir / "NETLOG/.quillmere-commit", c.record);
    writeFile(dir / "OUTSIDE.TXT", "outside");
    writeFile(dir / ".OUTSIDE.TXT.Qw34Er", "outside too");
    auto before = filesIn(dir / "NETLOG");
    auto outside = filesIn(dir.path());
    std::string err;
    std::string record = dosPathIn(dir, ".quillmere-commit");
    EXPECT_FALSE(completeLeftCommit(record, kTargets, &err)) << c.name;
    EXPECT_EQ(err.rfind(record + ": ", 0), 0u) << c.name << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find("nothing was renamed or deleted"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(filesIn(dir / "NETLOG"), before) << c.name;
    EXPECT_EQ(filesIn(dir.path()), outside) << c.name;
  }
  // A directory of the record's name is no record either.
  TempDir dir;
  std::filesystem::create_directories(dir / "NETLOG/.quillmere-commit");
  std::string err;
  EXPECT_FALSE(completeLeftCommit(dosPathIn(dir, ".quillmere-commit"), kTargets, &err));
  EXPECT_NE(err.find(": is a directory; it is no commit record that quillmere wrote"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "NETLOG/.quillmere-commit"));
}

}  // namespace
}  // namespace quillmere::platform

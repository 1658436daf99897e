// The file system as POSIX systems have it: names found whatever their case, drive letters
// mapped to directories, links, FIFOs and devices, owners and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/file_tail.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

std::string resolved(std::string_view dosPath) {
  std::string host, err;
  EXPECT_TRUE(hostPath(dosPath, &host, &err)) << err;
  return host;
}

TEST(HostPath, FindsNamesWhateverTheirCase) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "netlog/nlyear.94", "x");
  writeFile(dir / "netlog/Both.TXT", "x");
  writeFile(dir / "netlog/both.txt", "x");
  writeFile(dir / "netlog/BOTH.txt", "x");
  struct Case {
    std::string dos;
    std::string host;
  };
  const Case cases[] = {
      {"NETLOG\\NLYEAR.94", "netlog/nlyear.94"},
      {"NETLOG/NLYEAR.94", "netlog/nlyear.94"},
      {"netlog\\\\nlyear.94", "netlog/nlyear.94"},
      {"NETLOG\\NLMONTH.94", "netlog/NLMONTH.94"},  // a new file keeps the program's spelling
      {"NETLOG\\both.txt", "netlog/both.txt"},      // the exact name first
      {"NETLOG\\BOTH.TXT", "netlog/BOTH.txt"},      // else the first match in byte order
      {"NETLOG\\", "netlog"},
      {"GFILES\\NETDAT1.LOG", "GFILES/NETDAT1.LOG"},  // nothing there: as given
  };
  for (const auto& c : cases) EXPECT_EQ(resolved(c.dos), c.host) << c.dos;
}

TEST(HostPath, RootAndDriveLetters) {
  TempDir dir;
  writeFile(dir / "Bbs/gfiles/x", "");
  EXPECT_EQ(resolved("\\"), "/");
  EXPECT_EQ(resolved("/tmp"), "/tmp");
  ::setenv("QUILLMERE_DRIVE_Q", dir.path().c_str(), 1);
  EXPECT_EQ(resolved("Q:\\BBS\\GFILES\\X"), (dir / "Bbs/gfiles/x").string());
  EXPECT_EQ(resolved("q:/bbs/gfiles/"), (dir / "Bbs/gfiles").string());
  ::unsetenv("QUILLMERE_DRIVE_Q");
  std::string host, err;
  EXPECT_FALSE(hostPath("Q:\\BBS\\GFILES\\", &host, &err));
  EXPECT_NE(err.find("Q:\\BBS\\GFILES\\"), std::string::npos) << err;
  EXPECT_NE(err.find("QUILLMERE_DRIVE_Q"), std::string::npos) << err;
}

// A directory with one name of each kind: a regular file, a link to it, a dangling link, a FIFO, a
// directory and a link to a character device.
struct KindsOfNames {
  TempDir dir;
  KindsOfNames() {
    writeFile(dir / "file", "bytes\r\n");
    std::filesystem::create_symlink(dir / "file", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    ::mkfifo((dir / "fifo").c_str(), 0666);
    std::filesystem::create_directory(dir / "directory");
    std::filesystem::create_symlink("/dev/null", dir / "device");
  }
  std::string operator()(const std::string& name) const { return (dir / name).string(); }
};

TEST(FileKinds, InputsMayBeLinksOwnFilesMayNotAndNeitherWaits) {
  KindsOfNames names;
  struct Case {
    std::string name;
    EntryKind kind;
    int input;  // fileExists as an input: 1 exists, 0 missing, -1 refused; and what the openings make of it
    int own;    // fileExists as a file of the program's own, and the same
  };
  const Case cases[] = {
      {"file", EntryKind::regular, 1, 1},          {"link", EntryKind::link, 1, -1},
      {"dangling", EntryKind::link, 0, -1},        {"fifo", EntryKind::fifo, -1, -1},
      {"directory", EntryKind::directory, -1, -1}, {"device", EntryKind::link, -1, -1},
      {"missing", EntryKind::none, 0, 0},
  };
  for (const auto& c : cases) {
    std::string err;
    EntryKind kind = EntryKind::other;
    ASSERT_TRUE(entryKind(names(c.name), &kind, &err)) << c.name << ": " << err;
    EXPECT_EQ(kind, c.kind) << c.name;
    for (FileRole role : {FileRole::input, FileRole::own}) {
      int expected = role == FileRole::input ? c.input : c.own;
      std::string what = c.name + (role == FileRole::input ? " as an input" : " as the program's own");
      bool exists = false;
      std::string refused;
      bool ok = fileExists(names(c.name), role, &exists, &refused);
      EXPECT_EQ(ok ? (exists ? 1 : 0) : -1, expected) << what << ": " << refused;
      if (!ok && role == FileRole::input) {
        EXPECT_EQ(refused.find(names(c.name) + ": cannot be read: it is a"), 0u) << refused;
      }
      if (!ok && role == FileRole::own) {
        EXPECT_NE(refused.find("replaces its files whole and does not write through links"), std::string::npos)
            << refused;
      }
      // The openings say the same, in the same words, and none of them waits for a FIFO's other end.
      if (expected == 0) continue;
      std::vector<uint8_t> bytes;
      err.clear();
      EXPECT_EQ(readFileBytes(names(c.name), role, &bytes, &err), expected == 1) << what;
      EXPECT_EQ(err, refused) << what;
      LineReader reader;
      err.clear();
      EXPECT_EQ(openLines(names(c.name), role, &reader, &err), expected == 1) << what;
      EXPECT_EQ(err, refused) << what;
      if (role == FileRole::input) {
        TailReader tail;
        err.clear();
        EXPECT_EQ(openTail(names(c.name), &tail, &err), expected == 1) << what;
        EXPECT_EQ(err, refused) << what;
      }
    }
  }
}

TEST(FileKinds, ALookUpThatFailsSaysWhyInsteadOfFindingNothing) {
  // A loop of links is no missing file or directory: the run says what it is. A name on the way
  // that is a file, or one too long for any name, is simply not there.
  KindsOfNames names;
  std::filesystem::create_symlink(names.dir / "loop", names.dir / "loop");
  struct Case {
    std::string name;
    std::string err;  // empty: no failure, and nothing found
  };
  const Case cases[] = {
      {"loop", names("loop") + ": cannot look it up: Too many levels of symbolic links"},
      {"loop/NETDAT1.LOG", names("loop/NETDAT1.LOG") + ": cannot look it up: Too many levels of symbolic links"},
      {"file/NETDAT1.LOG", ""},
      {"missing", ""},
      {std::string(5000, 'x'), ""},
  };
  for (const Case& c : cases) {
    for (bool directory : {false, true}) {
      bool exists = true;
      std::string err;
      bool ok = directory ? directoryExists(names(c.name), &exists, &err)
                          : fileExists(names(c.name), FileRole::input, &exists, &err);
      EXPECT_EQ(ok, c.err.empty()) << c.name.substr(0, 40);
      EXPECT_EQ(err, c.err) << c.name.substr(0, 40);
      EXPECT_FALSE(exists) << c.name.substr(0, 40);
    }
  }
}

TEST(FileKinds, TheTestFileIsNeverMadeOrEmptiedThroughALink) {
  KindsOfNames names;
  std::string err;
  EXPECT_FALSE(createEmptyFile(names("link"), &err));
  EXPECT_EQ(err.find(names("link") + ": is a symbolic link"), 0u) << err;
  EXPECT_EQ(readFile(names.dir / "file"), "bytes\r\n");
  EXPECT_FALSE(createEmptyFile(names("dangling"), &err));
  EXPECT_FALSE(std::filesystem::exists(names.dir / "nowhere"));
  EXPECT_FALSE(createEmptyFile(names("directory"), &err));
  EXPECT_TRUE(createEmptyFile(names("new"), &err)) << err;
  EXPECT_EQ(readFile(names.dir / "new"), "");
}

TEST(WriteFileAtomically, RefusesLinksAndOtherKindsChangingNothing) {
  KindsOfNames names;
  for (std::string name : {"link", "dangling", "fifo", "directory", "device"}) {
    std::string err;
    EXPECT_FALSE(writeFileAtomically(names(name), "new", &err)) << name;
    EXPECT_EQ(err.find(names(name) + ": is a"), 0u) << err;
    EntryKind kind = EntryKind::none;
    ASSERT_TRUE(entryKind(names(name), &kind, &err));
    EXPECT_NE(kind, EntryKind::regular) << name << " is still what it was";
  }
  EXPECT_EQ(readFile(names.dir / "file"), "bytes\r\n");
  EXPECT_FALSE(std::filesystem::exists(names.dir / "nowhere"));
}

TEST(WriteFileAtomically, KeepsThePermissionBitsAndNothingElse) {
  TempDir dir;
  struct Case {
    mode_t before;
    mode_t after;
  };
  const Case cases[] = {{0640, 0640}, {0604, 0604}, {06755, 0755}, {01777, 0777}, {02660, 0660}};
  for (const auto& c : cases) {
    writeFile(dir / "DAYSTAT.DOC", "old");
    ASSERT_EQ(::chmod((dir / "DAYSTAT.DOC").c_str(), c.before), 0);
    std::string err;
    ASSERT_TRUE(writeFileAtomically((dir / "DAYSTAT.DOC").string(), "new", &err)) << err;
    struct stat st;
    ASSERT_EQ(::stat((dir / "DAYSTAT.DOC").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
  }
}

}  // namespace
}  // namespace quillmere::platform

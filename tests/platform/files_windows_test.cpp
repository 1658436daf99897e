// The Windows side of the platform tests: DOS paths used as they are, whole-file replacement (never
// of a file with other names), and the NETLOG lock, whose file stays hidden and takes the next lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/directory_lock.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// A failed conversion is reported but does not stop the test, so the caller still compares
// whatever the host string then holds.
std::string resolved(std::string_view dosPath) {
  std::string host, err;
  EXPECT_TRUE(hostPath(dosPath, &host, &err)) << err;
  return host;
}

TEST(HostPathWindows, DosPathsAreNative) {
  struct Case {
    std::string dos;
    std::string host;
  };
  // Slashes become backslashes, doubled separators inside a path shrink to one and a separator at
  // the end goes, except where it is the root itself, as in C:\. The drive letter is raised to a
  // capital while names keep their case: c:/bbs gives C:\bbs. The two leading backslashes of a
  // server path stay.
  const Case cases[] = {
      {"NETLOG\\NLYEAR.94", "NETLOG\\NLYEAR.94"},
      {"NETLOG/NLYEAR.94", "NETLOG\\NLYEAR.94"},
      {"netlog\\\\nlyear.94", "netlog\\nlyear.94"},
      {"NETLOG\\", "NETLOG"},
      {"C:\\BBS\\GFILES\\", "C:\\BBS\\GFILES"},
      {"c:/bbs/gfiles/NETDAT1.LOG", "C:\\bbs\\gfiles\\NETDAT1.LOG"},
      {"C:\\", "C:\\"},
      {"C:GFILES\\", "C:GFILES"},  // relative to drive C:'s current directory
      {"\\BBS\\CHAIN.TXT", "\\BBS\\CHAIN.TXT"},
      {"\\\\server\\bbs\\CHAIN.TXT", "\\\\server\\bbs\\CHAIN.TXT"},
      {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(resolved(c.dos), c.host) << c.dos;
}

TEST(HostPathWindows, AMappedDriveIsServedFromItsDirectory) {
  ::_putenv_s("QUILLMERE_DRIVE_Q", "D:\\dosbbs\\");
  // The mapping ends in a backslash and the rest of the path begins with one, yet a single
  // separator joins them.
  EXPECT_EQ(resolved("Q:\\BBS\\GFILES\\X"), "D:\\dosbbs\\BBS\\GFILES\\X");
  // Without a separator after the colon the path still starts at the mapped directory.
  EXPECT_EQ(resolved("q:bbs"), "D:\\dosbbs\\bbs");
  ::_putenv_s("QUILLMERE_DRIVE_Q", "");
  // Setting a variable to empty text removes it on Windows, so Q: is an ordinary drive again.
  EXPECT_EQ(resolved("Q:\\BBS"), "Q:\\BBS");
}

TEST(FilesWindows, WholeFileReplacementLeavesOnlyTheNewFile) {
  TempDir dir;
  std::string path = (dir / "DAYSTAT.DOC").string();
  writeFile(dir / "DAYSTAT.DOC", "old");
  // The replacement must also clear away this leftover, or the count below would be 2.
  writeFile(dir / ".DAYSTAT.DOC.abc123", "left by a killed run");
  std::string err;
  // The line end and the 0x1A byte must come back as the same six bytes, untouched by text-mode
  // translation.
  ASSERT_TRUE(writeFileAtomically(path, std::string("new\r\n\x1a", 6), &err)) << err;
  EXPECT_EQ(readFile(dir / "DAYSTAT.DOC"), std::string("new\r\n\x1a", 6));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(writeFileAtomically(dir.path().string(), "x", &err));
  EXPECT_NE(err.find("directory"), std::string::npos) << err;
}

TEST(FilesWindows, AFileWithOtherNamesIsNeitherReplacedNorDeleted) {
  // Every name of the file keeps what it holds: the run stops before it writes or deletes.
  TempDir dir;
  writeFile(dir / "other", "kept");
  // The three names now share one file, so a write through one of them would show under the
  // others.
  std::filesystem::create_hard_link(dir / "other", dir / "DAYSTAT.DOC");
  std::filesystem::create_hard_link(dir / "other", dir / "TST.TST");
  std::string daystat = (dir / "DAYSTAT.DOC").string();
  std::string test = (dir / "TST.TST").string();
  std::string err;
  EXPECT_FALSE(writeFileAtomically(daystat, "new", &err));
  EXPECT_EQ(err, daystat +
                     ": has other names (hard links) too; quillmere replaces and deletes only files of one name "
                     "(remove the other names)");
  // Making the test file succeeds where one already exists and leaves its bytes alone, as the loop
  // below confirms.
  EXPECT_TRUE(createEmptyFile(test, &err)) << err;
  EXPECT_FALSE(deleteFile(test, &err));
  EXPECT_NE(err.find("has other names"), std::string::npos) << err;
  for (const char* name : {"other", "DAYSTAT.DOC", "TST.TST"}) EXPECT_EQ(readFile(dir / name), "kept") << name;
  // Of one name again, the test file is deleted as usual.
  std::filesystem::remove(dir / "other");
  std::filesystem::remove(dir / "DAYSTAT.DOC");
  EXPECT_TRUE(deleteFile(test, &err)) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "TST.TST"));
}

TEST(DirectoryLockWindows, ASecondLockIsBusyAndTheHiddenLockFileStays) {
  TempDir dir;
  std::string netlog = (dir / "NETLOG").string();
  std::filesystem::create_directory(dir / "NETLOG");
  bool held = false, busy = false;
  std::string err;
  {
    // The inner scope ends the first lock; the later attempt, which also passes a wait of 0,
    // depends on that.
    DirectoryLock first;
    ASSERT_TRUE(lockDirectory(netlog, 0, &first, &held, &busy, &err)) << err;
    EXPECT_TRUE(held);
    DirectoryLock second;
    EXPECT_FALSE(lockDirectory(netlog, 100, &second, &held, &busy, &err));
    EXPECT_TRUE(busy);
  }
  std::filesystem::path lockFile = dir / "NETLOG/.quillmere-lock";
  // Counting uses up a directory iterator, so each call opens a new one. The lock file must be the
  // sole entry and hold no bytes.
  auto onlyTheLockFile = [&] {
    auto entries = std::filesystem::directory_iterator(dir / "NETLOG");
    return std::distance(begin(entries), end(entries)) == 1 && std::filesystem::file_size(lockFile) == 0;
  };
  EXPECT_TRUE(onlyTheLockFile());
  EXPECT_NE(::GetFileAttributesW(lockFile.wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  DirectoryLock again;
  // The file left by the first lock is taken up again, hidden as it is.
  EXPECT_TRUE(lockDirectory(netlog, 0, &again, &held, &busy, &err)) << err;
  EXPECT_TRUE(held);
  unlockDirectory(&again);
  EXPECT_TRUE(onlyTheLockFile());
  DirectoryLock none;
  // A missing directory counts as success with nothing locked. The flag was true from the lock
  // before, so the call itself must clear it.
  EXPECT_TRUE(lockDirectory((dir / "NOSUCH").string(), 0, &none, &held, &busy, &err));
  EXPECT_FALSE(held);
}

}  // namespace
}  // namespace quillmere::platform

// The directory lock where only POSIX systems go: links, FIFOs and sockets planted at the lock
// file, and the owner and permissions a lock file gets when root makes it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/directory_lock.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
namespace fs = std::filesystem;

// Each case plants one thing at the lock file's name in a fresh NETLOG, and expects the lock to be
// refused with the kind of thing named, the planted entry still there and nothing written through
// a link.
TEST(DirectoryLockPosix, ALinkAFifoOrASocketAtTheLockFileIsNeitherFollowedNorWaitedOn) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "secret", "not the lock's");
  fs::create_directory(dir / "private");
  // The two links differ in what following them would do: link would reach the existing secret,
  // while dangling names private/made, which does not exist, so an open that creates files would
  // leave one in private.
  enum class Plant { link, dangling, fifo, socket };
  struct Case {
    Plant plant;
    const char* expected;
  };
  const Case cases[] = {
      {Plant::link, "NETLOG\\.quillmere-lock: is a symbolic link; "},
      {Plant::dangling, "NETLOG\\.quillmere-lock: is a symbolic link; "},
      {Plant::fifo, "NETLOG\\.quillmere-lock: is a FIFO, not a regular file; "},
      {Plant::socket, "NETLOG\\.quillmere-lock: is a socket, not a regular file; "},
  };
  for (const Case& c : cases) {
    // Removing a symbolic link leaves its target alone, so secret and private last through all
    // four cases and are checked after each.
    fs::remove_all(dir / "NETLOG");
    fs::create_directory(dir / "NETLOG");
    fs::path at = dir / "NETLOG/.quillmere-lock";
    if (c.plant == Plant::link) fs::create_symlink(dir / "secret", at);
    if (c.plant == Plant::dangling) fs::create_symlink(dir / "private/made", at);
    if (c.plant == Plant::fifo) {
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    }
    int listening = -1;
    if (c.plant == Plant::socket) {
      // A relative name: a socket's path must be short.
      listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, "NETLOG/.quillmere-lock");
      // bind is what creates the socket's entry on disk. Closing the descriptor does not remove
      // it; the next case's remove_all or the temporary directory's cleanup has to.
      ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    DirectoryLock refused;
    bool held = false;
    bool busy = false;
    std::string err;
    EXPECT_FALSE(lockDirectory("NETLOG", 1000, &refused, &held, &busy, &err)) << c.expected;
    // A refusal must be told apart from a lock that another holder has, so busy stays false.
    EXPECT_FALSE(busy) << c.expected;
    // rfind from position 0 matches only at the start, so the wording after the semicolon is left
    // open.
    EXPECT_EQ(err.rfind(c.expected, 0), 0u) << err;
    EXPECT_TRUE(fs::is_symlink(at) || fs::is_fifo(at) || fs::is_socket(at)) << c.expected;
    if (listening >= 0) ::close(listening);
    EXPECT_EQ(readFile(dir / "secret"), "not the lock's") << c.expected;
    EXPECT_TRUE(fs::is_empty(dir / "private")) << c.expected;
  }
}

TEST(DirectoryLockPosix, ALockFileThatRootMakesIsTheDirectorysOwnersToLockToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  TempDir dir;
  CurrentDir here(dir.path());
  fs::create_directory(dir / "NETLOG");
  ASSERT_EQ(::chown((dir / "NETLOG").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod((dir / "NETLOG").c_str(), 0775), 0);
  DirectoryLock taken;
  bool held = false;
  bool busy = false;
  std::string err;
  ASSERT_TRUE(lockDirectory("NETLOG", 0, &taken, &held, &busy, &err)) << err;
  struct stat st;
  ASSERT_EQ(::stat((dir / "NETLOG/.quillmere-lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // The mask drops the file type bits. 0664 is the directory's 0775 without execute; a plain
  // create under a umask of 022 could give no more than 0644, shutting the group out of writing.
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(DirectoryLockPosix, ARunThatMayNotWriteInTheDirectoryTakesNoLockThere) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  CurrentDir here(dir.path());
  fs::create_directory(dir / "OUT");
  ASSERT_EQ(::chmod((dir / "OUT").c_str(), 0555), 0);
  DirectoryLock none;
  // Starts true so that the check below proves the call cleared it: going without a lock here
  // counts as success, with held false.
  bool held = true;
  bool busy = false;
  std::string err;
  EXPECT_TRUE(lockDirectory("OUT", 0, &none, &held, &busy, &err)) << err;
  EXPECT_FALSE(held);
  ::chmod((dir / "OUT").c_str(), 0755);
}

}  // namespace
}  // namespace quillmere::platform

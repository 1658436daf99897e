// The directory lock on both systems: one holder at a time, the lock file made once and kept, one
// directory named twice guarded once, a lock file found there taken over as it is, and a lock file
// that is not a regular file of one name refused without touching it.
#include "platform/directory_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
namespace fs = std::filesystem;

// Takes a lock and says how it went.
struct Outcome {
  bool ok = false;
  bool held = false;
  bool busy = false;
  std::string err;
};

Outcome lock(std::string_view dosPath, DirectoryLock* held, int waitMilliseconds = 0,
             const DirectoryLock* beside = nullptr) {
  Outcome outcome;
  outcome.ok =
      beside == nullptr
          ? lockDirectory(dosPath, waitMilliseconds, held, &outcome.held, &outcome.busy, &outcome.err)
          : lockDirectoryBeside(*beside, dosPath, waitMilliseconds, held, &outcome.held, &outcome.busy, &outcome.err);
  return outcome;
}

// The names in a directory with their bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

TEST(DirectoryLock, OneHolderAtATimeAndTheLockFileStays) {
  TempDir dir;
  CurrentDir here(dir.path());
  fs::create_directory(dir / "NETLOG");
  DirectoryLock first;
  Outcome taken = lock("NETLOG", &first);
  ASSERT_TRUE(taken.ok && taken.held) << taken.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "NETLOG/.quillmere-lock"));
  // A second holder, in this process as in another, waits and gives up.
  auto start = std::chrono::steady_clock::now();
  DirectoryLock second;
  Outcome waited = lock("NETLOG", &second, 200);
  EXPECT_FALSE(waited.ok);
  EXPECT_TRUE(waited.busy);
  EXPECT_EQ(waited.err, "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // Let go, the lock file stays, empty, and the next holder takes the lock on that same file.
  const std::map<std::string, std::string> kept = {{".quillmere-lock", ""}};
  unlockDirectory(&first);
  EXPECT_EQ(filesIn(dir / "NETLOG"), kept);
  Outcome again = lock("NETLOG", &second);
  EXPECT_TRUE(again.ok && again.held) << again.err;
  EXPECT_EQ(second.device, first.device);
  EXPECT_EQ(second.fileNumber, first.fileNumber);
  unlockDirectory(&second);
  EXPECT_EQ(filesIn(dir / "NETLOG"), kept);
  // No directory: nothing to guard.
  DirectoryLock none;
  Outcome missing = lock("NOSUCH", &none);
  EXPECT_TRUE(missing.ok);
  EXPECT_FALSE(missing.held);
}

TEST(DirectoryLock, OneDirectoryNamedTwiceIsGuardedOnce) {
  TempDir dir;
  CurrentDir here(dir.path());
  fs::create_directories(dir / "NETLOG");
  fs::create_directories(dir / "OUT");
  DirectoryLock statistics;
  ASSERT_TRUE(lock("NETLOG", &statistics).held);
  // The NETLOG directory again, by another path: the lock held already guards it, at once.
  DirectoryLock same;
  auto start = std::chrono::steady_clock::now();
  Outcome beside = lock("OUT\\..\\NETLOG\\", &same, 5000, &statistics);
  EXPECT_TRUE(beside.ok) << beside.err;
  EXPECT_FALSE(beside.held);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Another directory takes a lock of its own.
  DirectoryLock output;
  Outcome other = lock("OUT", &output, 0, &statistics);
  EXPECT_TRUE(other.ok && other.held) << other.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "OUT/.quillmere-lock"));
}

TEST(DirectoryLock, ALockFileFoundThereIsTakenOverAsItIs) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "NETLOG/.quillmere-lock", "");
  DirectoryLock taken;
  Outcome outcome = lock("NETLOG", &taken);
  EXPECT_TRUE(outcome.ok && outcome.held) << outcome.err;
  unlockDirectory(&taken);
  EXPECT_EQ(filesIn(dir / "NETLOG"), (std::map<std::string, std::string>{{".quillmere-lock", ""}}));
}

TEST(DirectoryLock, ALockFileOfAnotherKindOrWithOtherNamesIsLeftAlone) {
  TempDir dir;
  CurrentDir here(dir.path());
  writeFile(dir / "secret", "not the lock's");
  struct Case {
    const char* what;
    const char* expected;
  };
  const Case cases[] = {
      {"hard link", "NETLOG\\.quillmere-lock: has other names (hard links) too; "},
      {"directory", "NETLOG\\.quillmere-lock: is a directory, not a regular file; "},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "NETLOG");
    fs::create_directory(dir / "NETLOG");
    if (std::string(c.what) == "hard link") {
      fs::create_hard_link(dir / "secret", dir / "NETLOG/.quillmere-lock");
    } else {
      fs::create_directory(dir / "NETLOG/.quillmere-lock");
    }
    DirectoryLock refused;
    Outcome outcome = lock("NETLOG", &refused, 1000);
    EXPECT_FALSE(outcome.ok) << c.what;
    EXPECT_FALSE(outcome.busy) << c.what;
    EXPECT_EQ(outcome.err.rfind(c.expected, 0), 0u) << c.what << ": " << outcome.err;
    EXPECT_TRUE(fs::exists(dir / "NETLOG/.quillmere-lock")) << c.what;
    EXPECT_EQ(readFile(dir / "secret"), "not the lock's") << c.what;
  }
}

}  // namespace
}  // namespace quillmere::platform

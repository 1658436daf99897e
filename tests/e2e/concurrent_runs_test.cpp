// Two runs in one BBS directory at once (a sysop's manual run during the nightly event): the
// second waits for the first, a few seconds at most, so their updates never interleave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "support/background_run.h"
#include "support/hub_scenario.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
using Clock = std::chrono::steady_clock;

// The lock a run takes, held here as another run would hold it.
struct HeldLock {
  explicit HeldLock(const std::filesystem::path& netlog) {
    bool held = false;
    bool busy = false;
    std::string err;
    EXPECT_TRUE(platform::lockDirectory(netlog.string(), 0, &lock, &held, &busy, &err)) << err;
    EXPECT_TRUE(held);
  }
  ~HeldLock() { platform::unlockDirectory(&lock); }
  platform::DirectoryLock lock;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ConcurrentRuns, ARunThatFindsTheStatisticsBusyWaitsThenStopsChangingNothing) {
  TempDir dir;
  copySampleBbs(dir / "bbs");
  auto before = snapshot(dir / "bbs");
  HeldLock other(dir / "bbs/NETLOG");
  // The nightly run and a set-up run both wait for the run at work, then give up.
  auto start = Clock::now();
  BackgroundRun nightly = startQuillmere(dir / "bbs", {"/L"});
  BackgroundRun setup = startQuillmere(dir / "bbs", {"CONFIG"});
  finishRun(&nightly);
  finishRun(&setup);
  double waited = secondsSince(start);
  for (const BackgroundRun* run : {&nightly, &setup}) {
    EXPECT_EQ(run->status, 2);
    EXPECT_EQ(run->err,
              "quillmere: NETLOG: another run is updating the statistics and did not finish within 5 seconds; this "
              "run changed nothing (run it again when the other has ended)\n");
  }
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 15);
  EXPECT_EQ(snapshot(dir / "bbs"), before);
}

TEST(ConcurrentRuns, AWaitingRunGoesOnAsSoonAsTheOtherEnds) {
  TempDir dir;
  copySampleBbs(dir / "reference");
  ASSERT_EQ(runQuillmere(dir / "reference", {}).status, 0);
  copySampleBbs(dir / "bbs");
  BackgroundRun run;
  {
    HeldLock other(dir / "bbs/NETLOG");
    run = startQuillmere(dir / "bbs", {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  finishRun(&run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(snapshot(dir / "bbs"), snapshot(dir / "reference"));
}

// The statistics files of a BBS directory.
std::vector<std::pair<std::string, std::string>> statisticsOf(const std::filesystem::path& bbs) {
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& file : snapshot(bbs)) {
    if (file.first.rfind("NETLOG/NL", 0) == 0) files.push_back(file);
  }
  return files;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& file : snapshot(dir)) names.push_back(file.first);
  return names;
}

TEST(ConcurrentRuns, TwoRunsAtOnceLeaveTheStatisticsOfOneRunAfterTheOther) {
  // Two BBS directories that keep their statistics in one NETLOG directory, each with its own logs
  // of the same day, for different nodes, so that the order of the two runs shows in the files.
  HubScenario first = hubScenario(7, 1, 300, 6000, 1000);
  HubScenario second = hubScenario(8, 1, 300, 6000, 2000);
  const std::string& when = first.days[0].dateTime;
  TempDir dir;
  auto pairAt = [&](const std::string& name) {
    writeHubBbs(dir / name / "a", first);
    writeHubLogs(dir / name / "a", first.days[0]);
    writeHubBbs(dir / name / "b", second);
    writeHubLogs(dir / name / "b", second.days[0]);
    std::filesystem::remove_all(dir / name / "b/NETLOG");
    std::filesystem::create_directory_symlink("../a/NETLOG", dir / name / "b/NETLOG");
    return dir / name;
  };
  auto oneAfterTheOther = [&](const std::string& name, const std::string& earlier, const std::string& later) {
    std::filesystem::path pair = pairAt(name);
    EXPECT_EQ(runQuillmere(pair / earlier, {}, when).status, 0);
    EXPECT_EQ(runQuillmere(pair / later, {}, when).status, 0);
    return statisticsOf(pair / "a");
  };
  const auto aThenB = oneAfterTheOther("ab", "a", "b");
  const auto bThenA = oneAfterTheOther("ba", "b", "a");
  ASSERT_NE(aThenB, bThenA);
  for (int round = 0; round < 4; ++round) {
    std::filesystem::path pair = pairAt("together" + std::to_string(round));
    BackgroundRun one = startQuillmere(pair / "a", {}, when);
    BackgroundRun other = startQuillmere(pair / "b", {}, when);
    finishRun(&one);
    finishRun(&other);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(other.status, 0) << other.err;
    auto stats = statisticsOf(pair / "a");
    EXPECT_TRUE(stats == aThenB || stats == bThenA) << "round " << round;
    // Exactly the files that runs one after the other leave: the lock leaves nothing behind.
    EXPECT_EQ(namesIn(pair / "a"), namesIn(dir / "ab/a")) << "round " << round;
  }
}

TEST(ConcurrentRuns, RunsWithOneOutputDirectoryTakeTurnsOverItsTestFile) {
  // The /P test makes and deletes TST.TST; two runs doing so at once would find each other's file
  // gone. Taking the lock first, they take turns: every run ends normally with one run's files.
  TempDir dir;
  copySampleBbs(dir / "reference");
  std::filesystem::create_directory(dir / "reference/OUT");
  ASSERT_EQ(runQuillmere(dir / "reference", {"/POUT", "/L"}).status, 0);
  const auto expected = snapshot(dir / "reference");
  for (size_t together : {size_t{2}, size_t{2}, size_t{2}, size_t{10}, size_t{10}}) {
    std::filesystem::remove_all(dir / "bbs");
    copySampleBbs(dir / "bbs");
    std::filesystem::create_directory(dir / "bbs/OUT");
    std::vector<BackgroundRun> runs;
    for (size_t k = 0; k < together; ++k) runs.push_back(startQuillmere(dir / "bbs", {"/POUT", "/L"}));
    for (BackgroundRun& run : runs) {
      finishRun(&run);
      EXPECT_EQ(run.status, 0) << together << " at once: " << run.err;
    }
    // The same logs again add nothing, so one run after another leaves what one run leaves.
    EXPECT_EQ(snapshot(dir / "bbs"), expected) << together << " at once";
    EXPECT_EQ(namesIn(dir / "bbs"), namesIn(dir / "reference")) << together << " at once";
  }
}

}  // namespace
}  // namespace quillmere

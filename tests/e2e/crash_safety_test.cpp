// Crash safety: runs of a hub-sized BBS over six days across a year end, killed with SIGKILL at
// random moments and then run again to the end. Whenever a run dies, every bulletin is the old one
// or a whole new one, and the statistics files are all old or all new, but where the kill fell
// between their renames, which the commit record then names; once the run has been made again,
// every statistics file is byte for byte what the same runs give uninterrupted (the high-water
// marks make a repeated fold add nothing; a torn record would break that).
//
// QUILLMERE_CRASH_KILLS sets the number of killed runs (default 200).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/background_run.h"
#include "support/hub_scenario.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The files of a NETLOG directory by name, but for the lock file.
using Netlog = std::map<std::string, std::string>;

Netlog netlogOf(const fs::path& bbs) {
  Netlog files;
  for (const auto& entry : fs::directory_iterator(bbs / "NETLOG")) {
    if (entry.is_regular_file() && !isLockFile(entry.path())) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
  }
  return files;
}

void restoreNetlog(const fs::path& bbs, const Netlog& files) {
  fs::remove_all(bbs / "NETLOG");
  fs::create_directory(bbs / "NETLOG");
  for (const auto& [name, bytes] : files) writeFile(bbs / "NETLOG" / name, bytes);
}

bool isStatisticsFile(const std::string& name) {
  return name.rfind("NLMONTH.", 0) == 0 || name.rfind("NLYEAR.", 0) == 0;
}

bool isTemporary(const std::string& name) { return name[0] == '.'; }

int killCount() {
  const char* given = std::getenv("QUILLMERE_CRASH_KILLS");
  return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 200;
}

TEST(CrashSafety, KilledRunsRunAgainStoreWhatUninterruptedRunsStore) {
  const std::vector<std::string> args = {"/L", "/N1001"};
  HubScenario scenario = hubScenario(11, 6, 300, 6000);
  const size_t days = scenario.days.size();
  TempDir dir;

  // The uninterrupted runs: NETLOG after each day, and how long each day's run takes.
  std::vector<Netlog> after(days);
  std::vector<long> runMicroseconds(days);
  writeHubBbs(dir / "reference", scenario);
  Netlog start = netlogOf(dir / "reference");
  for (size_t d = 0; d < days; ++d) {
    writeHubLogs(dir / "reference", scenario.days[d]);
    long fastest = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      restoreNetlog(dir / "reference", d == 0 ? start : after[d - 1]);
      BackgroundRun run = startQuillmere(dir / "reference", args, scenario.days[d].dateTime);
      auto began = Clock::now();
      finishRun(&run);
      long took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count();
      ASSERT_EQ(run.status, 0) << run.err;
      if (attempt == 0 || took < fastest) fastest = took;
    }
    runMicroseconds[d] = fastest;
    after[d] = netlogOf(dir / "reference");
  }
  // Each day has its own BBS directory with that day's logs; its NETLOG is reset for every try.
  for (size_t d = 0; d < days; ++d) {
    writeHubBbs(dir / ("day" + std::to_string(d)), scenario);
    writeHubLogs(dir / ("day" + std::to_string(d)), scenario.days[d]);
  }

  // Where in a run its statistics change, narrowed down by the kills: after a kill at lastUntouched
  // microseconds the statistics were not yet changed, after one at firstDone they were complete.
  // Half of the first kills of each try aim between the two.
  std::vector<long> lastUntouched(days, 0);
  std::vector<long> firstDone(runMicroseconds);
  std::mt19937 random(2026);
  const int kills = killCount();
  int killed = 0;
  int endedBeforeTheKill = 0;
  int midUpdate = 0;
  int reachedUpdate = 0;
  int tornFiles = 0;
  int wrongBulletins = 0;
  int differingFiles = 0;
  int leftTemporaries = 0;
  int betweenRenames = 0;
  int mixedWithoutRecord = 0;
  std::set<size_t> points;            // every file of NETLOG as the kill left it
  std::set<size_t> statisticsPoints;  // the statistics files alone, per day
  std::hash<std::string> hashOf;
  for (int trial = 0; killed < kills; ++trial) {
    size_t d = static_cast<size_t>(trial) % days;
    fs::path bbs = dir / ("day" + std::to_string(d));
    const Netlog& before = d == 0 ? start : after[d - 1];
    restoreNetlog(bbs, before);
    // One to three kills in a row, each run again, then a run to the end.
    int chain = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < chain; ++k) {
      BackgroundRun run = startQuillmere(bbs, args, scenario.days[d].dateTime);
      if (lastUntouched[d] >= firstDone[d]) {
        lastUntouched[d] = 0;
        firstDone[d] = runMicroseconds[d];
      }
      bool aimed = k == 0 && random() % 2 == 0;
      long from = aimed ? lastUntouched[d] : 0;
      long to = aimed ? firstDone[d] : runMicroseconds[d] * 11 / 10;
      long delay = from + static_cast<long>(random() % static_cast<unsigned long>(to - from + 1));
      if (!killRunAfter(&run, delay)) {
        ++endedBeforeTheKill;
        ASSERT_EQ(run.status, 0) << run.err;
        continue;
      }
      ++killed;
      Netlog now = netlogOf(bbs);
      std::string state;
      std::string statistics = std::to_string(d);
      bool statisticsChanged = false;
      bool statisticsDone = true;
      for (const auto& [name, bytes] : now) {
        state += name + '\0' + bytes + '\0';
        if (isTemporary(name)) continue;
        if (isStatisticsFile(name)) {
          statistics += name + '\0' + bytes + '\0';
          if (bytes.size() % 58 != 0) ++tornFiles;
          auto old = before.find(name);
          if (old == before.end() || old->second != bytes) statisticsChanged = true;
          if (after[d].count(name) == 0 || after[d].at(name) != bytes) statisticsDone = false;
          continue;
        }
        // A bulletin: the old one, or the whole new one.
        auto old = before.find(name);
        bool isOld = old != before.end() && old->second == bytes;
        bool isNew = after[d].count(name) == 1 && after[d].at(name) == bytes;
        if (!isOld && !isNew) {
          ++wrongBulletins;
          ADD_FAILURE() << "day " << d << ": " << name << " is neither the old nor the new bulletin";
        }
      }
      points.insert(hashOf(state));
      statisticsPoints.insert(hashOf(statistics));
      if (statisticsChanged && !statisticsDone) {
        ++midUpdate;
        if (now.count(".quillmere-commit") == 1) {
          ++betweenRenames;
        } else {
          ++mixedWithoutRecord;
          ADD_FAILURE() << "day " << d << ": some statistics files are new, others old, and no commit record";
        }
      }
      if (statisticsChanged) ++reachedUpdate;
      if (k == 0 && !statisticsChanged) lastUntouched[d] = std::max(lastUntouched[d], delay);
      if (k == 0 && statisticsDone) firstDone[d] = std::min(firstDone[d], delay);
    }
    BackgroundRun last = startQuillmere(bbs, args, scenario.days[d].dateTime);
    finishRun(&last);
    ASSERT_EQ(last.status, 0) << last.err;
    Netlog now = netlogOf(bbs);
    for (const auto& [name, bytes] : after[d]) {
      if (now.count(name) == 0 || now.at(name) != bytes) {
        ++differingFiles;
        ADD_FAILURE() << "day " << d << ": " << name << " differs from the uninterrupted runs'";
      }
    }
    for (const auto& [name, bytes] : now) {
      if (isTemporary(name)) {
        ++leftTemporaries;
        ADD_FAILURE() << "day " << d << ": " << name << " is left after the rerun";
      } else if (after[d].count(name) == 0) {
        ADD_FAILURE() << "day " << d << ": unexpected file " << name;
      }
    }
  }
  std::printf(
      "crash safety: %d runs killed (%d more ended before their kill); %zu points covered (%zu distinct "
      "states of the statistics files); %d kills after the statistics began to change, %d of them in the middle "
      "of the updates (%d between the renames, with the commit record; %d without); torn files %d, "
      "bulletins neither old nor new %d, files that differ %d, temporary files left after the rerun %d\n",
      killed, endedBeforeTheKill, points.size(), statisticsPoints.size(), reachedUpdate, midUpdate, betweenRenames,
      mixedWithoutRecord, tornFiles, wrongBulletins, differingFiles, leftTemporaries);
  EXPECT_EQ(mixedWithoutRecord, 0);
  EXPECT_EQ(tornFiles, 0);
  EXPECT_EQ(wrongBulletins, 0);
  EXPECT_EQ(differingFiles, 0);
  EXPECT_EQ(leftTemporaries, 0);
  // The kills reached the statistics updates, not only the start of the program. The files are
  // staged first and then renamed one after the other, so few kills fall between two renames.
  EXPECT_GE(reachedUpdate, kills / 40);
}

}  // namespace
}  // namespace quillmere

// A real full disk, a small tmpfs over NETLOG, filled up to every level of free room from none to
// enough for the whole run: at every level the run leaves the statistics pair as it was or the
// whole new pair (a run that cannot save changes neither file), and once there is room again the
// next run leaves NETLOG as an undisturbed twin's. Root only, as mounting is.
//
// QUILLMERE_FULL_DISK_NODES sets the nodes of the hub (default 300): more nodes, a longer yearly
// file, more levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/hub_scenario.h"
#include "support/netlog_files.h"
#include "support/run_program.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;

// NETLOG's files but for the filler.
Netlog filesOf(const fs::path& bbs) {
  Netlog files = netlogOf(bbs);
  files.erase("FILLER");
  return files;
}

// NETLOG's files as given; NETLOG itself, a mount point, stays.
void resetNetlog(const fs::path& bbs, const Netlog& files) {
  for (const auto& entry : fs::directory_iterator(bbs / "NETLOG")) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : files) writeFile(bbs / "NETLOG" / name, bytes);
}

bool samePair(const Netlog& a, const Netlog& b) {
  for (std::string name : {"NLMONTH.26", "NLYEAR.26", "NLMONTH.27", "NLYEAR.27"}) {
    if (a.count(name) != b.count(name) || (a.count(name) == 1 && a.at(name) != b.at(name))) return false;
  }
  return true;
}

int nodeCount() {
  const char* given = std::getenv("QUILLMERE_FULL_DISK_NODES");
  return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 300;
}

TEST(FullDisk, AtEveryLevelOfFreeRoomThePairIsOldOrNewAndTheNextRunCatchesUp) {
  // The second day of a hub: both statistics files exist and the run replaces them.
  HubScenario scenario = hubScenario(5, 2, nodeCount(), nodeCount() * 10);
  const HubDay& day = scenario.days[1];
  TempDir dir;
  writeHubBbs(dir / "bbs", scenario);
  writeHubLogs(dir / "bbs", scenario.days[0]);
  ASSERT_EQ(runQuillmere(dir / "bbs", {"/L"}, scenario.days[0].dateTime).status, 0);
  writeHubLogs(dir / "bbs", day);
  fs::copy(dir / "bbs", dir / "twin", fs::copy_options::recursive);
  ASSERT_EQ(runQuillmere(dir / "twin", {"/L"}, day.dateTime).status, 0);
  const Netlog twin = filesOf(dir / "twin");
  const Netlog before = filesOf(dir / "bbs");
  ASSERT_FALSE(samePair(before, twin));
  // Room for the old files, the new ones beside them and a few pages more.
  uintmax_t pages = 0;
  for (const auto& [name, bytes] : twin) pages += (bytes.size() + 4095) / 4096;
  uintmax_t levels = pages + 4;
  Mount disk;
  std::string why;
  if (!mountSmallDisk(dir / "bbs/NETLOG", std::to_string((2 * pages + levels + 16) * 4) + "k", &disk, &why)) {
    GTEST_SKIP() << why;
  }
  int saved = 0;
  int savedWithoutBulletin = 0;
  int changedNothing = 0;
  for (uintmax_t freePages = 0; freePages <= levels; ++freePages) {
    resetNetlog(dir / "bbs", before);
    fillDisk(dir / "bbs/NETLOG", freePages);
    ProgramRun full = runQuillmere(dir / "bbs", {"/L"}, day.dateTime);
    Netlog after = filesOf(dir / "bbs");
    std::string level = std::to_string(freePages) + " pages free";
    if (samePair(after, before)) {
      // Nothing saved: the run failed, and left nothing of its own behind.
      ++changedNothing;
      EXPECT_EQ(full.status, 2) << level;
      EXPECT_EQ(after, before) << level << ": " << full.err;
      EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << level << ": " << full.err;
    } else {
      EXPECT_TRUE(samePair(after, twin)) << level << ": neither the old pair nor the new: " << full.err;
      if (full.status == 0) {
        ++saved;
      } else {
        // Saved, then the bulletin or a report did not fit.
        ++savedWithoutBulletin;
        EXPECT_EQ(full.status, 2) << level;
      }
    }
    fs::remove(dir / "bbs/NETLOG/FILLER");
    ProgramRun again = runQuillmere(dir / "bbs", {"/L"}, day.dateTime);
    EXPECT_EQ(again.status, 0) << level << ": " << again.err;
    EXPECT_EQ(filesOf(dir / "bbs"), twin) << level << ": the run with room again";
  }
  std::printf(
      "full disk: %ju levels of free room; %d runs saved nothing, %d saved the statistics and then found no room "
      "for a bulletin, %d went through\n",
      levels + 1, changedNothing, savedWithoutBulletin, saved);
  EXPECT_GT(changedNothing, 0);
  EXPECT_GT(saved, 0);
}

}  // namespace
}  // namespace quillmere

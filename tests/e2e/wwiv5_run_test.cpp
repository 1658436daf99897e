// The program run on a WWIV 5 system, over a copy of the sample in examples/wwiv5-bbs: the
// directories from config.json, the sessions from gfiles/net.log, no CHAIN.TXT.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::readFile;
using quillmere::testing::runQuillmere;
using quillmere::testing::snapshot;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// The sample's net.log ends early on 12/22/26.
constexpr char kSampleDay[] = "2026-12-22 06:00:00";

class Wwiv5Run : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs", bbs(), fs::copy_options::recursive);
  }
  fs::path bbs() const { return dir_ / "bbs"; }
  // The nodes of the yearly file's records.
  std::set<int16_t> yearNodes() const {
    std::string bytes = readFile(bbs() / "NETLOG/NLYEAR.26");
    std::set<int16_t> nodes;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      nodes.insert(decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)).node);
    }
    return nodes;
  }
  TempDir dir_;
};

TEST_F(Wwiv5Run, ARunNeedsNoChainFileAndASecondRunTheSameDayAddsNothing) {
  ASSERT_FALSE(fs::exists(bbs() / "CHAIN.TXT"));
  auto first = runQuillmere(bbs(), {"/L"}, kSampleDay);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out + first.err, "");
  for (const char* name : {"NLMONTH.26", "NLYEAR.26", "DAYSTAT.DOC", "LOCALST.26"}) {
    EXPECT_TRUE(fs::exists(bbs() / "NETLOG" / name)) << name;
  }
  // The wwivnet sessions of the 20th and 21st; node 0, the FTN stand-in 32765 and the fsxnet
  // sessions are none.
  EXPECT_EQ(yearNodes(), (std::set<int16_t>{1, 3021, 3050, 3099, 4200}));
  std::string bulletin = readFile(bbs() / "NETLOG/DAYSTAT.DOC");
  EXPECT_NE(bulletin.find("Daily Totals for Dec 21, 2026"), std::string::npos);
  auto afterFirst = snapshot(bbs());
  // Later the same day the log has grown by today's sessions: they wait for tomorrow's run.
  std::string log = readFile(bbs() / "gfiles/net.log");
  writeFile(bbs() / "gfiles/net.log",
            log + "12/22/26 07:00:00 To  3021, S:  99k, R:  99k            0.9 min  wwivnet\n");
  auto second = runQuillmere(bbs(), {"/L"}, "2026-12-22 18:00:00");
  ASSERT_EQ(second.status, 0) << second.err;
  auto afterSecond = snapshot(bbs());
  afterFirst.erase(std::remove_if(afterFirst.begin(), afterFirst.end(),
                                  [](const auto& file) { return file.first == "gfiles/net.log"; }),
                   afterFirst.end());
  afterSecond.erase(std::remove_if(afterSecond.begin(), afterSecond.end(),
                                   [](const auto& file) { return file.first == "gfiles/net.log"; }),
                    afterSecond.end());
  EXPECT_EQ(afterSecond, afterFirst);
}

TEST_F(Wwiv5Run, TheConfigurationWinsOverAChainFileAndPathsMayBeAbsoluteOrOnADrive) {
  ASSERT_EQ(runQuillmere(bbs(), {}, kSampleDay).status, 0);
  std::string expected = readFile(bbs() / "NETLOG/NLYEAR.26");
  struct Case {
    std::string name;
    std::string gfiles;
    std::string networkDir;
  };
  const Case cases[] = {
      {"absolute", (bbs() / "gfiles").string() + "/", (bbs() / "nets/wwivnet").string()},
      {"on drive C:", "C:\\\\GFILES\\\\", "C:\\\\NETS\\\\WWIVNET\\\\"},
      {"relative, Windows style", "gfiles\\\\", "nets\\\\wwivnet\\\\"},
  };
  for (const auto& c : cases) {
    fs::remove_all(bbs() / "NETLOG/NLYEAR.26");
    fs::remove_all(bbs() / "NETLOG/NLMONTH.26");
    // A CHAIN.TXT left by a door names other directories; a WWIV 5 run does not read it.
    std::string chain;
    for (int line = 1; line <= 16; ++line) chain += std::to_string(line) + "\r\n";
    writeFile(bbs() / "CHAIN.TXT", chain + "OLD\\\r\nOLD\\\r\n");
    writeFile(bbs() / "OLD/NETDAT1.LOG", "=12/21/26 01:00:00 To   1234  Sent:  999k, Recd  999k\r\n");
    writeFile(bbs() / "config.json", "{\"config\": {\"gfilesdir\": \"" + c.gfiles + "\", \"datadir\": \"data/\"}}\n");
    writeFile(bbs() / "data/networks.json",
              "{\"networks\": [{\"type\": \"wwivnet\", \"name\": \"WWIVnet\", \"dir\": \"" + c.networkDir + "\"}]}");
    auto run = runQuillmere(bbs(), {}, kSampleDay, {"QUILLMERE_DRIVE_C=" + bbs().string()});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_TRUE(readFile(bbs() / "NETLOG/NLYEAR.26") == expected) << c.name;
  }
}

TEST_F(Wwiv5Run, TheNetworkNamedInTheEnvironmentIsTheOneCounted) {
  std::string log = readFile(bbs() / "gfiles/net.log");
  writeFile(bbs() / "gfiles/net.log", log +
                                          "12/21/26 10:00:00 To 21706, S:  10k, R:  20k            0.5 min  fsxnet\n" +
                                          "12/21/26 11:00:00 Fr   503, S:   1k, R:   2k            0.1 min  fsxnet\n");
  auto run = runQuillmere(bbs(), {}, kSampleDay, {"QUILLMERE_NETWORK=FSXNET"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(yearNodes(), (std::set<int16_t>{503, 21706}));
}

TEST_F(Wwiv5Run, WithoutNetLogThereAreNoLogsAndAnEmptyOneIsThree) {
  fs::remove(bbs() / "gfiles/net.log");
  auto without = runQuillmere(bbs(), {}, kSampleDay);
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_FALSE(fs::exists(bbs() / "NETLOG/NLYEAR.26"));
  EXPECT_TRUE(fs::exists(bbs() / "NETLOG/DAYSTAT.DOC"));
  writeFile(bbs() / "gfiles/net.log", "");
  auto empty = runQuillmere(bbs(), {}, kSampleDay);
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(fs::exists(bbs() / "NETLOG/NLYEAR.26"));
  EXPECT_TRUE(yearNodes().empty());
}

TEST_F(Wwiv5Run, AConfigurationThatCannotBeReadEndsTheRunNamingTheFile) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> remove;
    std::vector<std::string> env;
    std::string err;
  };
  const Case cases[] = {
      {"damaged config.json",
       {{"config.json", "{\"config\": {\"gfilesdir\": \"gfiles/\",}}"}},
       {},
       {},
       "quillmere: config.json: line 1, column 36: expected a member name in double quotes, found '}'\n"},
      {"config.json without datadir",
       {{"config.json", "{\"config\": {\"gfilesdir\": \"gfiles/\"}}"}},
       {},
       {},
       "quillmere: config.json: its \"config\" has no \"datadir\"\n"},
      {"no networks file",
       {},
       {"data/networks.json"},
       {},
       "quillmere: data/networks.json: cannot be found (nor networks.dat), named by config.json as the data "
       "directory\n"},
      {"a config.dat too short",
       {{"config.dat", std::string("WWIV\0\x01\x02", 7)}},
       {"config.json"},
       {},
       "quillmere: config.dat: is 7 bytes long, too short to name gfilesdir and datadir\n"},
      {"a gfiles directory that is not there",
       {{"config.json", "{\"config\": {\"gfilesdir\": \"gfilez/\", \"datadir\": \"data/\"}}"}},
       {},
       {},
       "quillmere: config.json: there is no directory gfilez/ (gfilesdir, where WWIV 5 writes net.log); nothing was "
       "counted or written\n"},
      {"a network that is not there",
       {},
       {},
       {"QUILLMERE_NETWORK=fidonet"},
       "quillmere: data/networks.json: no network named fidonet (QUILLMERE_NETWORK; there are WWIVnet (wwivnet), "
       "fsxnet (ftn))\n"},
  };
  for (const auto& c : cases) {
    TempDir scratch;
    fs::path here = scratch / "bbs";
    fs::copy(bbs(), here, fs::copy_options::recursive);
    for (const auto& [name, bytes] : c.files) writeFile(here / name, bytes);
    for (const auto& name : c.remove) fs::remove(here / name);
    auto before = snapshot(here);
    auto run = runQuillmere(here, {}, kSampleDay, c.env);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(snapshot(here), before) << c.name;
  }
}

TEST_F(Wwiv5Run, ADosSystemsOwnConfigDatIsNoWwiv5Configuration) {
  fs::remove(bbs() / "config.json");
  writeFile(bbs() / "CONFIG.DAT", std::string(5660, '\x01'));
  auto run = runQuillmere(bbs(), {}, kSampleDay);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "The CHAIN.TXT file cannot be located??\r\n\r\n");
}

}  // namespace
}  // namespace quillmere

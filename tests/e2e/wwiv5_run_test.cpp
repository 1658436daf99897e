// The program run on a WWIV 5 system, over a copy of the sample in examples/wwiv5-bbs: the
// directories from config.json, the sessions from gfiles/net.log, no CHAIN.TXT; and on a WWIV 5
// system that still runs the DOS network programs, whose NETDAT logs are in gfiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
using quillmere::testing::copySampleBbs;
using quillmere::testing::readFile;
using quillmere::testing::runQuillmere;
using quillmere::testing::runQuillmereWith;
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

TEST_F(Wwiv5Run, AYesterdayWithoutASessionIsNamedAsTheDayBeforeTheRun) {
  // The sample's net.log ends on the 22nd: on the 24th yesterday had no session.
  auto run = runQuillmere(bbs(), {}, "2026-12-24 06:00:00");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string bulletin = readFile(bbs() / "NETLOG/DAYSTAT.DOC");
  EXPECT_NE(bulletin.find("   \x03"
                          "7\xB3                   \x03"
                          "4 Daily Totals for Dec 23, 2026 \x03"
                          "0                 \x03"
                          "7\xB3\r\n"),
            std::string::npos)
      << bulletin;
  EXPECT_NE(bulletin.find("\x03"
                          "3Total Connects \x03"
                          "0: \x03"
                          "1    0                       \x03"
                          "7\xB3\r\n"),
            std::string::npos)
      << bulletin;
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
      {"a wwivnet network without a name",
       {{"data/networks.dat", std::string(100, '\0')}},
       {"data/networks.json"},
       {},
       "quillmere: data/networks.dat: network 1 (wwivnet) has no name, and net.log tells a network's sessions by "
       "its name\n"},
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

TEST_F(Wwiv5Run, AConfigurationFileFarTooLongIsRefusedUnreadAndMemoryThatRunsOutNamesTheFile) {
  // 16 MB and a byte: a hole after the text, taking no room on the disk.
  fs::resize_file(bbs() / "config.json", (uint64_t{16} << 20) + 1);
  auto before = snapshot(bbs());
  auto run = runQuillmere(bbs(), {}, kSampleDay);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "quillmere: config.json: is 16777217 bytes long, more than WWIV 5 writes in a configuration file (16 MB "
            "at most); it was not read\n");
  EXPECT_EQ(snapshot(bbs()), before);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, which cannot run in a small address space";
#endif
  // Under the limit, but millions of values: the file being read is named, not NETLOG.CFG.
  for (const char* name : {"config.json", "data/networks.json"}) {
    TempDir scratch;
    fs::path here = scratch / "bbs";
    fs::copy(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs", here, fs::copy_options::recursive);
    std::string text = readFile(here / name);
    std::string values = ", \"padding\": [0";
    while (values.size() < (size_t{15} << 20)) values += ",0,0,0,0,0,0,0,0";
    writeFile(here / name, text.substr(0, text.rfind('}')) + values + "]}\n");
    quillmere::testing::RunLimits small;
    small.addressSpaceBytes = size_t{160} << 20;
    auto starved = runQuillmereWith(here, {}, small, kSampleDay);
    EXPECT_EQ(starved.status, 2) << name;
    EXPECT_EQ(starved.err, std::string("quillmere: out of memory while reading ") + name + "\n") << name;
  }
}

// The figures a bulletin shows after each label of these words, as written, blanks left out.
std::vector<std::string> figuresAfter(const std::string& text, const std::string& words) {
  std::vector<std::string> figures;
  const std::string label = words +
                            " \x03"
                            "0: \x03"
                            "1";
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    size_t from = text.find_first_not_of(' ', at + label.size());
    figures.push_back(text.substr(from, text.find_first_of(" \x03", from) - from));
  }
  return figures;
}

// A record of a statistics file.
NodeStats recordAt(const std::string& bytes, size_t n) {
  if (bytes.size() < (n + 1) * kRecordSize) return NodeStats{};
  return decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data() + n * kRecordSize));
}

TEST_F(Wwiv5Run, EveryFormOfNetLogLineCountsWhatASysopCountsByHand) {
  // Each log holds sessions of yesterday, 12/21/26, in one of the forms real logs show; the
  // count is the sysop's: the wwivnet lines of a node from 1 to 32764 that moved kilobytes.
  const std::string plain = "12/21/26 10:00:00 To  3021, S:  12k, R:  19k            0.5 min  wwivnet";
  struct Case {
    std::string name;
    std::string log;
    int16_t connects;
    int32_t kbSent;
    int32_t kbRecd;
  };
  const Case cases[] = {
      {"as WWIV writes them",
       plain + "\n" + "12/21/26 11:00:00 Fr  3050, S:   2k, R:   7k            0.1 min  wwivnet\n", 2, 14, 26},
      {"a rate with a comma after it",
       "12/21/26 10:00:00 To  3021, S:  12k, R:  19k,     0 cps, 0.5 min  wwivnet\n"
       "12/21/26 11:00:00 Fr  3050,  2400 cps, 0.1 min  wwivnet\n"  // no kilobytes: nothing
       "12/21/26 12:00:00 Fr  3050, S:   2k, R:   7k,  2400 cps, 0.1 min  wwivnet\n",
       2, 14, 26},
      {"an empty field between commas",
       "12/21/26 10:00:00 To  3021, , R:  19k,     0 cps, 0.5 min  wwivnet\n"
       "12/21/26 11:00:00 Fr  3050, S:   2k, , 0.1 min  wwivnet\n",
       2, 2, 19},
      {"blanks and tabs after the name", plain + "   \n" + plain + "\t\n" + plain + " \t \r\n", 3, 36, 57},
      {"tabs between the fields", "12/21/26\t10:00:00\tTo\t3021,\tS:\t12k,\tR:\t19k\t0.5\tmin\twwivnet\n", 1, 12, 19},
      {"CR CR LF, a CR LF log copied in text mode", plain + "\r\r\n" + plain + "\r\r\n", 2, 24, 38},
      {"a ^Z after the last line", plain + "\r\n" + plain + "\r\n\x1a", 2, 24, 38},
      {"a ^Z in place of the last line end", plain + "\r\n" + plain + "\x1a", 2, 24, 38},
      {"a node never learnt, without the network's name",
       plain + "\n" + "12/21/26 10:30:00 To    -1, S:   0k, R:   0k            0.0 min\n" +
           "12/21/26 10:40:00 To    -1, S:   5k, R:   5k            0.2 min  wwivnet\n",
       1, 12, 19},
      {"a back-dated line at the end",
       plain + "\n" + "01/01/80 00:00:00 To  3021, S:   1k, R:   1k   0.1 min  wwivnet\n", 1, 12, 19},
      {"a back-dated line in the middle of the day",
       plain + "\n" + "01/01/80 00:00:00 To  3021, S:   1k, R:   1k   0.1 min  wwivnet\n" +
           "12/21/26 23:00:00 Fr  3050, S:   2k, R:   7k            0.1 min  wwivnet\n",
       2, 14, 26},
  };
  for (const auto& c : cases) {
    TempDir scratch;
    fs::path here = scratch / "bbs";
    fs::copy(bbs(), here, fs::copy_options::recursive);
    // The day before yesterday's sessions first, as the log has them.
    writeFile(here / "gfiles/net.log",
              "12/20/26 09:00:00 To     1, S:   2k, R:   2k            0.1 min  wwivnet\n" + c.log);
    auto run = runQuillmere(here, {}, kSampleDay);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    NodeStats december = recordAt(readFile(here / "NETLOG/NLMONTH.26"), 11);
    EXPECT_EQ(december.connects, c.connects + 1) << c.name;
    EXPECT_EQ(december.kbSent, c.kbSent + 2) << c.name;
    EXPECT_EQ(december.kbRecd, c.kbRecd + 2) << c.name;
    // yesterday's totals, first in the bulletin
    std::vector<std::string> connects = figuresAfter(readFile(here / "NETLOG/DAYSTAT.DOC"), "Total Connects");
    ASSERT_FALSE(connects.empty()) << c.name;
    EXPECT_EQ(connects[0], std::to_string(c.connects)) << c.name;
  }
}

TEST_F(Wwiv5Run, LinesAClockGoneWrongWroteHideNoSessionOfTheDays) {
  ASSERT_EQ(runQuillmere(bbs(), {"/L"}, kSampleDay).status, 0);
  const auto expected = snapshot(bbs() / "NETLOG");
  const std::string log = readFile(bbs() / "gfiles/net.log");
  const size_t yesterdaysFirst = log.find("12/21/26 00:01:10");
  ASSERT_NE(yesterdaysFirst, std::string::npos);
  // 900 sessions of the sample's nodes, more than the 64 KB of older lines that once ended the
  // reading: a week back, the date of a dead battery, and tomorrow's, a clock set forward.
  for (const char* date : {"12/15/26", "01/01/00", "12/23/26"}) {
    std::string stretch;
    const int nodes[] = {1, 3021, 3050, 3099, 4200};
    for (int k = 0; k < 900; ++k) {
      char line[100];
      std::snprintf(line, sizeof line, "%s %02d:%02d:%02d To %5d, S:  12k, R:  34k            0.5 min  wwivnet\n", date,
                    k / 60 % 24, k % 60, k * 7 % 60, nodes[k % 5]);
      stretch += line;
    }
    const std::pair<const char*, std::string> logs[] = {
        {"at the end", log + stretch},
        {"before yesterday's first line", log.substr(0, yesterdaysFirst) + stretch + log.substr(yesterdaysFirst)},
    };
    for (const auto& [where, text] : logs) {
      TempDir scratch;
      fs::path here = scratch / "bbs";
      fs::copy(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs", here, fs::copy_options::recursive);
      writeFile(here / "gfiles/net.log", text);
      auto run = runQuillmere(here, {"/L"}, kSampleDay);
      ASSERT_EQ(run.status, 0) << date << " " << where << ": " << run.err;
      EXPECT_EQ(run.out + run.err, "") << date << " " << where;
      EXPECT_EQ(snapshot(here / "NETLOG"), expected) << date << " " << where;
    }
  }
}

// config.dat of WWIV 5.2 to 5.5 and networks.dat with one wwivnet network: texts at their offsets.
std::string withTexts(size_t size, const std::vector<std::pair<size_t, std::string>>& texts) {
  std::string bytes(size, '\0');
  for (const auto& [at, text] : texts) bytes.replace(at, text.size(), text);
  return bytes;
}

// The sample 4.x BBS as a WWIV 5 system that still runs the DOS network programs: config.dat
// naming GFILES, with the NETDAT logs, and DATA, whose networks.dat names DATA for callout.net.
void makeConfigDatSystem(const fs::path& bbs) {
  copySampleBbs(bbs);
  fs::remove(bbs / "CHAIN.TXT");
  writeFile(bbs / "config.dat", withTexts(5660, {{0, std::string("WWIV\0", 5)}, {123, "GFILES\\"}, {204, "data\\"}}));
  writeFile(bbs / "DATA/networks.dat", withTexts(100, {{1, "wwivnet"}, {17, "DATA\\"}}));
}

// A netdat log of WWIV 5.6 and later, of what its network programs did: no 4.x connection line,
// but a line that a reader of 4.x logs would count, with digits where a connection line has its
// date, node and kilobytes.
std::string newerNetdatLog() {
  std::string counted(52, ' ');
  counted.replace(0, 9, "=03:30:02");  // columns 1 to 9
  counted.replace(10, 10, "[networkb]");
  counted.replace(22, 7, "   3021");  // columns 23 to 29
  counted.replace(36, 4, "  12");     // 37 to 40
  counted.replace(47, 5, "  340");    // 48 to 52
  return "= 12/21/26 wwivnet: the network programs' log\r\n"
         "+ 03:30:00 [networkb] Connecting to @3021\r\n" +
         counted + "\r\n" + " CPS :      2400\r\n" + "- 03:31:10 [network3] Processed 4 messages\r\n";
}

TEST(Wwiv5NetdatLogs, AConfigDatSystemWithTheDosProgramsLogsCountsAsA4xSystem) {
  TempDir dir;
  copySampleBbs(dir / "4x");
  makeConfigDatSystem(dir / "wwiv5");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/L", "/N3021"}, {"/Y"}}) {
    ASSERT_EQ(runQuillmere(dir / "4x", args).status, 0);
    auto run = runQuillmere(dir / "wwiv5", args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
  }
  // The same statistics files, bulletin and reports, message counts and all.
  auto expected = snapshot(dir / "4x/NETLOG");
  EXPECT_EQ(snapshot(dir / "wwiv5/NETLOG"), expected);
  EXPECT_GE(expected.size(), 6u);
  EXPECT_EQ(readFile(dir / "wwiv5/NETLOG/DAYSTAT.DOC").find("n/a"), std::string::npos);
}

TEST(Wwiv5NetdatLogs, TheNewerNetdatLogsAreNoConnectionLogs) {
  TempDir dir;
  // Read as a 4.x log, the newer layout would count a connection.
  copySampleBbs(dir / "4x");
  for (int n : {0, 2}) fs::remove(dir / "4x/GFILES" / ("NETDAT" + std::to_string(n) + ".LOG"));
  writeFile(dir / "4x/GFILES/NETDAT1.LOG", newerNetdatLog());
  ASSERT_EQ(runQuillmere(dir / "4x", {}).status, 0);
  ASSERT_TRUE(fs::exists(dir / "4x/NETLOG/NLYEAR.26"));
  // Beside net.log they change nothing.
  fs::path sample = fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs";
  fs::copy(sample, dir / "alone", fs::copy_options::recursive);
  fs::copy(sample, dir / "beside", fs::copy_options::recursive);
  for (int n : {0, 1, 2}) writeFile(dir / "beside/gfiles" / ("netdat" + std::to_string(n) + ".log"), newerNetdatLog());
  ASSERT_EQ(runQuillmere(dir / "alone", {"/N3021"}, kSampleDay).status, 0);
  ASSERT_EQ(runQuillmere(dir / "beside", {"/N3021"}, kSampleDay).status, 0);
  EXPECT_EQ(snapshot(dir / "beside/NETLOG"), snapshot(dir / "alone/NETLOG"));
  // Without net.log they count nothing; upper-case names and those of the DOS programs alike.
  for (const char* name : {"netdat1.log", "NETDAT1.LOG"}) {
    TempDir scratch;
    fs::copy(sample, scratch / "bbs", fs::copy_options::recursive);
    fs::remove(scratch / "bbs/gfiles/net.log");
    writeFile(scratch / "bbs/gfiles" / name, newerNetdatLog());
    auto run = runQuillmere(scratch / "bbs", {}, kSampleDay);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "bbs/NETLOG/NLYEAR.26")) << name;
    EXPECT_FALSE(fs::exists(scratch / "bbs/NETLOG/NLMONTH.26")) << name;
    EXPECT_TRUE(fs::exists(scratch / "bbs/NETLOG/DAYSTAT.DOC")) << name;
  }
}

TEST(Wwiv5NetdatLogs, MessageFiguresOfNetLogAreNaWhereTheyAre0AndKeptWhereTheyAreNot) {
  // A system of the DOS programs, which counted messages, moves to WWIV 5.6: net.log appears.
  TempDir dir;
  fs::path bbs = dir / "bbs";
  makeConfigDatSystem(bbs);
  ASSERT_EQ(runQuillmere(bbs, {"/N3021"}).status, 0);
  std::string before = readFile(bbs / "NETLOG/N3021.26");
  EXPECT_EQ(before.find("n/a"), std::string::npos);
  writeFile(bbs / "GFILES/net.log",
            "12/22/26 09:00:00 To  3021, S:  12k, R:  19k            0.5 min  wwivnet\n"
            "12/23/26 09:00:00 To  3021, S:  12k, R:  19k            0.5 min  wwivnet\n"
            "12/23/26 10:00:00 To  3050, S:   1k, R:   1k            0.1 min  wwivnet\n");
  auto run = runQuillmere(bbs, {"/N3021"}, "2026-12-24 06:00:00");
  ASSERT_EQ(run.status, 0) << run.err;
  // Yesterday's totals and node 3050, new this month, counted no messages: n/a. Node 3021's
  // December and the month keep the messages of the NETDAT logs.
  std::vector<std::string> daily = figuresAfter(readFile(bbs / "NETLOG/DAYSTAT.DOC"), "Total Net Msgs");
  ASSERT_GE(daily.size(), 2u);
  EXPECT_EQ(daily.front(), "n/a");
  EXPECT_NE(std::count(daily.begin(), daily.end(), "n/a"), static_cast<long>(daily.size()));
  std::vector<std::string> node = figuresAfter(readFile(bbs / "NETLOG/N3021.26"), "Net Msgs");
  ASSERT_FALSE(node.empty());
  EXPECT_EQ(node, figuresAfter(before, "Net Msgs"));
  for (const auto& figure : node) EXPECT_NE(figure, "0");
}

}  // namespace
}  // namespace quillmere

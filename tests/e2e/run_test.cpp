// The program run as a sysop runs it, over a copy of the sample BBS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "records/node_stats.h"
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::copySampleBbs;
using quillmere::testing::isLockFile;
using quillmere::testing::readFile;
using quillmere::testing::recordsOf;
using quillmere::testing::runQuillmere;
using quillmere::testing::snapshot;
using quillmere::testing::spawnQuillmere;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { copySampleBbs(bbs()); }
  std::filesystem::path bbs() const { return dir_ / "bbs"; }
  TempDir dir_;
};

TEST_F(RunTest, NormalRunPrintsNothingAndASecondRunAddsNothing) {
  auto first = runQuillmere(bbs(), {});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out + first.err, "");
  auto afterFirst = snapshot(bbs());
  auto second = runQuillmere(bbs(), {});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(snapshot(bbs()), afterFirst);
  // A log that grew since: its nodes past their marks are added whole, so the files change.
  std::string today = readFile(bbs() / "GFILES/NETDAT0.LOG");
  writeFile(bbs() / "GFILES/NETDAT0.LOG",
            today + "=12/21/26 23:59:00     3021          5          7\r\n CPS      2400\r\n\r\n");
  EXPECT_EQ(runQuillmere(bbs(), {}).status, 0);
  EXPECT_NE(snapshot(bbs()), afterFirst);
}

TEST_F(RunTest, QuestionMarkShowsTheUsageAndTouchesNothing) {
  auto before = snapshot(bbs());
  auto run = runQuillmere(bbs(), {"/?", "CONFIG"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: quillmere [CONFIG] [/Pdirectory] [/Y[year]] [/Nnode] [/L]\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("Exit status: 0 done, 1 ended with a console message, 2 a file or a number failed, or an\n"
                         "unknown --option was given (nothing is read or written then).\n"),
            std::string::npos);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(snapshot(bbs()), before);
}

// The usage text as --help prints it.
std::string usageText() {
  TempDir empty;
  return runQuillmere(empty.path(), {"--help"}).out;
}

TEST_F(RunTest, HelpAndVersionArgumentsAnswerAndTouchNothing) {
  // The argument alone, among switches, or before and after CONFIG, which would otherwise start the
  // dialogue; the first argument that asks decides. In the sample BBS, and in an empty directory,
  // where a run would stop at NETLOG.CFG.
  struct Case {
    std::vector<std::string> args;
    bool version;
  };
  const Case cases[] = {
      {{"--help"}, false},
      {{"-h"}, false},
      {{"-?"}, false},
      {{"/h"}, false},
      {{"/H"}, false},
      {{"/?"}, false},
      {{"/N3021", "/L", "--help"}, false},
      {{"CONFIG", "-h"}, false},
      {{"/H", "--version"}, false},
      {{"/h", "--no-such-option"}, false},
      {{"--version"}, true},
      {{"-V"}, true},
      {{"--version", "CONFIG"}, true},
      {{"/L", "-V", "--help"}, true},
  };
  std::string usage = usageText();
  EXPECT_EQ(usage.rfind("usage: quillmere [CONFIG] [/Pdirectory] [/Y[year]] [/Nnode] [/L]\n"
                        "       quillmere --help | --version\n",
                        0),
            0u)
      << usage;
  TempDir empty;
  for (const auto& c : cases) {
    for (const std::filesystem::path& dir : {bbs(), empty.path()}) {
      std::string label = ::testing::PrintToString(c.args) + " in " + dir.filename().string();
      auto before = snapshot(dir);
      auto run = runQuillmere(dir, c.args);
      EXPECT_EQ(run.status, 0) << label;
      EXPECT_EQ(run.out, c.version ? "quillmere " QUILLMERE_VERSION "\n" : usage) << label;
      EXPECT_EQ(run.err, "") << label;
      EXPECT_EQ(snapshot(dir), before) << label;
    }
  }
}

TEST_F(RunTest, AHelpWordInsideAnotherWordAsksForNothing) {
  // Read as any other word: its switches are found, the rest is ignored, and the run is made.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> reports;  // written beside DAYSTAT.DOC
  };
  const Case cases[] = {
      {{"x/?"}, {}},
      {{"/?x"}, {}},
      {{"/L/?"}, {"LOCALST.26"}},
      {{"a/h"}, {}},
      {{"/hx"}, {}},
      {{"-hx"}, {}},
      {{"x--help"}, {}},
      {{"/N3021", "x-?"}, {"N3021.26"}},
      {{"/H/L"}, {"LOCALST.26"}},
  };
  for (const auto& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    std::filesystem::remove_all(bbs());
    copySampleBbs(bbs());
    auto run = runQuillmere(bbs(), c.args);
    EXPECT_EQ(run.status, 0) << label << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "") << label;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(bbs() / "NETLOG")) {
      std::string name = entry.path().filename().string();
      if (name.rfind("LOCALST.", 0) == 0 || name.rfind("N3021.", 0) == 0 || name.rfind("YRSTAT.", 0) == 0)
        written.push_back(name);
    }
    EXPECT_TRUE(std::filesystem::exists(bbs() / "NETLOG/DAYSTAT.DOC")) << label;
    EXPECT_EQ(written, c.reports) << label;
  }
}

TEST_F(RunTest, TheManualPagesAreThoseOfTheVersionPrinted) {
  for (const char* page : {"docs/quillmere.1", "docs/qmview.1", "docs/qmstat.1"}) {
    std::string text = readFile(std::filesystem::path(QUILLMERE_SOURCE_DIR) / page);
    std::string heading = text.substr(0, text.find('\n'));
    EXPECT_NE(heading.find("\"Quillmere " QUILLMERE_VERSION "\""), std::string::npos) << page << ": " << heading;
  }
}

TEST_F(RunTest, AnUnknownDoubleDashOptionIsRefusedWithTheUsage) {
  // Upper case is no help: the options are taken as written.
  const std::vector<std::string> cases[] = {
      {"--hepl"}, {"--HELP"}, {"--"}, {"--config"}, {"/N3021", "--l"}, {"--no-such-option", "--help"},
  };
  std::string usage = usageText();
  TempDir empty;
  for (const auto& args : cases) {
    std::string option;
    for (const auto& arg : args) {
      if (option.empty() && arg.rfind("--", 0) == 0) option = arg;
    }
    for (const std::filesystem::path& dir : {bbs(), empty.path()}) {
      std::string label = ::testing::PrintToString(args) + " in " + dir.filename().string();
      auto before = snapshot(dir);
      auto run = runQuillmere(dir, args);
      EXPECT_EQ(run.status, 2) << label;
      EXPECT_EQ(run.out, "") << label;
      EXPECT_EQ(run.err, "quillmere: unknown option " + option + "; nothing was read or written\n" + usage) << label;
      EXPECT_EQ(snapshot(dir), before) << label;
    }
  }
}

// A run that ends with a console message: its arguments, the file taken from the sample BBS first
// (if any), and the message.
struct ConsoleMessageCase {
  std::string name;
  std::vector<std::string> args;
  std::string removeFile;
  std::string expected;
};

const ConsoleMessageCase kConsoleMessages[] = {
    {"MissingChainTxt", {}, "CHAIN.TXT", "The CHAIN.TXT file cannot be located??\r\n\r\n"},
    {"BadPDirectory",
     {"/pnowhere", "/N3021"},
     "",
     "The path you specified at the command line  NOWHERE\\\r\ncannot be located??\r\n\r\n"},
    {"PBeforeTheMissingChainTxt",
     {"/Pnowhere/"},
     "CHAIN.TXT",
     "The path you specified at the command line  NOWHERE/\r\ncannot be located??\r\n\r\n"},
    {"NodeBelow1000", {"/N0999"}, "", "The Node you specified at the command line  0999\r\nis not valid??\r\n\r\n"},
    {"NodeWithoutDigits", {"/N"}, "", "The Node you specified at the command line  \r\nis not valid??\r\n\r\n"},
    {"NoYearlyFileForY",
     {"/Y1994", "/N3021"},
     "",
     "There is no Yearly Statistics file for the Year that\r\nwas specified at the command line : 1994\r\n\r\n"},
    {"NoYearlyFileForL",
     {"/L", "/Y95"},
     "",
     "There is no Yearly Statistics file for the Year that\r\nwas specified at the command line : 95\r\n\r\n"},
    // Without a terminal the set-up cannot ask: the message says why the run would have asked.
    {"NoNetlogCfgWithoutATerminal",
     {"/L"},
     "NETLOG/NETLOG.CFG",
     "NETLOG\\NETLOG.CFG is missing or incomplete, and there is no terminal to ask at.\r\nRun quillmere CONFIG once "
     "at a terminal to set it up.\r\n\r\n"},
    {"ConfigWithoutATerminal",
     {"/L", "config"},
     "",
     "\"config\" in the command line asks for the set-up, and there is no terminal to ask at.\r\nRun quillmere CONFIG "
     "once at a terminal to set up NETLOG\\NETLOG.CFG.\r\n\r\n"},
    {"ConfigInAPathWithoutATerminal",
     {"/P/srv/config/", "/L"},
     "",
     "CONFIG in \"/P/srv/config/\" of the command line asks for the set-up,\r\nand there is no terminal to ask at. "
     "CONFIG anywhere asks for it, in a /P value too:\r\nleave it out of the command line (a drive letter may name "
     "such a directory).\r\n\r\n"},
    {"ConfigBeforeAHelpWordWithoutATerminal",
     {"Config/?"},
     "NETLOG/NETLOG.CFG",
     "CONFIG in \"Config/?\" of the command line asks for the set-up,\r\nand there is no terminal to ask at. CONFIG "
     "anywhere asks for it, in a /P value too:\r\nleave it out of the command line (a drive letter may name such a "
     "directory).\r\n\r\n"},
};

class ConsoleMessageTest : public RunTest, public ::testing::WithParamInterface<ConsoleMessageCase> {};

TEST_P(ConsoleMessageTest, EndsTheRunWithStatusOne) {
  const ConsoleMessageCase& c = GetParam();
  if (!c.removeFile.empty()) std::filesystem::remove(bbs() / c.removeFile);
  auto started = steady_clock::now();
  auto run = runQuillmere(bbs(), c.args);
  auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, c.expected);
  EXPECT_EQ(run.out, "");
  // Standard input is no terminal (it is /dev/null), as in cron: no one to wait for.
  EXPECT_LT(took, milliseconds(1000));
}

INSTANTIATE_TEST_SUITE_P(RunTest, ConsoleMessageTest, ::testing::ValuesIn(kConsoleMessages),
                         [](const auto& info) { return info.param.name; });

// A pseudo-terminal: the program reads its slave side as a terminal, and what is written to the
// master side arrives there as typed keys.
struct PseudoTerminal {
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) slave = ::ptsname(master);
  }
  ~PseudoTerminal() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string slave;
};

// Whether the process ended within the time, its exit status in *status.
bool endsWithin(pid_t pid, milliseconds limit, int* status) {
  for (auto until = steady_clock::now() + limit; steady_clock::now() < until;) {
    if (::waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

TEST_F(RunTest, AtATerminalAMessageWaitsForAKey) {
  std::filesystem::remove(bbs() / "CHAIN.TXT");
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.slave.empty()) << "no pseudo-terminal";
  struct termios before;
  ASSERT_EQ(::tcgetattr(terminal.master, &before), 0);
  TempDir outputs;
  std::string errPath = (outputs / "err").string();
  pid_t pid = spawnQuillmere(bbs(), {}, "2026-12-22 06:00:00", {}, (outputs / "out").string(), errPath, terminal.slave);
  ASSERT_GT(pid, 0);
  const std::string message = "The CHAIN.TXT file cannot be located??\r\n\r\n";
  for (auto until = steady_clock::now() + milliseconds(5000);
       readFile(errPath) != message && steady_clock::now() < until;) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(readFile(errPath), message);
  // The message stays on the screen: the run waits, and a key ends the wait at once.
  int status = 0;
  bool endedUnasked = endsWithin(pid, milliseconds(500), &status);
  EXPECT_FALSE(endedUnasked) << "the run did not wait at the terminal";
  ASSERT_EQ(::write(terminal.master, "x", 1), 1);
  ASSERT_TRUE(endedUnasked || endsWithin(pid, milliseconds(1000), &status)) << "a key did not end the wait";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // The terminal is handed back in its line mode, echoing.
  struct termios after;
  ASSERT_EQ(::tcgetattr(terminal.master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(RunTest, SwitchesChooseTheReports) {
  // Each line: the switches, then the files the run writes into NETLOG besides the statistics.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;
    int status = 0;
  };
  const Case cases[] = {
      {{}, {"DAYSTAT.DOC"}},
      {{"/Y"}, {"DAYSTAT.DOC", "YRSTAT.26"}},
      {{"/N3021"}, {"DAYSTAT.DOC", "N3021.26"}},
      {{"/L"}, {"DAYSTAT.DOC", "LOCALST.26"}},
      {{"/Y2026", "/N3021"}, {"DAYSTAT.DOC", "N3021.26"}},
      {{"/Y", "/L"}, {"DAYSTAT.DOC", "LOCALST.26", "YRSTAT.26"}},
      {{"/n3021/l"}, {"DAYSTAT.DOC", "LOCALST.26", "N3021.26"}},
      {{"/L", "/Y0", "/N3050"}, {"DAYSTAT.DOC", "LOCALST.26", "N3050.26"}},
      // words, a single dash among them, are no switches
      {{"-v", "help", "/L"}, {"DAYSTAT.DOC", "LOCALST.26"}},
      // run together, /Y collects the digits of what follows it up to the next blank: 3050
      {{"/L/Y0/N3050"}, {"DAYSTAT.DOC"}, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "bbs");
    auto run = runQuillmere(dir / "bbs", c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "bbs/NETLOG")) {
      std::string name = entry.path().filename().string();
      if (name != "NETLOG.CFG" && name.rfind("NLYEAR.", 0) != 0 && name.rfind("NLMONTH.", 0) != 0 &&
          !isLockFile(entry.path())) {
        written.push_back(name);
      }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written) << c.args.size();
  }
}

TEST_F(RunTest, OutputDirectoryTakesTheBulletins) {
  std::filesystem::create_directories(bbs() / "Out/Bulletins");
  auto run = runQuillmere(bbs(), {"/POUT\\BULLETINS", "/Y"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(bbs() / "Out/Bulletins/DAYSTAT.DOC"));
  EXPECT_TRUE(std::filesystem::exists(bbs() / "Out/Bulletins/YRSTAT.26"));
  EXPECT_FALSE(std::filesystem::exists(bbs() / "Out/Bulletins/TST.TST"));
  EXPECT_FALSE(std::filesystem::exists(bbs() / "NETLOG/DAYSTAT.DOC"));
}

TEST_F(RunTest, DriveLettersResolveThroughTheEnvironment) {
  std::string chain;
  for (int line = 1; line <= 16; ++line) chain += std::to_string(line) + "\r\n";
  writeFile(bbs() / "CHAIN.TXT", chain + "C:\\GFILES   \r\nC:\\DATA\\\r\n");
  auto unmapped = runQuillmere(bbs(), {});
  EXPECT_EQ(unmapped.status, 2);
  // The directories are looked for first, line 17's before line 18's.
  EXPECT_EQ(unmapped.err.rfind("quillmere: CHAIN.TXT line 17: C:\\GFILES: drive C: is not mapped", 0), 0u)
      << unmapped.err;
  EXPECT_NE(unmapped.err.find("QUILLMERE_DRIVE_C"), std::string::npos) << unmapped.err;
  auto mapped = runQuillmere(bbs(), {}, "2026-12-22 06:00:00", {"QUILLMERE_DRIVE_C=" + bbs().string()});
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_TRUE(std::filesystem::exists(bbs() / "NETLOG/NLYEAR.26"));
}

TEST_F(RunTest, FailuresNameTheFileAndEndWithStatusTwo) {
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {"short CHAIN.TXT", "CHAIN.TXT", "1\r\n2\r\n", {}, "CHAIN.TXT"},
      {"node beyond 16 bits", "", "", {"/N40000"}, "/N"},
      {"year beyond 16 bits", "", "", {"/Y99999"}, "/Y"},
      {"config number beyond 16 bits", "NETLOG/NETLOG.CFG", "303\r\n3000\r\n99999\r\n", {}, "NETLOG.CFG"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "bbs");
    if (!c.file.empty()) writeFile(dir / "bbs" / c.file, c.bytes);
    auto run = runQuillmere(dir / "bbs", c.args);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line";
  }
}

// A day's log: three connections of node 3021 in the small hours of mm/dd/yy.
std::string nightLog(const std::string& date) {
  std::string log = "WWIV network log for " + date + "\r\n\r\n";
  for (const char* time : {"01:00:00", "02:00:00", "03:00:00"}) {
    log += "=" + date + " " + time + " To  3021   Sent:   10k, Recd   20k\r\n CPS :      1200\r\n TIME online  :  " +
           "      2.0\r\n!  TOTAL        4\r\n!  LOCAL        1\r\n\r\n";
  }
  return log;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST_F(RunTest, LastDecemberStaysInLastYearAndTheNextDecemberStartsFromNothing) {
  // New Year's Day: yesterday's log holds last December's last connections, which go into last
  // year's files, not this year's.
  std::filesystem::remove(bbs() / "GFILES/NETDAT2.LOG");
  std::filesystem::remove(bbs() / "GFILES/NETDAT0.LOG");
  writeFile(bbs() / "GFILES/NETDAT1.LOG", nightLog("12/31/26"));
  ASSERT_EQ(runQuillmere(bbs(), {}, "2027-01-01 06:00:00").status, 0);
  auto december = [&](const char* file) {
    NodeStats found;
    if (!std::filesystem::exists(bbs() / "NETLOG" / file)) return found;
    for (const NodeStats& r : recordsOf(readFile(bbs() / "NETLOG" / file))) {
      if (r.node == 3021 && r.month == 12) found = r;
    }
    return found;
  };
  EXPECT_EQ(december("NLYEAR.26").connects, 3);
  EXPECT_EQ(std::string(text8View(december("NLYEAR.26").lastDate)), "12/31/26");
  EXPECT_EQ(december("NLYEAR.27").connects, 0);
  EXPECT_TRUE(std::filesystem::exists(bbs() / "NETLOG/NLYEAR.27"));  // there for the bulletin, empty
  // Every night of the next December, after the logs have rotated, three connections more.
  for (int day = 2; day <= 31; ++day) {
    std::string when = "2027-12-" + twoDigits(day) + " 06:00:00";
    for (int log = 0; log < 3; ++log) {
      auto path = bbs() / "GFILES" / ("NETDAT" + std::to_string(log) + ".LOG");
      if (day - log >= 1) {
        writeFile(path, nightLog("12/" + twoDigits(day - log) + "/27"));
      } else {
        std::filesystem::remove(path);
      }
    }
    auto run = runQuillmere(bbs(), {}, when);
    ASSERT_EQ(run.status, 0) << when << ": " << run.err;
    ASSERT_EQ(december("NLYEAR.27").connects, 3 * day) << when;
  }
  EXPECT_EQ(std::string(text8View(december("NLYEAR.27").lastDate)), "12/31/27");
  EXPECT_EQ(december("NLYEAR.26").connects, 3);
  std::string bulletin = readFile(bbs() / "NETLOG/DAYSTAT.DOC");
  EXPECT_NE(bulletin.find("3021                            \x03"
                          "3Connections \x03"
                          "0: \x03"
                          "1   93"),
            std::string::npos)
      << bulletin;
}

// The daily totals section of a bulletin, from its top rule to the rule below the day's figures,
// with the frame's bytes and colour codes shown as text.
std::string dailySection(const std::string& bulletin) {
  std::string text;
  size_t start = bulletin.find(
      "\r\n   \x03"
      "7\xD5");
  size_t end = bulletin.find(
      "\r\n   \x03"
      "7\xC6",
      start + 1);
  if (start == std::string::npos || end == std::string::npos) return "no daily section in: " + bulletin;
  for (char c : bulletin.substr(start + 2, end - start)) {
    if (c == '\x03') {
      text += '^';
    } else if (c == '\xB3') {
      text += '|';
    } else if (c == '\xCD') {
      text += '=';
    } else if (c == '\xD5' || c == '\xB8' || c == '\xC6' || c == '\xB5') {
      text += '+';
    } else if (c != '\r') {
      text += c;
    }
  }
  return text;
}

std::string quietDay(const std::string& heading) {
  const std::string rule = std::string(67, '=');
  const std::string blank = "   ^7|" + std::string(67, ' ') + "|\n";
  return "   ^7+" + rule + "+\n" + blank + heading + "\n" + blank +
         "   ^7|    ^5Total MB Sent ^0: ^1    0.0     ^5Total Net Time (hrs) ^0: ^1    0.0     ^7|\n"
         "   ^7|    ^5Total MB Recd ^0: ^1    0.0                 ^5Total MB ^0: ^1    0.0     ^7|\n"
         "   ^7|   ^5Total Net Msgs ^0: ^1      0              ^5Avg Net CPS ^0: ^1      0     ^7|\n" +
         blank + "   ^7|                      ^3Total Connects ^0: ^1    0                       ^7|\n" + blank;
}

TEST_F(RunTest, AQuietYesterdayIsNamedAsTheDayBeforeTheRun) {
  // A fresh install's first night (no logs at all), a quiet day (yesterday's log without a
  // counted connection), a missing NETDAT1.LOG: the day before the run's date, in the whole frame.
  struct Case {
    std::string name;
    std::string yesterdaysLog;  // "-" for none
    std::string date;
    std::string heading;
  };
  const Case cases[] = {
      {"a first night", "-", "2027-01-01 01:30:00",
       "   ^7|                   ^4 Daily Totals for Dec 31, 2026 ^0                 ^7|"},
      {"a quiet day", "WWIV network log\r\n\r\n=03/04/27 10:00:00 To  3021  Sent: 0k Recd: 0k\r\n",
       "2027-03-05 06:00:00", "   ^7|                   ^4 Daily Totals for Mar 4, 2027  ^0                 ^7|"},
      {"no NETDAT1.LOG", "-", "2028-03-01 06:00:00",
       "   ^7|                   ^4 Daily Totals for Feb 29, 2028 ^0                 ^7|"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(bbs() / "GFILES");
    std::filesystem::create_directory(bbs() / "GFILES");
    if (c.yesterdaysLog != "-") writeFile(bbs() / "GFILES/NETDAT1.LOG", c.yesterdaysLog);
    auto run = runQuillmere(bbs(), {}, c.date);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(dailySection(readFile(bbs() / "NETLOG/DAYSTAT.DOC")), quietDay(c.heading)) << c.name;
  }
}

}  // namespace
}  // namespace quillmere

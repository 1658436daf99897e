// Two runs in one BBS directory at once (a sysop's manual run during the nightly event): the
// second waits for the first, a few seconds at most, so their updates never interleave; and no
// run waits for the set-up dialogue, which holds no lock while it waits for keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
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
namespace fs = std::filesystem;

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
  HeldLock other(dir / "bbs/NETLOG");
  auto before = snapshot(dir / "bbs");  // with the other run's lock file in NETLOG
  // The nightly run waits for the run at work, then gives up. A set-up run without a terminal
  // has nothing to write, so it takes no lock and does not wait: it says so at once.
  auto start = Clock::now();
  BackgroundRun nightly = startQuillmere(dir / "bbs", {"/L"});
  BackgroundRun setup = startQuillmere(dir / "bbs", {"CONFIG"});
  finishRun(&setup);
  double setupTook = secondsSince(start);
  finishRun(&nightly);
  double waited = secondsSince(start);
  EXPECT_EQ(nightly.status, 2);
  EXPECT_EQ(nightly.err,
            "quillmere: NETLOG: another run is updating the statistics and did not finish within 5 seconds; this "
            "run changed nothing (run it again when the other has ended)\n");
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 15);
  EXPECT_EQ(setup.status, 1);
  EXPECT_EQ(setup.err,
            "\"CONFIG\" in the command line asks for the set-up, and there is no terminal to ask at.\r\nRun quillmere "
            "CONFIG once at a terminal to set up NETLOG\\NETLOG.CFG.\r\n\r\n");
  // The message stays two seconds on the screen; a wait for the lock would have taken five.
  EXPECT_LT(setupTook, 4.5);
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

// The program at a terminal of its own (a pseudo-terminal of 80 by 25), as a sysop at the keyboard
// runs it.
// A run that a failed check leaves at its questions is ended with the test.
struct TerminalRun {
  int master = -1;
  pid_t pid = -1;
  std::string screen;  // every byte the program wrote to the terminal
  int status = -1;

  TerminalRun() = default;
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  ~TerminalRun() {
    if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    if (master >= 0) ::close(master);
  }
};

void startAtTerminal(const std::filesystem::path& dir, const std::vector<std::string>& args, TerminalRun* started) {
  TerminalRun& run = *started;
  run.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (run.master < 0 || ::grantpt(run.master) != 0 || ::unlockpt(run.master) != 0) return;
  struct winsize size = {25, 80, 0, 0};
  ::ioctl(run.master, TIOCSWINSZ, &size);
  std::string slave = ::ptsname(run.master);
  // A terminal the dialogue knows, whatever the test's own is.
  std::vector<std::string> env = quillmereEnvironment("2026-12-22 06:00:00");
  std::erase_if(env, [](const std::string& entry) { return entry.rfind("TERM=", 0) == 0; });
  env.push_back("TERM=xterm");
  std::vector<std::string> argv = quillmereCommand(args);
  std::vector<char*> argvPtrs = execList(&argv);
  std::vector<char*> envPtrs = execList(&env);
  std::string where = dir.string();
  run.pid = ::fork();
  if (run.pid == 0) {
    // A session of its own, whose controlling terminal the pseudo-terminal becomes.
    ::setsid();
    int terminal = ::open(slave.c_str(), O_RDWR);
    if (terminal < 0 || ::dup2(terminal, 0) < 0 || ::dup2(terminal, 1) < 0 || ::dup2(terminal, 2) < 0) ::_exit(126);
    if (::chdir(where.c_str()) != 0) ::_exit(123);
    ::execve(argvPtrs[0], argvPtrs.data(), envPtrs.data());
    ::_exit(127);
  }
}

// Reads what the program writes until the text shows (true) or the seconds have passed.
bool waitForText(TerminalRun* run, const std::string& text, double seconds = 10) {
  auto start = Clock::now();
  while (run->screen.find(text) == std::string::npos) {
    if (secondsSince(start) > seconds) return false;
    struct pollfd ready = {run->master, POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(run->master, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program has ended and closed the terminal
    run->screen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void typeKeys(TerminalRun* run, const std::string& keys) {
  ASSERT_EQ(::write(run->master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// True while the program runs.
bool stillRunning(TerminalRun* run) {
  int status = 0;
  if (::waitpid(run->pid, &status, WNOHANG) == 0) return true;
  run->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run->pid = -1;
  return false;
}

void finishTerminalRun(TerminalRun* run) {
  for (auto start = Clock::now(); run->pid > 0 && stillRunning(run);) {
    waitForText(run, "\x01never shown", 0.1);
    if (secondsSince(start) > 30) ::kill(run->pid, SIGKILL);
  }
  if (run->master >= 0) ::close(run->master);
  run->master = -1;
}

TEST(ConcurrentRuns, NoRunHoldsTheLockWhileTheSetUpDialogueWaitsForKeys) {
  // CONFIG, and a run that finds no NETLOG.CFG, ask at the terminal; a person may leave the
  // questions open for hours. Meanwhile the lock is free: the nightly run goes through as ever.
  // When the answers are in, the lock is taken to write NETLOG.CFG, waiting for a run at work.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int nightlyStatus;  // without NETLOG.CFG the nightly run says so and ends at once
  };
  const Case cases[] = {{"quillmere CONFIG", {"CONFIG"}, 0}, {"a run without NETLOG.CFG", {}, 1}};
  const std::string answers = "303\r3000\r3001";
  const std::string config = "303\r\n3000\r\n3001\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "reference");
    writeFile(dir / "reference/NETLOG/NETLOG.CFG", config);
    ASSERT_EQ(runQuillmere(dir / "reference", {}).status, 0);
    copySampleBbs(dir / "bbs");
    if (c.args.empty()) std::filesystem::remove(dir / "bbs/NETLOG/NETLOG.CFG");
    TerminalRun sysop;
    startAtTerminal(dir / "bbs", c.args, &sysop);
    ASSERT_GT(sysop.pid, 0) << c.name;
    ASSERT_TRUE(waitForText(&sysop, "Please enter your local area code")) << c.name << ": " << sysop.screen;
    { HeldLock free(dir / "bbs/NETLOG"); }
    auto start = Clock::now();
    BackgroundRun nightly = startQuillmere(dir / "bbs", {});
    finishRun(&nightly);
    EXPECT_EQ(nightly.status, c.nightlyStatus) << c.name << ": " << nightly.err;
    EXPECT_LT(secondsSince(start), 4.5) << c.name;
    typeKeys(&sysop, answers);
    {
      // The last Enter comes while another run is at work: the answers wait for it.
      HeldLock other(dir / "bbs/NETLOG");
      typeKeys(&sysop, "\r");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_TRUE(stillRunning(&sysop)) << c.name;
      EXPECT_NE(readFile(dir / "bbs/NETLOG/NETLOG.CFG"), config) << c.name;
    }
    finishTerminalRun(&sysop);
    EXPECT_EQ(sysop.status, 0) << c.name << ": " << sysop.screen;
    EXPECT_EQ(readFile(dir / "bbs/NETLOG/NETLOG.CFG"), config) << c.name;
    // The run at the terminal went on with the answers as typed, to the same files as a run with
    // them in NETLOG.CFG; the nightly run of CONFIG's case had already done the same.
    if (c.args.empty()) {
      EXPECT_EQ(snapshot(dir / "bbs"), snapshot(dir / "reference")) << c.name;
    }
  }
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

TEST(ConcurrentRuns, ALinkPlantedAtALockFileEndsTheRunChangingNothing) {
  // A caller who may write in NETLOG or the /P directory plants a link where a root run makes its
  // lock file: the run neither locks, empties nor deletes what it leads to, nor makes a file there.
  struct Case {
    const char* at;
    const char* message;
  };
  const Case cases[] = {
      {"NETLOG/.quillmere-lock", "quillmere: NETLOG\\.quillmere-lock: is a symbolic link; "},
      {"OUT/.quillmere-lock", "quillmere: OUT\\.quillmere-lock: is a symbolic link; "},
  };
  for (const Case& c : cases) {
    for (bool dangling : {false, true}) {
      TempDir dir;
      copySampleBbs(dir / "bbs");
      fs::create_directories(dir / "bbs/OUT");
      fs::create_directories(dir / "private");
      writeFile(dir / "secret", "root's own");
      fs::create_symlink(dangling ? dir / "private/made" : dir / "secret", dir / "bbs" / c.at);
      auto before = snapshot(dir / "bbs");
      ProgramRun run = runQuillmere(dir / "bbs", {"/POUT\\", "/L"});
      EXPECT_EQ(run.status, 2) << c.at;
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
      EXPECT_EQ(snapshot(dir / "bbs"), before) << c.at;
      EXPECT_TRUE(fs::is_symlink(dir / "bbs" / c.at)) << c.at;
      EXPECT_EQ(readFile(dir / "secret"), "root's own") << c.at;
      EXPECT_TRUE(fs::is_empty(dir / "private")) << c.at;
    }
  }
}

TEST(ConcurrentRuns, TwoBbsDirectoriesWithOneOutputDirectoryTakeTurnsOverIt) {
  // Two networks' statistics, each in a BBS directory of its own, with their bulletins in one /P
  // directory. Their NETLOG locks are two, so only the /P directory's own lock keeps each from
  // finding the other's TST.TST gone, or its bulletin's temporary file, from under it.
  TempDir dir;
  HubScenario first = hubScenario(7, 1, 300, 6000, 1000);
  HubScenario second = hubScenario(8, 1, 300, 6000, 2000);
  const std::string& when = first.days[0].dateTime;
  std::map<std::string, std::string> alone;  // the bulletin each BBS writes
  for (const auto& [name, scenario] : {std::pair{"a", &first}, std::pair{"b", &second}}) {
    fs::path bbs = dir / "reference" / name;
    writeHubBbs(bbs, *scenario);
    writeHubLogs(bbs, scenario->days[0]);
    fs::create_directories(dir / "reference/OUT");
    ASSERT_EQ(runQuillmere(bbs, {"/P..\\OUT\\", "/L"}, when).status, 0);
    alone[name] = readFile(dir / "reference/OUT/DAYSTAT.DOC");
  }
  ASSERT_NE(alone["a"], alone["b"]);
  for (int round = 0; round < 3; ++round) {
    fs::path pair = dir / ("round" + std::to_string(round));
    writeHubBbs(pair / "a", first);
    writeHubLogs(pair / "a", first.days[0]);
    writeHubBbs(pair / "b", second);
    writeHubLogs(pair / "b", second.days[0]);
    fs::create_directories(pair / "OUT");
    // Ten runs at once, five in each BBS directory, alternating.
    std::vector<BackgroundRun> runs;
    for (int k = 0; k < 10; ++k)
      runs.push_back(startQuillmere(pair / (k % 2 == 0 ? "a" : "b"), {"/P..\\OUT\\", "/L"}, when));
    for (BackgroundRun& run : runs) {
      finishRun(&run);
      EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.err;
    }
    std::string bulletin = readFile(pair / "OUT/DAYSTAT.DOC");
    EXPECT_TRUE(bulletin == alone["a"] || bulletin == alone["b"]) << "round " << round;
    // The bulletins and reports of the two, and nothing else: no test file, no temporary file, no lock.
    EXPECT_EQ(namesIn(pair / "OUT"), namesIn(dir / "reference/OUT")) << "round " << round;
    // The same logs again add nothing: each NETLOG holds what one run leaves.
    for (const char* name : {"a", "b"}) {
      EXPECT_EQ(namesIn(pair / name), namesIn(dir / "reference" / name)) << "round " << round;
      EXPECT_EQ(statisticsOf(pair / name), statisticsOf(dir / "reference" / name)) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace quillmere

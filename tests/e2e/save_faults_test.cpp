// The save of the statistics files under faults, made by strace in the system calls of a real run:
// an error injected at every write, flush, rename and the other calls of the save, and a SIGKILL at
// each of them. A run that fails leaves every file of NETLOG as it was; a run that gets through
// leaves the new statistics files, and once the save's commit record is on the disk one fault does
// not stop it; a killed run leaves the old pair, the new pair, or its commit record for the next
// run; and whatever happened, a run after it leaves NETLOG byte for byte as an undisturbed twin's.
// Skipped where strace is missing or may not trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/netlog_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;

// The statistics pair of a NETLOG directory, missing files as "<none>".
std::pair<std::string, std::string> pairOf(const Netlog& files) {
  auto find = [&files](const std::string& name) { return files.count(name) ? files.at(name) : "<none>"; };
  return {find("NLMONTH.26"), find("NLYEAR.26")};
}

// NETLOG as given, with the lock file that every run before has left there, so that each run
// makes the same calls as the one it is compared with.
void restoreNetlog(const fs::path& bbs, const Netlog& files) {
  fs::remove_all(bbs / "NETLOG");
  fs::create_directory(bbs / "NETLOG");
  for (const auto& [name, bytes] : files) writeFile(bbs / "NETLOG" / name, bytes);
  writeFile(bbs / "NETLOG/.quillmere-lock", "");
}

// The system calls that the save is made of, and that strace counts.
constexpr char kTraced[] = "trace=openat,read,write,fchmod,fchown,fsync,close,rename,link,linkat,unlink";

// strace where it is installed and may trace a program here; empty otherwise.
std::string straceProgram() {
  for (const char* candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
    if (::access(candidate, X_OK) != 0) continue;
    std::string probe = std::string(candidate) + " -qq -o /dev/null true >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0 ? candidate : "";
  }
  return "";
}

// Runs the program in dir under strace at the date, with strace's options (an injection) before
// it; the trace goes to tracePath (or nowhere).
ProgramRun runTraced(const std::string& strace, const fs::path& dir, const std::vector<std::string>& options,
                     const std::string& tracePath = "/dev/null", const std::string& dateTime = "2026-12-22 06:00:00") {
  std::vector<std::string> argv = {strace, "-qq", "-y", "-o", tracePath, "-e", kTraced};
  argv.insert(argv.end(), options.begin(), options.end());
  for (const std::string& variable : clockAt(dateTime)) argv.insert(argv.end(), {"-E", variable});
  // In a sanitizer build: LeakSanitizer cannot run under a tracer.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  argv.insert(argv.end(), {"-E", "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"});
  argv.push_back(QUILLMERE_BINARY);
  return runIn(dir, argv, environmentWithoutClock());
}

// One system call of a traced run: its name, which call of that name it is (from 1, as strace's
// when= counts them), and the trace's line.
struct TracedCall {
  std::string name;
  int index = 0;
  std::string line;
};

std::vector<TracedCall> tracedCalls(const std::string& trace) {
  std::vector<TracedCall> calls;
  std::map<std::string, int> counts;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    size_t paren = line.find('(');
    if (paren == std::string::npos || line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0) continue;
    std::string name = line.substr(0, paren);
    calls.push_back({name, ++counts[name], line});
  }
  return calls;
}

// The calls of the save: those on NETLOG's files and the directory itself, from the making of the
// first statistics temporary to the bulletin.
std::vector<TracedCall> saveCalls(const std::vector<TracedCall>& calls) {
  std::vector<TracedCall> save;
  bool begun = false;
  for (const TracedCall& call : calls) {
    if (call.line.find("DAYSTAT.DOC") != std::string::npos) break;
    begun = begun || (call.name == "openat" && call.line.find("/.NL") != std::string::npos &&
                      call.line.find("O_CREAT") != std::string::npos);
    if (begun && call.line.find("NETLOG") != std::string::npos) save.push_back(call);
  }
  return save;
}

// Calls of that name before the program's first own call, the open of NETLOG for its lock. Before
// it, libfaketime sets itself up, in more calls or fewer as the leftovers of killed runs find it.
int callsBeforeTheLock(const std::vector<TracedCall>& calls, const std::string& name) {
  int count = 0;
  for (const TracedCall& call : calls) {
    if (call.name == "openat" && call.line.find("\"NETLOG\", O_RDONLY|O_CLOEXEC|O_DIRECTORY") != std::string::npos) {
      return count;
    }
    if (call.name == name) ++count;
  }
  return count;
}

// A call's line without what differs from run to run: descriptors, addresses, temporary names,
// the result.
std::string withoutRunDetails(const std::string& line) {
  std::string text = std::regex_replace(line, std::regex("\\) +=.*$"), ")");
  // What a read brought, or where it was to go.
  if (text.rfind("read(", 0) == 0) text = text.substr(0, text.find(", "));
  text = std::regex_replace(text, std::regex("[0-9]+</"), "N</");
  text = std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0xN");
  return std::regex_replace(text, std::regex("\\.([A-Za-z0-9]{6})([\">])"), ".XXXXXX$2");
}

// A killed run leaves libfaketime's shared memory and semaphore, named by its process number.
void removeClockLeftoversOf(const std::vector<TracedCall>& calls) {
  std::smatch found;
  for (const TracedCall& call : calls) {
    static const std::regex made("\"/dev/shm/faketime_shm_([0-9]+)\", O_RDWR\\|O_CREAT\\|O_EXCL");
    if (std::regex_search(call.line, found, made)) removeClockLeftovers(static_cast<pid_t>(std::stol(found[1])));
  }
}

// Runs the program in bbs, its NETLOG as given, with the fault ("error=EIO", "signal=KILL") injected
// at the target call of the reference run; made again, NETLOG restored, with the call's number
// moved until the run's own trace shows that the fault struck that call.
ProgramRun injectedRun(const std::string& strace, const fs::path& bbs, const Netlog& netlog,
                       const std::vector<TracedCall>& reference, const TracedCall& target, const std::string& fault,
                       const std::string& what, const std::string& dateTime = "2026-12-22 06:00:00") {
  int index = target.index;
  TempDir traces;
  std::string trace = (traces / "trace").string();
  for (int attempt = 0; attempt < 40; ++attempt) {
    restoreNetlog(bbs, netlog);
    std::string inject = "inject=" + target.name + ":" + fault + ":when=" + std::to_string(index);
    ProgramRun run = runTraced(strace, bbs, {"-e", inject}, trace, dateTime);
    std::vector<TracedCall> calls = tracedCalls(readFile(trace));
    removeClockLeftoversOf(calls);
    int wanted = target.index - callsBeforeTheLock(reference, target.name) + callsBeforeTheLock(calls, target.name);
    if (wanted != index) {
      index = wanted;
      continue;
    }
    auto struck = std::find_if(calls.begin(), calls.end(),
                               [&](const TracedCall& call) { return call.name == target.name && call.index == index; });
    EXPECT_TRUE(struck != calls.end() && withoutRunDetails(struck->line) == withoutRunDetails(target.line))
        << what << ": the fault struck " << (struck == calls.end() ? "nothing" : struck->line);
    return run;
  }
  ADD_FAILURE() << what << ": the fault found no steady place";
  return ProgramRun{};
}

// A BBS directory whose next run changes both statistics files: either makes them (the sample
// BBS's first run) or replaces them (a run after it, with one more connection in today's log; on
// WWIV 5, the next day's run, which finds yesterday's sessions in net.log).
struct Scenario {
  const char* name;
  bool filesExist;
  bool wwiv5;
};

class SaveFaults : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    strace_ = straceProgram();
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed or may not trace here";
    if (GetParam().wwiv5) {
      fs::copy(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs", bbs(), fs::copy_options::recursive);
      ASSERT_EQ(runQuillmere(bbs(), {}, dateTime_).status, 0);
      dateTime_ = "2026-12-23 06:00:00";
    } else {
      copySampleBbs(bbs());
    }
    if (GetParam().filesExist && !GetParam().wwiv5) {
      ASSERT_EQ(runQuillmere(bbs(), {}).status, 0);
      writeFile(bbs() / "GFILES/NETDAT0.LOG", readFile(bbs() / "GFILES/NETDAT0.LOG") +
                                                  "=12/22/26 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
    }
    before_ = netlogOf(bbs());
    restoreNetlog(bbs(), before_);
    fs::copy(bbs(), dir_ / "twin", fs::copy_options::recursive);
    ASSERT_EQ(runQuillmere(dir_ / "twin", {}, dateTime_).status, 0);
    twin_ = netlogOf(dir_ / "twin");
    ASSERT_NE(pairOf(twin_).first, pairOf(before_).first);
    ASSERT_NE(pairOf(twin_).second, pairOf(before_).second);
    std::string trace = (dir_ / "trace").string();
    ASSERT_EQ(runTraced(strace_, bbs(), {}, trace, dateTime_).status, 0);
    ASSERT_EQ(netlogOf(bbs()), twin_);
    reference_ = tracedCalls(readFile(trace));
    save_ = saveCalls(reference_);
    ASSERT_FALSE(save_.empty());
    // The old files keep no second name while the new ones take their places.
    for (const TracedCall& call : save_) EXPECT_NE(call.name.rfind("link", 0), 0u) << call.line;
    restoreNetlog(bbs(), before_);
  }
  fs::path bbs() const { return dir_ / "bbs"; }

  ProgramRun injectAt(const TracedCall& target, const std::string& fault, const std::string& what) {
    return injectedRun(strace_, bbs(), before_, reference_, target, fault, what, dateTime_);
  }

  // A run after the disturbed one leaves what the twin's run left.
  void expectRerunGivesTwin(const std::string& what) {
    ProgramRun rerun = runQuillmere(bbs(), {}, dateTime_);
    EXPECT_EQ(rerun.status, 0) << what << ": " << rerun.err;
    EXPECT_EQ(netlogOf(bbs()), twin_) << what << ": the run after it";
  }

  TempDir dir_;
  std::string dateTime_ = "2026-12-22 06:00:00";
  std::string strace_;
  Netlog before_;
  Netlog twin_;
  std::vector<TracedCall> reference_;  // every traced call of an undisturbed run
  std::vector<TracedCall> save_;
};

TEST_P(SaveFaults, AFaultAtAnyCallOfTheSaveLeavesTheOldFilesOrCompletesTheNew) {
  int faults = 0;
  int failedRuns = 0;
  int forward = 0;
  // The save's record is on the disk once the directory is flushed after its rename: before, a
  // fault leaves the old files; from there on the save goes forward only.
  bool recordRenamed = false;
  bool committed = false;
  for (const TracedCall& call : save_) {
    bool afterTheRecord = committed;
    committed = committed || (recordRenamed && call.name == "fsync");
    recordRenamed = recordRenamed ||
                    (call.name == "rename" && call.line.find("\"NETLOG/.quillmere-commit\")") != std::string::npos);
    std::vector<std::string> errors = {"EIO"};
    if (call.name == "write" || call.name == "fsync" || call.name == "rename" || call.name == "openat") {
      errors.insert(errors.end(), {"ENOSPC", "EDQUOT"});
    }
    for (const std::string& error : errors) {
      std::string what = GetParam().name + std::string(": ") + error + " at " + call.name + " #" +
                         std::to_string(call.index) + ", " + call.line.substr(0, 120);
      ProgramRun run = injectAt(call, "error=" + error, what);
      ++faults;
      Netlog after = netlogOf(bbs());
      if (run.status == 2) {
        ++failedRuns;
        // Nothing of the run is left: no file changed, no temporary, no record.
        EXPECT_EQ(after, before_) << what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": one line: " << run.err;
      } else {
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
        EXPECT_EQ(pairOf(after), pairOf(twin_)) << what;
      }
      if (afterTheRecord) {
        // One fault is met by trying again: the run goes through with the new files.
        ++forward;
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
      } else if (call.name == "write" || call.name == "rename" || call.name == "fsync") {
        // The writes, renames and flushes that the new files and their record need all fail the run.
        EXPECT_EQ(run.status, 2) << what;
      }
      expectRerunGivesTwin(what);
    }
  }
  std::printf(
      "%s: %zu calls of the save, %d faults injected, %d runs failed and changed nothing, %d faults after the record "
      "was on the disk met by trying again\n",
      GetParam().name, save_.size(), faults, failedRuns, forward);
  EXPECT_GT(forward, 0);
}

TEST_P(SaveFaults, AKillAtAnyCallOfTheSaveIsCompletedByTheNextRun) {
  int betweenRenames = 0;
  for (const TracedCall& call : save_) {
    std::string what = GetParam().name + std::string(": SIGKILL at ") + call.name + " #" + std::to_string(call.index) +
                       ", " + call.line.substr(0, 120);
    ProgramRun run = injectAt(call, "signal=KILL", what);
    EXPECT_EQ(run.status, 128 + SIGKILL) << what;
    Netlog after = netlogOf(bbs());
    auto pair = pairOf(after);
    bool old = pair == pairOf(before_);
    bool complete = pair == pairOf(twin_);
    // A pair that is neither is a kill between the renames, which the commit record covers.
    if (!old && !complete) {
      ++betweenRenames;
      EXPECT_EQ(after.count(".quillmere-commit"), 1u) << what << ": a mixed pair without a commit record";
    }
    expectRerunGivesTwin(what);
  }
  std::printf("%s: %zu kills, %d of them between the renames\n", GetParam().name, save_.size(), betweenRenames);
  EXPECT_GE(betweenRenames, 1);
}

INSTANTIATE_TEST_SUITE_P(ThreeSaves, SaveFaults,
                         ::testing::Values(Scenario{"new files", false, false}, Scenario{"replaced files", true, false},
                                           Scenario{"WWIV 5", true, true}),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.wwiv5 ? "Wwiv5" : info.param.filesExist ? "Replaced" : "New");
                         });

TEST(FailedRuns, ARunThatFailsAfterSomeLogsWereFoldedSavesNothing) {
  // Yesterday's and the day before yesterday's logs are folded, then today's fails: before, the run
  // saved what the first two logs changed.
  struct Case {
    std::string name;
    std::string message;  // how the run's one line begins
  };
  const Case cases[] = {
      {"today's log names a year whose monthly file is a directory", "quillmere: NETLOG\\NLMONTH.24: is a directory"},
      {"today's log cannot be read", "quillmere: GFILES\\NETDAT0.LOG: cannot read: Input/output error"},
  };
  std::string strace = straceProgram();
  for (const Case& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "bbs");
    ASSERT_EQ(runQuillmere(dir / "bbs", {}).status, 0);
    bool readFails = c.message.find("NETDAT0.LOG") != std::string::npos;
    if (readFails && strace.empty()) continue;
    if (!readFails) {
      writeFile(dir / "bbs/GFILES/NETDAT0.LOG", readFile(dir / "bbs/GFILES/NETDAT0.LOG") +
                                                    "=12/22/24 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
      fs::create_directory(dir / "bbs/NETLOG/NLMONTH.24");
    }
    // Yesterday's log has a connection that the statistics do not hold yet.
    writeFile(dir / "bbs/GFILES/NETDAT1.LOG", readFile(dir / "bbs/GFILES/NETDAT1.LOG") +
                                                  "=12/21/26 23:50:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
    auto before = snapshot(dir / "bbs");
    ProgramRun run;
    if (readFails) {
      // The first read of today's log fails.
      Netlog netlog = netlogOf(dir / "bbs");
      std::string trace = (dir / "trace").string();
      ASSERT_EQ(runTraced(strace, dir / "bbs", {}, trace).status, 0);
      std::vector<TracedCall> reference = tracedCalls(readFile(trace));
      auto first = std::find_if(reference.begin(), reference.end(), [](const TracedCall& call) {
        return call.name == "read" && call.line.find("NETDAT0.LOG>") != std::string::npos;
      });
      ASSERT_TRUE(first != reference.end());
      run = injectedRun(strace, dir / "bbs", netlog, reference, *first, "error=EIO", c.name);
    } else {
      run = runQuillmere(dir / "bbs", {});
    }
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
    EXPECT_EQ(snapshot(dir / "bbs"), before) << c.name;
  }
}

}  // namespace
}  // namespace quillmere

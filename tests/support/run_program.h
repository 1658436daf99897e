// Test support: runs the quillmere executable in a directory at a given local date and time,
// through libfaketime, and collects its exit status and output.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace quillmere::testing {

// libfaketime as the build found it.
inline constexpr char kFakeTimeLibrary[] = QUILLMERE_FAKETIME_LIBRARY;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The test's environment without libfaketime's variables, for a run that sets its own date.
inline std::vector<std::string> environmentWithoutClock() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("FAKETIME=", 0) != 0) env.push_back(entry);
  }
  return env;
}

// libfaketime's variables for a run at dateTime ("2026-12-22 06:00:00").
inline std::vector<std::string> clockAt(const std::string& dateTime) {
  return {std::string("LD_PRELOAD=") + kFakeTimeLibrary, "FAKETIME=@" + dateTime, "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}

// The texts as exec takes them: pointers into them, ended by a null pointer.
inline std::vector<char*> execList(std::vector<std::string>* texts) {
  std::vector<char*> pointers;
  for (auto& text : *texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv[0] in dir with that environment, reading inPath and writing its output to the two
// files. The process number, or -1 when it cannot be started.
inline pid_t spawnIn(const std::filesystem::path& dir, std::vector<std::string> argv, std::vector<std::string> env,
                     const std::string& outPath, const std::string& errPath, const std::string& inPath = "/dev/null") {
  std::vector<char*> argvPtrs = execList(&argv);
  std::vector<char*> envPtrs = execList(&env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The program's command line and environment for a run at dateTime ("2026-12-22 06:00:00", empty
// for the real clock), with extraEnv as NAME=value entries.
inline std::vector<std::string> quillmereCommand(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {QUILLMERE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}
inline std::vector<std::string> quillmereEnvironment(const std::string& dateTime,
                                                     const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env = environmentWithoutClock();
  if (!dateTime.empty()) {
    for (std::string& variable : clockAt(dateTime)) env.push_back(variable);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  return env;
}

// Starts the program in dir with its output going to the two files and its input read from inPath;
// the date and extraEnv as for quillmereEnvironment. The process number, or -1 when it cannot be
// started.
inline pid_t spawnQuillmere(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::string& dateTime, const std::vector<std::string>& extraEnv,
                            const std::string& outPath, const std::string& errPath,
                            const std::string& inPath = "/dev/null") {
  return spawnIn(dir, quillmereCommand(args), quillmereEnvironment(dateTime, extraEnv), outPath, errPath, inPath);
}

// The program's standard error. libfaketime complains on its own when it finds a shared-memory
// segment that a killed run of an earlier process of the same number left; that line is not the
// program's.
inline std::string programErrors(const std::string& err) {
  std::string kept;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(start, 12, "libfaketime:") != 0) kept += err.substr(start, end - start);
    start = end;
  }
  return kept;
}

// A run killed by a signal leaves libfaketime's shared memory and semaphore, named by its process
// number, behind; once the numbers come round again, a new run of that number would fail on them.
inline void removeClockLeftovers(pid_t pid) {
  std::error_code ignored;
  std::filesystem::remove("/dev/shm/faketime_shm_" + std::to_string(pid), ignored);
  std::filesystem::remove("/dev/shm/sem.faketime_sem_" + std::to_string(pid), ignored);
}

// Runs argv[0] in dir with that environment to its end, and collects its status and output.
inline ProgramRun runIn(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env) {
  TempDir outputs;
  std::string outPath = (outputs / "out").string();
  std::string errPath = (outputs / "err").string();
  ProgramRun run;
  pid_t pid = spawnIn(dir, argv, env, outPath, errPath);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = readFile(outPath);
  run.err = programErrors(readFile(errPath));
  return run;
}

// Runs the program to its end; arguments as for spawnQuillmere.
inline ProgramRun runQuillmere(const std::filesystem::path& dir, const std::vector<std::string>& args,
                               const std::string& dateTime = "2026-12-22 06:00:00",
                               const std::vector<std::string>& extraEnv = {}) {
  return runIn(dir, quillmereCommand(args), quillmereEnvironment(dateTime, extraEnv));
}

// What a run started by runQuillmereWith differs in: the user it runs as (root only), the address
// space it may take, and how long it may take before it is killed.
struct RunLimits {
  bool asUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;     // the supplementary groups of that user
  size_t addressSpaceBytes = 0;  // 0: no limit
  int timeoutSeconds = 60;       // then SIGKILL: status 128 + 9
};

// runQuillmere with limits, through fork and exec: the child takes them on before it becomes the
// program.
inline ProgramRun runQuillmereWith(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                   const RunLimits& limits, const std::string& dateTime = "2026-12-22 06:00:00") {
  TempDir outputs;
  std::string outPath = (outputs / "out").string();
  std::string errPath = (outputs / "err").string();
  if (limits.asUser) {
    // The user must be able to write its output and reach the program.
    ::chmod(outputs.path().c_str(), 0777);
  }
  std::vector<std::string> env = quillmereEnvironment(dateTime);
  std::vector<std::string> argv = quillmereCommand(args);
  std::vector<char*> argvPtrs = execList(&argv);
  std::vector<char*> envPtrs = execList(&env);
  std::string where = dir.string();
  ProgramRun run;
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    if (limits.asUser && (::setgroups(limits.groups.size(), limits.groups.data()) != 0 || ::setgid(limits.gid) != 0 ||
                          ::setuid(limits.uid) != 0)) {
      ::_exit(125);
    }
    if (limits.addressSpaceBytes > 0) {
      struct rlimit limit = {limits.addressSpaceBytes, limits.addressSpaceBytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(124);
    }
    if (::chdir(where.c_str()) != 0) ::_exit(123);
    ::execve(argvPtrs[0], argvPtrs.data(), envPtrs.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int status = 0;
    for (int waited = 0;; waited += 10) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (waited >= limits.timeoutSeconds * 1000) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      ::usleep(10000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (WIFSIGNALED(status)) removeClockLeftovers(pid);
  }
  run.out = readFile(outPath);
  run.err = programErrors(readFile(errPath));
  return run;
}

// A copy of the bundled sample BBS.
inline void copySampleBbs(const std::filesystem::path& to) {
  std::filesystem::copy(std::filesystem::path(QUILLMERE_SOURCE_DIR) / "examples/sample-bbs", to,
                        std::filesystem::copy_options::recursive);
}

// Every file under dir with its bytes, for before/after comparisons; the lock files left out.
inline std::vector<std::pair<std::string, std::string>> snapshot(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && !isLockFile(entry.path()))
      files.emplace_back(entry.path().lexically_relative(dir).string(), readFile(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quillmere::testing

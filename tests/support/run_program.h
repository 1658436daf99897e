// Test support: runs the quillmere executable in a directory at a given local date and time,
// through libfaketime, and collects its exit status and output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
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

// Starts the program in dir with its output going to the two files; dateTime as
// "2026-12-22 06:00:00", empty for the real clock; extraEnv as NAME=value entries. The process
// number, or -1 when it cannot be started.
inline pid_t spawnQuillmere(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::string& dateTime, const std::vector<std::string>& extraEnv,
                            const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("FAKETIME=", 0) != 0) env.push_back(entry);
  }
  if (!dateTime.empty()) {
    env.push_back(std::string("LD_PRELOAD=") + kFakeTimeLibrary);
    env.push_back("FAKETIME=@" + dateTime);
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argv = {QUILLMERE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPtrs, envPtrs;
  for (auto& a : argv) argvPtrs.push_back(a.data());
  argvPtrs.push_back(nullptr);
  for (auto& e : env) envPtrs.push_back(e.data());
  envPtrs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs the program to its end; arguments as for spawnQuillmere.
inline ProgramRun runQuillmere(const std::filesystem::path& dir, const std::vector<std::string>& args,
                               const std::string& dateTime = "2026-12-22 06:00:00",
                               const std::vector<std::string>& extraEnv = {}) {
  TempDir outputs;
  std::string outPath = (outputs / "out").string();
  std::string errPath = (outputs / "err").string();
  ProgramRun run;
  pid_t pid = spawnQuillmere(dir, args, dateTime, extraEnv, outPath, errPath);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = readFile(outPath);
  // libfaketime complains on its own when it finds a shared-memory segment that a killed run of an
  // earlier process of the same number left; that line is not the program's.
  std::string err = readFile(errPath);
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(start, 12, "libfaketime:") != 0) run.err += err.substr(start, end - start);
    start = end;
  }
  return run;
}

// A copy of the bundled sample BBS.
inline void copySampleBbs(const std::filesystem::path& to) {
  std::filesystem::copy(std::filesystem::path(QUILLMERE_SOURCE_DIR) / "examples/sample-bbs", to,
                        std::filesystem::copy_options::recursive);
}

// Every file under dir with its bytes, for before/after comparisons.
inline std::vector<std::pair<std::string, std::string>> snapshot(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files.emplace_back(entry.path().lexically_relative(dir).string(), readFile(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quillmere::testing

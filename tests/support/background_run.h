// Test support: the quillmere executable started in the background, so that a test can run two at
// once, or kill one (SIGKILL) part way through, and then collect how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere::testing {

struct BackgroundRun {
  pid_t pid = -1;
  std::unique_ptr<TempDir> outputs;  // standard output and error of the run
  int status = -1;                   // the exit status, 128 + the signal when killed
  std::string out;
  std::string err;
};

// Starts the program in dir at the date as runQuillmere does; pid -1 when it cannot be started.
inline BackgroundRun startQuillmere(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                    const std::string& dateTime = "2026-12-22 06:00:00") {
  BackgroundRun run;
  run.outputs = std::make_unique<TempDir>();
  std::string outPath = (*run.outputs / "out").string();
  std::string errPath = (*run.outputs / "err").string();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("FAKETIME=", 0) != 0) env.push_back(entry);
  }
  env.push_back(std::string("LD_PRELOAD=") + kFakeTimeLibrary);
  env.push_back("FAKETIME=@" + dateTime);
  env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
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
  if (posix_spawn(&run.pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data()) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Waits for the run to end and collects its status and output.
inline void finishRun(BackgroundRun* run) {
  if (run->pid > 0) {
    int status = 0;
    while (waitpid(run->pid, &status, 0) < 0) {
    }
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run->pid = -1;
  }
  run->out = readFile(*run->outputs / "out");
  run->err = readFile(*run->outputs / "err");
}

// Kills the run with SIGKILL after the delay (microseconds from now), then collects it. True when
// the signal found it still running.
inline bool killRunAfter(BackgroundRun* run, long microseconds) {
  struct timespec pause = {microseconds / 1000000, (microseconds % 1000000) * 1000};
  while (nanosleep(&pause, &pause) != 0) {
  }
  bool killed = kill(run->pid, SIGKILL) == 0;
  finishRun(run);
  return killed && run->status == 128 + SIGKILL;
}

}  // namespace quillmere::testing

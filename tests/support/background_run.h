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
#include <system_error>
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
  run.pid = spawnQuillmere(dir, args, dateTime, {}, outPath, errPath);
  return run;
}

// Waits for the run to end and collects its status and output.
inline void finishRun(BackgroundRun* run) {
  if (run->pid > 0) {
    int status = 0;
    while (waitpid(run->pid, &status, 0) < 0) {
    }
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (WIFSIGNALED(status)) removeClockLeftovers(run->pid);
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

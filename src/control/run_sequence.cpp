#include "control/run_sequence.h"

#include "control/command_line.h"
#include "platform/console.h"
#include "platform/directory_lock.h"

namespace quillmere {

namespace {

// A run started while another is at work in the same BBS directory waits this long for it.
constexpr int kLockWaitMilliseconds = 5000;

// Two runs must not interleave their updates of the statistics: each holds the NETLOG directory's
// lock from before it reads NETLOG.CFG until it ends.
bool lockStatistics(platform::DirectoryLock* lock, RunEnd* end) {
  bool held = false;
  bool busy = false;
  std::string err;
  if (platform::lockDirectory("NETLOG", kLockWaitMilliseconds, lock, &held, &busy, &err)) return true;
  if (!busy) return endWithFailure(end, err);
  return endWithFailure(end, "NETLOG: another run is updating the statistics and did not finish within " +
                                 std::to_string(kLockWaitMilliseconds / 1000) +
                                 " seconds; this run changed nothing (run it again when the other has ended)");
}

// The steps that read and write the NETLOG directory, in their order.
bool statisticsRun(RunSettings* settings, RunEnd* end) {
  if (!readConfig(settings, end)) return false;
  if (!readChainFile(settings, end)) return false;
  IngestResult ingest;
  if (!ingestLogs(*settings, &ingest, end)) return false;
  if (!writeBulletin(*settings, ingest, end)) return false;
  return dispatchReports(settings, end);
}

}  // namespace

bool runSequence(RunSettings* settings, RunEnd* end) {
  platform::DirectoryLock lock;
  bool ok = false;
  if (switchPosition(settings->commandTail, "CONFIG") > 0) {
    ok = lockStatistics(&lock, end) && runSetup(settings, end);
  } else {
    size_t posP = switchPosition(settings->commandTail, "/P");
    if (posP > 0) settings->outputDir = switchValue(settings->commandTail, posP, SwitchRule::path);
    if (!settings->outputDir.empty() && !checkOutputDir(*settings, end)) return false;
    ok = lockStatistics(&lock, end) && statisticsRun(settings, end);
  }
  platform::unlockDirectory(&lock);
  return ok;
}

int runMaillog(const std::string& rawTail) {
  RunSettings settings;
  settings.commandTail = normalizedTail(rawTail);
  RunEnd end;
  runSequence(&settings, &end);
  if (end.status == 1 && !end.consoleLines.empty()) {
    platform::writeConsoleLines(end.consoleLines);
    platform::waitTwoSecondsOrKey();
  } else if (end.status == 2) {
    platform::writeDiagnostic(end.failure);
  }
  return end.status;
}

}  // namespace quillmere

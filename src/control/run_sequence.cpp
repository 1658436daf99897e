#include "control/run_sequence.h"

#include "control/command_line.h"
#include "platform/console.h"

namespace quillmere {

bool runSequence(RunSettings* settings, RunEnd* end) {
  if (switchPosition(settings->commandTail, "CONFIG") > 0) return runSetup(settings, end);
  size_t posP = switchPosition(settings->commandTail, "/P");
  if (posP > 0) settings->outputDir = switchValue(settings->commandTail, posP, SwitchRule::path);
  if (!settings->outputDir.empty() && !checkOutputDir(*settings, end)) return false;
  if (!readConfig(settings, end)) return false;
  if (!readChainFile(settings, end)) return false;
  IngestResult ingest;
  if (!ingestLogs(*settings, &ingest, end)) return false;
  if (!writeBulletin(*settings, ingest, end)) return false;
  return dispatchReports(settings, end);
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

// Entry point and run sequence of one statistics run, made in the BBS's main directory: the
// settings, the logs folded into the statistics, the bulletins, and how the run ends.
#include "control/maillog.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "control/command_line.h"
#include "platform/console.h"

namespace quillmere {

namespace {

// The usage text of --help and /?: the switches, the files read and written, the exit statuses.
constexpr char kUsage[] =
    "usage: quillmere [CONFIG] [/Pdirectory] [/Y[year]] [/Nnode] [/L]\n"
    "       quillmere --help | --version\n"
    "Run in the BBS's main directory (the one with CHAIN.TXT and NETLOG\\). Folds NETDAT2.LOG,\n"
    "NETDAT1.LOG and NETDAT0.LOG into NETLOG\\NLMONTH.yy and NETLOG\\NLYEAR.yy; writes DAYSTAT.DOC.\n"
    "  CONFIG        set up NETLOG\\NETLOG.CFG (area code, lowest and highest local node), then end\n"
    "  /Pdirectory   write bulletins and reports there instead of NETLOG\\ ('/PC:\\BBS\\GFILES\\')\n"
    "  /Y[year]      also YRSTAT.yy, the month-by-month report of that year (default: this year)\n"
    "  /Nnode        also Nnode.yy, the report of one node (1000 or above); with /Y only this one\n"
    "  /L            also LOCALST.yy, the local-area report\n"
    "  --help, /?    this text (also -h, -?, /h); nothing is read or written\n"
    "  --version     the program's name and version (also -V); nothing is read or written\n"
    "Reads CHAIN.TXT (lines 17 and 18), NETLOG\\NETLOG.CFG, CALLOUT.NET and the three NETDAT logs.\n"
    "On WWIV 5 (config.json, or its config.dat, there) no CHAIN.TXT: the day before yesterday's and\n"
    "yesterday's sessions of gfiles/net.log, and callout.net of the first wwivnet network or of the\n"
    "one QUILLMERE_NETWORK=name names (a NETLOG directory keeps one network's statistics).\n"
    "Drive letters are host directories from QUILLMERE_DRIVE_C=/path (and _D, ...).\n"
    "Exit status: 0 done, 1 ended with a console message, 2 a file or a number failed, or an\n"
    "unknown --option was given (nothing is read or written then).\n";

// Whole arguments that ask for the usage or the version; inside another word ("x/?", "/hx") they
// ask for nothing. Any other argument is read as a piece of the command tail, where switches are
// found anywhere, except one that begins with "--": there the sysop means an option the program
// does not have.
constexpr std::string_view kUsageArguments[] = {"--help", "-h", "-?", "/h", "/H", "/?"};
constexpr std::string_view kVersionArguments[] = {"--version", "-V"};
constexpr char kVersionLine[] = "quillmere " QUILLMERE_VERSION "\n";

// Answers the first argument that asks for the usage or the version, or that is an unknown
// "--" option, before anything is read or written. True with *status set when one was answered.
bool answerArguments(const std::vector<std::string>& arguments, int* status) {
  for (const std::string& argument : arguments) {
    if (std::ranges::find(kUsageArguments, argument) != std::end(kUsageArguments)) {
      platform::writeStandardOutput(kUsage);
      *status = 0;
      return true;
    }
    if (std::ranges::find(kVersionArguments, argument) != std::end(kVersionArguments)) {
      platform::writeStandardOutput(kVersionLine);
      *status = 0;
      return true;
    }
    if (argument.starts_with("--")) {
      platform::writeDiagnostic("unknown option " + argument + "; nothing was read or written");
      platform::writeStandardError(kUsage);
      *status = 2;
      return true;
    }
  }
  return false;
}

// The command tail as DOS would hand it over: the arguments joined by single blanks.
std::string commandTailOf(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

// Runs of two BBS directories (two networks' statistics) may write into one /P directory: each
// also holds that directory's lock, from before its test until its bulletins are written, so that
// neither finds the other's TST.TST gone or its bulletin's temporary file. Where /P is NETLOG
// itself, the NETLOG lock guards it already.
bool lockOutputDir(const std::string& outputDir, const platform::DirectoryLock& statistics,
                   platform::DirectoryLock* lock, RunEnd* end) {
  bool held = false;
  bool busy = false;
  std::string err;
  if (platform::lockDirectoryBeside(statistics, outputDir, kLockWaitMilliseconds, lock, &held, &busy, &err)) {
    return true;
  }
  if (!busy) return endWithFailure(end, err);
  return endWithFailure(end, outputDir + ": another run is writing its bulletins there and did not finish within " +
                                 std::to_string(kLockWaitMilliseconds / 1000) +
                                 " seconds; this run changed nothing (run it again when the other has ended)");
}

// The steps that read and write the NETLOG directory, in their order.
bool statisticsRun(RunSettings* settings, platform::DirectoryLock* lock, RunEnd* end) {
  if (!readConfig(settings, lock, end)) return false;
  // A WWIV 5 system names its directories in its own configuration, the older ones in CHAIN.TXT.
  if (!readBbsLayout(settings, end)) return false;
  // The reports the switches ask for, looked at before anything is written and then written.
  ReportPlan plan = planReports(*settings);
  if (!checkOwnFiles(*settings, plan, end)) return false;
  // A run that fails before the save (a log that cannot be read, memory, a damaged file) saves
  // nothing: every statistics file stays as it was.
  IngestResult ingest;
  return ingestLogs(*settings, &ingest, end) && saveStatistics(&ingest, end) &&
         writeDailyBulletin(*settings, ingest, end) && dispatchReports(*settings, plan, ingest, end);
}

// The whole run in its order; the lock is held until it returns, except while the set-up
// dialogue waits for keys.
bool runSteps(RunSettings* settings, RunEnd* end) {
  platform::DirectoryLock lock;
  if (settings->switches.config) return runSetup(settings, &lock, end);
  if (settings->switches.path) settings->outputDir = settings->switches.pathValue;
  // Two runs must not interleave their updates of the statistics, nor their test files in a /P
  // directory: each holds the NETLOG directory's lock from before the /P test until it ends.
  if (!lockStatistics(&lock, kLockWaitMilliseconds, end)) return false;
  platform::DirectoryLock outputLock;
  if (!settings->outputDir.empty() &&
      !(lockOutputDir(settings->outputDir, lock, &outputLock, end) && checkOutputDir(*settings, end))) {
    return false;
  }
  return statisticsRun(settings, &lock, end);
}

}  // namespace

bool runSequence(RunSettings* settings, RunEnd* end) {
  // Memory that runs out (a callout list of millions of lines, say) ends the run where it stands:
  // nothing more is written, and what is staged is discarded as the steps unwind.
  try {
    return runSteps(settings, end);
  } catch (const std::bad_alloc&) {
    return endOutOfMemory(end);
  } catch (const std::length_error&) {
    return endOutOfMemory(end);
  }
}

int runMaillog(const std::vector<std::string>& arguments) {
  int status = 0;
  if (answerArguments(arguments, &status)) return status;
  RunSettings settings = settingsForTail(commandTailOf(arguments));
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

#ifndef QUILLMERE_LIBRARY
int main(int argc, char** argv) { return quillmere::runMaillog(quillmere::platform::argumentsOf(argc, argv)); }
#endif

// The steps of one run in the order they happen, each reporting how the run ends when it cannot go
// on: with console lines and the pause (status 1) or with a failure message (status 2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/run_settings.h"
#include "platform/directory_lock.h"
#include "records/day_totals.h"
#include "records/node_stats.h"
#include "store/statistics_files.h"

namespace quillmere {

struct RunEnd {
  int status = 0;                         // the exit status
  std::vector<std::string> consoleLines;  // status 1: the message lines, then the pause
  std::string failure;                    // status 2: one line naming the file or value and the cause
  // What the run is at ("reading DATA\CALLOUT.NET"), for a failure that may strike anywhere: memory
  // running out.
  std::string inHand;
};

// What the logs leave for the daily bulletin.
struct IngestResult {
  DayTotals dailyTotals;             // yesterday's log, summed over all nodes
  std::vector<int16_t> listedNodes;  // the callout list, then the nodes today's log added
  StatisticsFiles statistics;        // the statistics files with every log folded in, not yet saved
};

/// A run started while another is at work in the same BBS directory waits this long for it; one
/// that has asked the sysop the set-up questions waits longer, to keep the answers.
constexpr int kLockWaitMilliseconds = 5000;
constexpr int kLockWaitAfterDialogueMilliseconds = 30000;

/// Takes the NETLOG directory's lock, waiting up to waitMilliseconds for another run, then
/// completes the save of a run that was stopped in the middle of it (its commit record), before
/// anything reads a statistics file. A missing NETLOG directory has nothing to guard.
bool lockStatistics(platform::DirectoryLock* lock, int waitMilliseconds, RunEnd* end);

/// Ends the run with console message lines (exit status 1). Always false.
bool endWithMessage(RunEnd* end, std::vector<std::string> lines);
/// Ends the run with a failure (exit status 2). Always false.
bool endWithFailure(RunEnd* end, std::string message);
/// Ends the run because memory ran out, naming what it was at (exit status 2). Always false.
bool endOutOfMemory(RunEnd* end);

/// Proves the /P directory by creating and deleting TST.TST there. A TST.TST that is a link or not
/// a regular file is left alone and ends the run.
bool checkOutputDir(const RunSettings& settings, RunEnd* end);
/// Reads NETLOG\NETLOG.CFG, running the set-up dialogue when it is missing or has fewer than three
/// lines: the lock is let go while the dialogue waits for keys, and taken again to write the file.
bool readConfig(RunSettings* settings, platform::DirectoryLock* lock, RunEnd* end);
/// Where the BBS keeps its data (WWIV 5's configuration, or CHAIN.TXT), then the date from the
/// clock. A missing CHAIN.TXT is the console message; a file that cannot be read, or a directory
/// named that is not there, is a failure.
bool readBbsLayout(RunSettings* settings, RunEnd* end);
// A report the switches ask for: its kind and its file.
enum class ReportKind { monthlyBreakdown, node, localArea };
struct PlannedReport {
  ReportKind kind = ReportKind::monthlyBreakdown;
  std::string path;
};
// The reports a run writes after DAYSTAT.DOC, as the switches ask for them: /Y's and /N's digits
// read once, here, for the checks before anything is written and for the writing.
struct ReportPlan {
  bool yearFits = true;                // /Y's digits, when given, fit 16 bits
  int16_t year = 0;                    // the report year: /Y's, or the system year
  bool nodeFits = true;                // /N's digits, when given, fit 16 bits
  int16_t node = 0;                    // /N's node
  std::vector<PlannedReport> reports;  // in their order
};

/// The reports the switches ask for, each with the file it is written to: the monthly breakdown for
/// /Y without /N, the node report for /N, the local-area report for /L. A report whose step ends the
/// run before it (digits that do not fit, a node below 1000) is not among them.
ReportPlan planReports(const RunSettings& settings);
/// Ends the run, before anything is written, when a file of the program's own that the run will
/// read or replace is a link or not a regular file: this year's statistics files and last year's
/// monthly file, DAYSTAT.DOC, the planned reports and their year's yearly file. Removes what a
/// killed run left of the bulletin and the reports.
bool checkOwnFiles(const RunSettings& settings, const ReportPlan& plan, RunEnd* end);
/// Reads the callout list, then NETDAT2.LOG, NETDAT1.LOG and NETDAT0.LOG in that order, each folded
/// into the statistics images in *result as soon as it is read. On WWIV 5 the day before
/// yesterday's and yesterday's sessions of net.log take the places of NETDAT2.LOG and NETDAT1.LOG,
/// and NETDAT0.LOG's stays empty; all three are there when net.log is. Without net.log, WWIV 5's
/// NETDAT logs in gfiles are read as on 4.x where they are of the 4.x layout, and are missing
/// where they are not. Nothing is written; after a failure the run saves nothing.
bool ingestLogs(const RunSettings& settings, IngestResult* result, RunEnd* end);
/// Replaces the changed statistics files by their images, all of them or none.
bool saveStatistics(IngestResult* ingest, RunEnd* end);
/// Writes DAYSTAT.DOC from the saved statistics.
bool writeDailyBulletin(const RunSettings& settings, const IngestResult& ingest, RunEnd* end);
/// The /Y, /N and /L reports, with their checks, in that order, each written to its planned file
/// from the saved statistics.
bool dispatchReports(const RunSettings& settings, const ReportPlan& plan, const IngestResult& ingest, RunEnd* end);

/// The set-up dialogue at the terminal, then NETLOG.CFG: for CONFIG, and for a normal run that
/// finds NETLOG.CFG missing or short. No lock is held while it waits for keys; *lock is let go
/// first if held, and taken to write NETLOG.CFG (and kept after it).
bool runSetup(RunSettings* settings, platform::DirectoryLock* lock, RunEnd* end);

}  // namespace quillmere

#include "control/run_steps.h"

#include "bbs/bbs_layout.h"
#include "control/command_line.h"
#include "ingest/day_logs.h"
#include "ingest/log_fold.h"
#include "ingest/node_table.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "records/dates.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "reports/daily_bulletin.h"
#include "reports/reports.h"
#include "store/statistics_files.h"
#include "store/statistics_store.h"

namespace quillmere {

namespace {

constexpr char kConfigPath[] = "NETLOG\\NETLOG.CFG";

// A number of the configuration or the command line that does not fit 16 bits.
bool endOutOfRange(RunEnd* end, const std::string& where, std::string_view text) {
  return endWithFailure(end, where + ": " + std::string(text) + " is not a number from -32768 to 32767");
}

// A number of the configuration, which must fit 16 bits.
bool readInt16(std::string_view text, const std::string& where, int16_t* value, RunEnd* end) {
  return toInt16(textToNumber(text), value) || endOutOfRange(end, where, text);
}

// Every bulletin and report is written whole, or not at all.
bool writeOutput(const std::string& dosPath, const std::string& text, RunEnd* end) {
  // Set before the write starts, so that running out of memory inside it is reported with this
  // file's name.
  end->inHand = "writing " + dosPath;
  std::string err;
  if (!platform::writeFileAtomically(dosPath, text, &err)) return endWithFailure(end, err);
  return true;
}

}  // namespace

// Returning false lets a step set the ending and leave in one return statement; endWithFailure
// works the same way.
bool endWithMessage(RunEnd* end, std::vector<std::string> lines) {
  end->status = 1;
  end->consoleLines = std::move(lines);
  return false;
}

bool endWithFailure(RunEnd* end, std::string message) {
  end->status = 2;
  end->failure = std::move(message);
  return false;
}

bool endOutOfMemory(RunEnd* end) {
  // Memory may run out after message lines were stored; they are dropped because the run now ends
  // with status 2 and its single failure line. The inHand text has to read well after "while", as
  // in "out of memory while writing the statistics files".
  end->consoleLines.clear();
  return endWithFailure(end, "out of memory while " + (end->inHand.empty() ? "starting" : end->inHand));
}

bool checkOutputDir(const RunSettings& settings, RunEnd* end) {
  // The name is appended without a separator, which relies on outputDir ending in one, as
  // switchValue leaves it for /P.
  std::string path = settings.outputDir + "TST.TST";
  std::string err;
  std::string host;
  if (!platform::hostPath(path, &host, &err)) return endWithFailure(end, err);
  // A link planted there would have a root run create or empty its target: it is left alone.
  platform::EntryKind kind = platform::EntryKind::none;
  // When the kind cannot be determined the run does not end here; it goes on to the creation
  // below, which then decides the outcome.
  if (platform::entryKind(path, &kind, &err) && kind != platform::EntryKind::none &&
      kind != platform::EntryKind::regular) {
    return endWithFailure(end, path + ": is " + platform::entryKindName(kind) +
                                   "; the test of the /P directory makes and deletes a regular file of this name "
                                   "and opens nothing else (remove it)");
  }
  bool exists = false;
  // Creating the file is not taken as proof by itself: it must also be found again under the same
  // name. Either failure gives the sysop the console message with status 1, and the text in err is
  // not shown.
  if (!platform::createEmptyFile(path, &err) || !platform::fileExists(path, platform::FileRole::own, &exists, &err) ||
      !exists) {
    return endWithMessage(
        end, {"The path you specified at the command line  " + settings.outputDir, "cannot be located??", ""});
  }
  // The directory has proved usable by now, so a test file that cannot be deleted is a failure
  // with status 2, not the "cannot be located" message.
  if (!platform::deleteFile(path, &err)) return endWithFailure(end, err);
  return true;
}

bool readConfig(RunSettings* settings, platform::DirectoryLock* lock, RunEnd* end) {
  std::string err;
  bool exists = false;
  end->inHand = std::string("reading ") + kConfigPath;
  if (!platform::fileExists(kConfigPath, platform::FileRole::own, &exists, &err)) return endWithFailure(end, err);
  if (!exists) return runSetup(settings, lock, end);
  platform::LineReader reader;
  if (!platform::openLines(kConfigPath, platform::FileRole::own, &reader, &err)) return endWithFailure(end, err);
  int count = 0;
  for (platform::TextLine line; platform::readLine(&reader, &line, &err);) {
    ++count;
    std::string text = platform::withoutTrailingBlanks(line.text);
    if (count == 1) settings->areaCode = text;
    if (count == 2 && !readInt16(text, kConfigPath + std::string(" line 2"), &settings->lowNode, end)) break;
    if (count == 3 && !readInt16(text, kConfigPath + std::string(" line 3"), &settings->highNode, end)) break;
  }
  // Closed before the set-up dialogue, which may write the file anew.
  platform::closeLines(&reader);
  if (reader.failed) return endWithFailure(end, err);
  if (end->status != 0) return false;
  if (count < 3) return runSetup(settings, lock, end);
  return true;
}

namespace {

// The system date as mm-dd-yyyy, and its month, day and year.
bool readSystemDate(RunSettings* settings, RunEnd* end) {
  // The year, month and day are taken from the clock once and kept in the settings, so the later
  // steps agree on the year and the file names made from it, even when a run passes midnight.
  settings->todayText = platform::todayText();
  if (!readClockDate(settings->todayText, &settings->todayMonth, &settings->todayDay, &settings->todayYear)) {
    return endWithFailure(end, "the system date " + settings->todayText + " cannot be used");
  }
  return true;
}

}  // namespace

bool readBbsLayout(RunSettings* settings, RunEnd* end) {
  std::string err;
  // The address of inHand is handed over so that the search can name what it is at. The text in
  // err is used only for the failed case, which leaves the switch by break.
  switch (findBbsLayout(&settings->bbs, &end->inHand, &err)) {
    case LayoutFound::found:
      // The date is read once the BBS is found; WWIV 5 takes whole days of net.log from it.
      return readSystemDate(settings, end);
    case LayoutFound::noChainFile:
      return endWithMessage(end, {"The CHAIN.TXT file cannot be located??", ""});
    case LayoutFound::failed:
      break;
  }
  return endWithFailure(end, err);
}

ReportPlan planReports(const RunSettings& settings) {
  ReportPlan plan;
  const RunSwitches& switches = settings.switches;
  const std::string& dir = settings.outputDir;
  // A /Y whose digits do not fit ends the run at its step, before any report.
  if (switches.yearly && !toInt16(textToNumber(switches.yearDigits), &plan.year)) {
    plan.yearFits = false;
    return plan;
  }
  if (plan.year == 0) plan.year = settings.todayYear;
  if (switches.yearly && !switches.node) {
    plan.reports.push_back({ReportKind::monthlyBreakdown, monthlyBreakdownPath(dir, plan.year)});
  }
  if (switches.node) {
    // A node that does not fit, or lies below 1000, ends the run at its step.
    plan.nodeFits = toInt16(textToNumber(switches.nodeDigits), &plan.node);
    if (!plan.nodeFits || plan.node < 1000) return plan;
    plan.reports.push_back({ReportKind::node, nodeReportPath(dir, plan.node, plan.year)});
  }
  if (switches.local) plan.reports.push_back({ReportKind::localArea, localAreaReportPath(dir, plan.year)});
  return plan;
}

bool checkOwnFiles(const RunSettings& settings, const ReportPlan& plan, RunEnd* end) {
  std::vector<std::string> written = {dailyBulletinPath(settings.outputDir)};
  for (const PlannedReport& report : plan.reports) written.push_back(report.path);
  std::string err;
  for (const std::string& path : written) {
    bool exists = false;
    if (!platform::fileExists(path, platform::FileRole::own, &exists, &err)) return endWithFailure(end, err);
  }
  // The statistics files that the fold replaces and the bulletin and the reports read.
  const RunSwitches& switches = settings.switches;
  bool reports = plan.yearFits && (switches.yearly || switches.node || switches.local);
  if (!checkStatisticsFiles(settings.todayYear, reports ? reportFileYear(plan.year) : "", &err)) {
    return endWithFailure(end, err);
  }
  for (const std::string& path : written) platform::removeLeftTemporaries(path);
  return true;
}

bool ingestLogs(const RunSettings& settings, IngestResult* result, RunEnd* end) {
  std::string err;
  DayLogs logs;
  CalendarDay today{settings.todayYear, settings.todayMonth, settings.todayDay};
  if (!findDayLogs(settings.bbs, settings.todayYear, today, &logs, &end->inHand, &err)) return endWithFailure(end, err);
  std::vector<int16_t> calloutNodes;
  std::string calloutPath = platform::joinDosPath(settings.bbs.dataDir, "CALLOUT.NET");
  end->inHand = "reading " + calloutPath;
  if (!loadCalloutList(calloutPath, &calloutNodes, &err)) return endWithFailure(end, err);
  NodeTable table;
  std::vector<MonthTotals> totals;
  std::vector<uint32_t> places;
  for (size_t n = 0; n < kDayLogCount; ++n) {
    // Each log starts from a table of the callout nodes; a missing log leaves just them.
    resetNodeTable(&table, calloutNodes);
    if (!logs.present[n]) continue;
    LogFold fold;
    fold.logNumber = kDayLogNumbers[n];
    fold.systemYear = settings.todayYear;
    fold.table = &table;
    fold.dailyTotals = &result->dailyTotals;
    fold.statistics = &result->statistics;
    end->inHand = "reading " + logs.paths[n];
    if (!foldDayLog(logs, n, &fold, &err)) return endWithFailure(end, err);
    // What the log's groups take goes into the held files before the next log meets their marks.
    size_t tableSize = 0;
    monthTotalsOf(table, &totals, &places, &tableSize);
    updateMonthFile(&totals, &places, tableSize, &result->statistics);
    if (!updateYearFile(&totals, settings.todayYear, &result->statistics, &err)) return endWithFailure(end, err);
  }
  result->listedNodes = enteredNodes(table, calloutNodes);
  return true;
}

bool lockStatistics(platform::DirectoryLock* lock, int waitMilliseconds, RunEnd* end) {
  bool held = false;
  bool busy = false;
  std::string err;
  // A failed call has two meanings: busy says the other run outlasted the wait, otherwise err
  // holds the cause. The message turns the wait into seconds, so 5000 shows as 5 and 30000 as 30.
  if (!platform::lockDirectory("NETLOG", waitMilliseconds, lock, &held, &busy, &err)) {
    if (!busy) return endWithFailure(end, err);
    return endWithFailure(end, "NETLOG: another run is updating the statistics and did not finish within " +
                                   std::to_string(waitMilliseconds / 1000) +
                                   " seconds; this run changed nothing (run it again when the other has ended)");
  }
  // A run stopped while it renamed the statistics files into place has left its commit record:
  // its save is completed before anything reads those files.
  end->inHand = "completing the save of a stopped run";
  // The call can succeed without a lock being held, when there is no NETLOG directory; then there
  // is no save to complete either. Completing one without the lock could collide with another run.
  if (held && !completeInterruptedSave(&err)) return endWithFailure(end, err);
  return true;
}

// Must come after ingestLogs has succeeded for every log and before the bulletin and reports,
// which show the saved figures.
bool saveStatistics(IngestResult* ingest, RunEnd* end) {
  end->inHand = "writing the statistics files";
  std::string err;
  if (!saveStatisticsFiles(&ingest->statistics, &err)) return endWithFailure(end, err);
  return true;
}

bool writeDailyBulletin(const RunSettings& settings, const IngestResult& ingest, RunEnd* end) {
  DailyBulletinInput input;
  // The heading shows the date as the clock gives it when the bulletin is written.
  input.dateText = platform::todayText();
  input.todayMonth = settings.todayMonth;
  input.todayYear = settings.todayYear;
  input.areaCode = settings.areaCode;
  input.lowNode = settings.lowNode;
  input.highNode = settings.highNode;
  input.messagesUnknown = settings.bbs.messagesUnknown;
  input.dailyTotals = ingest.dailyTotals;
  input.yesterday = dayBefore(CalendarDay{settings.todayYear, settings.todayMonth, settings.todayDay});
  input.listedNodes = ingest.listedNodes;
  std::string yy = twoDigitYear(settings.todayYear);
  std::string err;
  bool exists = false;
  end->inHand = "reading " + yearlyFilePath(yy);
  // The yearly file is taken record by record from its bytes: a hub's 60,000 records are not held
  // a second time. Measured on the bench's hub with its three logs empty (21 runs of each), a run
  // took 9.5 ms of CPU time at least so, 11.5 ms with the records all decoded first.
  std::vector<uint8_t> yearBytes;
  const std::vector<uint8_t>* yearImage = nullptr;
  if (!savedImage(ingest.statistics, yearlyFilePath(yy), &yearBytes, &yearImage, &exists, &err) ||
      !savedRecords(ingest.statistics, monthlyFilePath(yy), &input.monthRecords, &exists, &err) ||
      !savedRecords(ingest.statistics, monthlyFilePath(twoDigitYear(settings.todayYear - 1)), &input.previousYearMonths,
                    &input.havePreviousYear, &err)) {
    return endWithFailure(end, err);
  }
  int64_t yearCount = recordCountOf(yearImage->size());
  for (int64_t n = 1; n <= yearCount; ++n) takeYearRecord(&input, recordAt(*yearImage, n));
  // A hub's bulletin runs to megabytes: it is written piece by piece as it is made, never held whole.
  std::string path = dailyBulletinPath(settings.outputDir);
  end->inHand = "writing " + path;
  platform::FileInPieces file;
  if (!platform::beginFileInPieces(path, &file, &err)) return endWithFailure(end, err);
  DailyBulletinPieces pieces;
  startDailyBulletin(input, &pieces);
  for (std::string piece; nextDailyBulletinPiece(input, &pieces, &piece);) {
    if (!platform::writePiece(&file, piece, &err)) return endWithFailure(end, err);
  }
  if (!platform::finishFileInPieces(&file, &err)) return endWithFailure(end, err);
  return true;
}

namespace {

// First lines of the console message; reportYearRecords adds the second line with the year. The /L
// report uses the shorter wording.
constexpr char kNoYearlyFile[] = "There is no Yearly Statistics file for the Year that";
constexpr char kNoFile[] = "There is no Statistics file for the Year that";

// The records of the report year's yearly file; a missing file ends the run with the message that
// begins with firstLine.
bool reportYearRecords(int16_t year, const IngestResult& ingest, std::string_view firstLine,
                       std::vector<NodeStats>* records, RunEnd* end) {
  std::string path = yearlyFilePath(reportFileYear(year));
  end->inHand = "reading " + path;
  std::string err;
  bool exists = false;
  if (!savedRecords(ingest.statistics, path, records, &exists, &err)) return endWithFailure(end, err);
  if (!exists) {
    return endWithMessage(end,
                          {std::string(firstLine), "was specified at the command line : " + decimalText(year), ""});
  }
  return true;
}

}  // namespace

bool dispatchReports(const RunSettings& settings, const ReportPlan& plan, const IngestResult& ingest, RunEnd* end) {
  const RunSwitches& switches = settings.switches;
  std::vector<NodeStats> records;
  if (switches.yearly) {
    if (!plan.yearFits) return endOutOfRange(end, "/Y", switches.yearDigits);
    // With /N only the node report is written, but the year's file is looked for first all the same.
    if (!reportYearRecords(plan.year, ingest, kNoYearlyFile, &records, end)) return false;
  }
  if (switches.node) {
    if (!plan.nodeFits) return endOutOfRange(end, "/N", switches.nodeDigits);
    if (plan.node < 1000) {
      return endWithMessage(
          end, {"The Node you specified at the command line  " + switches.nodeDigits, "is not valid??", ""});
    }
  }
  bool unknown = settings.bbs.messagesUnknown;
  for (const PlannedReport& report : plan.reports) {
    bool local = report.kind == ReportKind::localArea;
    if (!reportYearRecords(plan.year, ingest, local ? kNoFile : kNoYearlyFile, &records, end)) return false;
    std::string text =
        report.kind == ReportKind::monthlyBreakdown ? monthlyBreakdownText(records, plan.year, unknown)
        : report.kind == ReportKind::node
            ? nodeReportText(records, plan.node, plan.year, unknown)
            : localAreaReportText(records, plan.year, settings.areaCode, settings.lowNode, settings.highNode, unknown);
    if (!writeOutput(report.path, text, end)) return false;
  }
  return true;
}

}  // namespace quillmere

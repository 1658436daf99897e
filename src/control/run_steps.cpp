#include "control/run_steps.h"

#include <system_error>
#include <thread>

#include "control/command_line.h"
#include "ingest/log_parser.h"
#include "ingest/node_table.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "records/numbers.h"
#include "records/stats_file.h"
#include "reports/daily_bulletin.h"
#include "reports/reports.h"
#include "store/statistics_store.h"

namespace quillmere {

namespace {

constexpr char kConfigPath[] = "NETLOG\\NETLOG.CFG";

std::string withoutTrailingBlanks(std::string_view line) {
  size_t end = line.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1));
}

// A number of the configuration or the command line, which must fit 16 bits.
bool readInt16(std::string_view text, const std::string& where, int16_t* value, RunEnd* end) {
  if (toInt16(textToNumber(text), value)) return true;
  return endWithFailure(end, where + ": " + std::string(text) + " is not a number from -32768 to 32767");
}

std::vector<std::string> missingYearLines(std::string_view first, int16_t year) {
  return {std::string(first), "was specified at the command line : " + decimalText(year), ""};
}

}  // namespace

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

std::string joinDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
  if (last == '\\' || last == '/' || last == ':') return directory + name;
  return directory + "\\" + name;
}

bool checkOutputDir(const RunSettings& settings, RunEnd* end) {
  std::string path = settings.outputDir + "TST.TST";
  std::string err;
  std::string host;
  if (!platform::hostPath(path, &host, &err)) return endWithFailure(end, err);
  bool exists = false;
  if (!platform::createEmptyFile(path, &err) || !platform::fileExists(path, &exists, &err) || !exists) {
    return endWithMessage(
        end, {"The path you specified at the command line  " + settings.outputDir, "cannot be located??", ""});
  }
  if (!platform::deleteFile(path, &err)) return endWithFailure(end, err);
  return true;
}

bool readConfig(RunSettings* settings, RunEnd* end) {
  std::string err;
  bool exists = false;
  if (!platform::fileExists(kConfigPath, &exists, &err)) return endWithFailure(end, err);
  if (!exists) return runSetup(settings, end);
  platform::LineReader reader;
  if (!platform::openLines(kConfigPath, &reader, &err)) return endWithFailure(end, err);
  platform::TextLine line;
  bool got = false;
  int count = 0;
  bool ok = true;
  while ((ok = platform::nextLine(&reader, &line, &got, &err)) && got) {
    ++count;
    std::string text = withoutTrailingBlanks(line.text);
    if (count == 1) settings->areaCode = text;
    if (count == 2 && !readInt16(text, kConfigPath + std::string(" line 2"), &settings->lowNode, end)) break;
    if (count == 3 && !readInt16(text, kConfigPath + std::string(" line 3"), &settings->highNode, end)) break;
  }
  platform::closeLines(&reader);
  if (!ok) return endWithFailure(end, err);
  if (end->status != 0) return false;
  if (count < 3) return runSetup(settings, end);
  return true;
}

bool readChainFile(RunSettings* settings, RunEnd* end) {
  std::string err;
  bool exists = false;
  if (!platform::fileExists("CHAIN.TXT", &exists, &err)) return endWithFailure(end, err);
  if (!exists) return endWithMessage(end, {"The CHAIN.TXT file cannot be located??", ""});
  settings->todayText = platform::todayText();
  if (!toInt16(textToNumber(settings->todayText.substr(0, 2)), &settings->todayMonth) ||
      !toInt16(textToNumber(settings->todayText.substr(6, 4)), &settings->todayYear)) {
    return endWithFailure(end, "the system date " + settings->todayText + " cannot be used");
  }
  platform::LineReader reader;
  if (!platform::openLines("CHAIN.TXT", &reader, &err)) return endWithFailure(end, err);
  platform::TextLine line;
  bool got = false;
  int count = 0;
  bool ok = true;
  while (count < 18 && (ok = platform::nextLine(&reader, &line, &got, &err)) && got) {
    ++count;
    if (count == 17) settings->textDir = withoutTrailingBlanks(line.text);
    if (count == 18) settings->dataDir = withoutTrailingBlanks(line.text);
  }
  platform::closeLines(&reader);
  if (!ok) return endWithFailure(end, err);
  if (count < 18) {
    return endWithFailure(end, "CHAIN.TXT: has " + std::to_string(count) +
                                   " lines; line 17 (the text-files directory) and line 18 (the data directory) "
                                   "are needed");
  }
  return true;
}

bool ingestLogs(const RunSettings& settings, IngestResult* result, RunEnd* end) {
  std::string err;
  std::vector<int16_t> calloutNodes;
  if (!loadCalloutList(joinDirectory(settings.dataDir, "CALLOUT.NET"), &calloutNodes, &err)) {
    return endWithFailure(end, err);
  }
  // The logs in their order: the day before yesterday's, yesterday's, today's. Each is read into
  // a node table of its own, all of them at once, and then folded in that order.
  LogRead logs[3];
  bool present[3] = {false, false, false};
  std::vector<LogRead*> toRead;
  size_t known = 0;  // the logs whose presence could be told; a failure there stops the run
  std::string findErr;
  for (; known < 3; ++known) {
    LogRead& log = logs[known];
    log.logNumber = 2 - static_cast<int>(known);
    log.systemYear = settings.todayYear;
    log.dosPath = joinDirectory(settings.textDir, "NETDAT" + std::to_string(log.logNumber) + ".LOG");
    if (!platform::fileExists(log.dosPath, &present[known], &log.length, &findErr)) break;
    resetNodeTable(&log.table, calloutNodes);
    if (present[known]) toRead.push_back(&log);
  }
  // While big logs are read on threads of their own, this thread reads the yearly file, then
  // folds each log as soon as it is read; small logs are read here, each just before its fold.
  LogReads reads;
  startLogReads(toRead, &reads);
  if (reads.here.empty()) preloadYearFile(&result->statistics, settings.todayYear, calloutNodes.size());
  // The statistics files are read once and written back once, after the last log; a failure
  // still writes back what the logs before it changed.
  StatisticsFiles& statistics = result->statistics;
  bool ok = true;
  for (size_t k = 0; k < known && ok; ++k) {
    if (!present[k]) continue;
    finishLogRead(&reads, &logs[k]);
    if (!logs[k].ok) {
      ok = false;
      err = logs[k].err;
      break;
    }
    ok = updateMonthFile(&logs[k].table.elements, &statistics, &err) &&
         updateYearFile(logs[k].table.elements, settings.todayYear, &statistics, &err);
  }
  finishLogReads(&reads);
  if (ok && known < 3) {
    ok = false;
    err = findErr;
  }
  if (!ok) {
    std::string saveErr;
    saveStatisticsFiles(&statistics, &saveErr);
    return endWithFailure(end, err);
  }
  result->dailyTotals = logs[1].dailyTotals;
  // Today's log names the nodes of the bulletin; without it, the callout list alone.
  result->listedNodes = present[2] ? logs[2].table.enteredNodes : calloutNodes;
  return true;
}

namespace {

// Below this many bytes of changed statistics, writing them out on a thread of their own costs
// more than it saves.
constexpr size_t kSaveAsideBytes = size_t{1} << 20;

struct StatisticsSave {
  const StatisticsFiles* files = nullptr;
  bool ok = true;
  std::string err;
};

// Writes the statistics files out and puts them in place; the images are only read.
void saveAside(StatisticsSave* save) { save->ok = writeStatisticsFiles(*save->files, &save->err); }

// The bulletin's input with the records of this year's and last year's files as saved.
bool bulletinInput(const RunSettings& settings, const IngestResult& ingest, DailyBulletinInput* input,
                   std::string* err) {
  // The heading shows the date as the clock gives it when the bulletin is written.
  *input = dailyBulletinInput(settings, ingest.dailyTotals, ingest.listedNodes, platform::todayText());
  std::string yy = twoDigitYear(settings.todayYear);
  bool exists = false;
  // The yearly file's records are taken one by one from its bytes; only this month's are kept.
  const std::vector<uint8_t>* image = nullptr;
  std::vector<uint8_t> read;
  if (!savedBytes(ingest.statistics, yearlyFilePath(yy), &image, &read, &exists, err)) return false;
  int64_t count = recordCountOf(image->size());
  for (int64_t n = 1; n <= count; ++n) takeYearRecord(input, recordAt(*image, n));
  return savedRecords(ingest.statistics, monthlyFilePath(yy), &input->monthRecords, &exists, err) &&
         savedRecords(ingest.statistics, monthlyFilePath(twoDigitYear(settings.todayYear - 1)),
                      &input->previousYearMonths, &input->havePreviousYear, err);
}

}  // namespace

bool writeBulletin(const RunSettings& settings, IngestResult* ingest, RunEnd* end) {
  // The statistics files are written out and put in place while the bulletin is made and written
  // out, so both wait for the disk together; the bulletin takes its place last, and only when the
  // statistics are saved.
  StatisticsSave save;
  save.files = &ingest->statistics;
  std::thread saver;
  if (changedBytes(ingest->statistics) >= kSaveAsideBytes) {
    try {
      saver = std::thread(saveAside, &save);
    } catch (const std::system_error&) {
    }
  }
  if (!saver.joinable()) saveAside(&save);
  DailyBulletinInput input;
  std::string err;
  platform::StagedFile bulletin;
  bool bulletinOk = bulletinInput(settings, *ingest, &input, &err);
  if (bulletinOk) {
    std::vector<std::string> parts = dailyBulletinParts(input, platform::processorCount());
    std::vector<std::string_view> pieces(parts.begin(), parts.end());
    bulletinOk = platform::stageFile(dailyBulletinPath(settings.outputDir), pieces, &bulletin, &err);
  }
  if (saver.joinable()) saver.join();
  markSaved(&ingest->statistics);
  if (!save.ok) {
    platform::discardStagedFile(&bulletin);
    return endWithFailure(end, save.err);
  }
  if (!bulletinOk || !platform::commitStagedFile(&bulletin, &err)) return endWithFailure(end, err);
  return true;
}

bool yearFileMissing(int16_t reportYear, bool* missing, RunEnd* end) {
  std::string err;
  bool exists = false;
  if (!platform::fileExists(yearlyFilePath(reportFileYear(reportYear)), &exists, &err)) {
    return endWithFailure(end, err);
  }
  *missing = !exists;
  return true;
}

bool dispatchReports(RunSettings* settings, RunEnd* end) {
  const std::string& tail = settings->commandTail;
  size_t posY = switchPosition(tail, "/Y");
  size_t posN = switchPosition(tail, "/N");
  std::string err;
  bool missing = false;
  if (posY > 0) {
    std::string digits = switchValue(tail, posY, SwitchRule::digits);
    if (!readInt16(digits, "/Y", &settings->reportYear, end)) return false;
    if (settings->reportYear == 0) settings->reportYear = settings->todayYear;
    if (!yearFileMissing(settings->reportYear, &missing, end)) return false;
    if (missing) {
      return endWithMessage(
          end, missingYearLines("There is no Yearly Statistics file for the Year that", settings->reportYear));
    }
    if (posN == 0 && !writeMonthlyBreakdown(settings->outputDir, settings->reportYear, &err)) {
      return endWithFailure(end, err);
    }
  }
  if (posN > 0) {
    std::string digits = switchValue(tail, posN, SwitchRule::digits);
    if (!readInt16(digits, "/N", &settings->reportNode, end)) return false;
    if (settings->reportNode < 1000) {
      return endWithMessage(end, {"The Node you specified at the command line  " + digits, "is not valid??", ""});
    }
    if (settings->reportYear == 0) settings->reportYear = settings->todayYear;
    if (!yearFileMissing(settings->reportYear, &missing, end)) return false;
    if (missing) {
      return endWithMessage(
          end, missingYearLines("There is no Yearly Statistics file for the Year that", settings->reportYear));
    }
    if (!writeNodeReport(settings->outputDir, settings->reportNode, settings->reportYear, &err)) {
      return endWithFailure(end, err);
    }
  }
  if (switchPosition(tail, "/L") > 0) {
    if (settings->reportYear == 0) settings->reportYear = settings->todayYear;
    if (!yearFileMissing(settings->reportYear, &missing, end)) return false;
    if (missing) {
      return endWithMessage(end,
                            missingYearLines("There is no Statistics file for the Year that", settings->reportYear));
    }
    if (!writeLocalAreaReport(*settings, settings->reportYear, &err)) return endWithFailure(end, err);
  }
  return true;
}

}  // namespace quillmere

#include "store/statistics_store.h"

#include <cstdint>

#include "platform/file_replacement.h"
#include "records/dates.h"
#include "records/marks.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "records/sorts.h"
#include "records/stats_file.h"

namespace quillmere {

NodeStats addedRecord(const NodeStats& element, const NodeStats& record) {
  NodeStats r = record;
  r.node = element.node;
  r.year = element.year;
  r.month = element.month;
  r.day = element.day;
  r.lastTime = element.lastTime;
  r.lastDate = element.lastDate;
  r.connects = wrapAdd16(record.connects, element.connects);
  r.netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(element.netTime) + record.netTime));
  r.msgsTotal = wrapAdd32(record.msgsTotal, element.msgsTotal);
  r.kbTotal = wrapAdd32(record.kbTotal, element.kbTotal);
  if (record.cpsValue > 0) {
    r.cpsValue = floorToInt32(static_cast<double>(wrapAdd32(element.cpsValue, record.cpsValue)) / 2.0);
  } else {
    r.cpsValue = element.cpsValue;
  }
  r.kbSent = wrapAdd32(record.kbSent, element.kbSent);
  r.kbRecd = wrapAdd32(record.kbRecd, element.kbRecd);
  r.msgsLocal = wrapAdd32(record.msgsLocal, element.msgsLocal);
  r.msgsNet = wrapAdd32(record.msgsNet, element.msgsNet);
  return r;
}

namespace {

// What a file takes with its summed rate turned into the average over the connections taken.
NodeStats averaged(NodeStats taken) {
  taken.cpsValue = floorToInt32(static_cast<double>(taken.cpsValue) / taken.connects);
  return taken;
}

}  // namespace

void updateMonthFile(std::vector<MonthTotals>* totals, std::vector<uint32_t>* places, size_t tableSize,
                     StatisticsFiles* files) {
  std::vector<uint64_t> keys;
  keys.reserve(totals->size());
  for (const MonthTotals& t : *totals) keys.push_back(textKey(t.lastTime));
  std::vector<MonthTotals> sorted;
  sorted.reserve(totals->size());
  for (uint32_t i : placedOrder(keys, places, tableSize)) sorted.push_back((*totals)[i]);
  *totals = std::move(sorted);
  for (const MonthTotals& t : *totals) {
    // Nothing past the mark, or a damaged month outside the year, which has no monthly record.
    if (t.monthly.connects <= 0 || t.monthly.month < 1 || t.monthly.month > 12) continue;
    HeldStatsFile* held = heldFile(files, monthlyFilePath(twoDigitYear(t.monthly.year)));
    if (held == nullptr) continue;
    NodeStats element = averaged(t.monthly);
    size_t index = static_cast<size_t>(element.month - 1);
    NodeStats record = heldRecord(*held, index);
    if (!passesMonthMark(element, record)) continue;
    changeHeldRecord(held, index, addedRecord(element, record));
  }
}

void updateYearFile(std::vector<MonthTotals>* totals, int16_t systemYear, StatisticsFiles* files) {
  for (const MonthTotals& t : *totals) {
    if (t.yearly.connects <= 0) continue;
    HeldStatsFile* held = heldFile(files, yearlyFilePath(twoDigitYear(t.yearly.year)));
    if (held == nullptr) continue;
    NodeStats element = averaged(t.yearly);
    int32_t found = findYearRecord(*held, element.node, element.month);
    NodeStats record = found >= 0 ? heldRecord(*held, static_cast<size_t>(found)) : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(element, record, systemYear)) continue;
    if (found >= 0) {
      changeHeldRecord(held, static_cast<size_t>(found), addedRecord(element, record));
    } else {
      appendYearRecord(held, addedRecord(element, record));
    }
  }
}

namespace {

// The commit record of the save, beside the statistics files.
constexpr char kCommitRecordName[] = ".quillmere-commit";
constexpr char kCommitRecordPath[] = "NETLOG\\.quillmere-commit";

// The files a commit record may name: the statistics files of every two-digit year.
std::vector<std::string> committedFileNames() {
  std::vector<std::string> names;
  for (int yy = 0; yy < 100; ++yy) {
    std::string digits = twoDigitYear(yy);
    names.push_back("NLMONTH." + digits);
    names.push_back("NLYEAR." + digits);
  }
  return names;
}

}  // namespace

bool saveStatisticsFiles(StatisticsFiles* files, std::string* err) {
  // A run killed during a write that spans pages leaves the first pages written and the rest not,
  // which cuts a record in two; so a changed file is replaced whole. And the files change
  // together or not at all: every file is staged before any takes its place, a file that cannot
  // be staged discards them all, and the renames are one step that a kill cannot split (the
  // commit record). The map's order puts the monthly files first.
  // What killed runs left of these files goes first, so that its room is free for the new copies.
  for (const auto& [path, held] : files->held) {
    if (held.changed) platform::removeLeftTemporaries(path);
  }
  std::vector<platform::StagedFile> staged;
  for (auto& [path, held] : files->held) {
    if (!held.changed) continue;
    std::string_view image(reinterpret_cast<const char*>(held.image.data()), held.image.size());
    staged.emplace_back();
    if (!platform::stageFile(path, image, &staged.back(), err)) return false;
  }
  if (!platform::commitStagedFiles(&staged, kCommitRecordName, err)) return false;
  for (auto& [path, held] : files->held) held.changed = false;
  return true;
}

bool completeInterruptedSave(std::string* err) {
  return platform::completeLeftCommit(kCommitRecordPath, committedFileNames(), err);
}

}  // namespace quillmere

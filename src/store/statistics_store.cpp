#include "store/statistics_store.h"

#include <cstdint>

#include "platform/file_replacement.h"
#include "records/dates.h"
#include "records/marks.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "records/sorts.h"

namespace quillmere {

NodeStats addedRecord(const NodeStats& taken, const NodeStats& record) {
  NodeStats r = record;
  r.node = taken.node;
  r.year = taken.year;
  r.month = taken.month;
  r.day = taken.day;
  r.lastTime = taken.lastTime;
  r.lastDate = taken.lastDate;
  r.connects = saturatingAdd16(record.connects, taken.connects);
  r.netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(taken.netTime) + record.netTime));
  r.msgsTotal = wrapAdd32(record.msgsTotal, taken.msgsTotal);
  r.kbTotal = wrapAdd32(record.kbTotal, taken.kbTotal);
  // The rate is the mean over every connection the record holds: the stored rate weighs as many
  // connections as it stands for, so that it does not depend on how often the program runs.
  if (record.connects > 0) {
    r.cpsValue = roundedMean(static_cast<double>(record.cpsValue) * record.connects + taken.cpsValue,
                             static_cast<double>(record.connects) + taken.connects);
  } else {
    r.cpsValue = floorToInt32(static_cast<double>(taken.cpsValue) / taken.connects);
  }
  r.kbSent = wrapAdd32(record.kbSent, taken.kbSent);
  r.kbRecd = wrapAdd32(record.kbRecd, taken.kbRecd);
  r.msgsLocal = wrapAdd32(record.msgsLocal, taken.msgsLocal);
  r.msgsNet = wrapAdd32(record.msgsNet, taken.msgsNet);
  return r;
}

namespace {

// The held monthly or yearly file of the year looked up last.
struct HeldFileOfYear {
  bool yearly = false;
  bool looked = false;
  int16_t year = 0;
  HeldStatsFile* held = nullptr;
};

HeldStatsFile* heldFileOfYear(StatisticsFiles* files, HeldFileOfYear* last, int16_t year) {
  if (!last->looked || last->year != year) {
    last->looked = true;
    last->year = year;
    std::string yy = twoDigitYear(year);
    last->held = heldFile(files, last->yearly ? yearlyFilePath(yy) : monthlyFilePath(yy));
  }
  return last->held;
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
  // Most groups of a log are of one year: its file is looked up when the year changes. With the
  // same in updateYearFile, measured on the bench's three days of net.log, a run takes 159 million
  // instructions, 168 million looking each group's file up by its name.
  HeldFileOfYear file{.yearly = false};
  for (const MonthTotals& t : *totals) {
    // Nothing past the mark, or a damaged month outside the year, which has no monthly record.
    if (t.monthly.connects <= 0 || t.monthly.month < 1 || t.monthly.month > 12) continue;
    HeldStatsFile* held = heldFileOfYear(files, &file, t.monthly.year);
    if (held == nullptr) continue;
    size_t index = static_cast<size_t>(t.monthly.month - 1);
    NodeStats record = heldRecord(*held, index);
    // What a node takes lies past the mark as it stood before this log, so it is added whatever
    // the nodes before it in this log did to the mark: of two nodes that share a last time both
    // count, and so does a node whose last call came before midnight in a log that runs past it.
    // The mark is the latest connection the record holds, by day, date and time.
    NodeStats added = addedRecord(t.monthly, record);
    if (laterMonthPoint(monthPoint(record), monthPoint(t.monthly))) {
      added.day = record.day;
      added.lastDate = record.lastDate;
      added.lastTime = record.lastTime;
    }
    changeHeldRecord(held, index, added);
  }
}

bool updateYearFile(std::vector<MonthTotals>* totals, int16_t systemYear, StatisticsFiles* files, std::string* err) {
  if (loadStatisticsFile(yearlyFilePath(twoDigitYear(systemYear)), files, err) == nullptr) return false;
  HeldFileOfYear file{.yearly = true};
  for (const MonthTotals& t : *totals) {
    if (t.yearly.connects <= 0) continue;
    HeldStatsFile* held = heldFileOfYear(files, &file, t.yearly.year);
    if (held == nullptr) continue;
    int32_t found = findYearRecord(*held, t.yearly.node, t.yearly.month);
    NodeStats record = found >= 0 ? heldRecord(*held, static_cast<size_t>(found)) : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(t.yearly, record, systemYear)) continue;
    if (found >= 0) {
      changeHeldRecord(held, static_cast<size_t>(found), addedRecord(t.yearly, record));
    } else {
      appendYearRecord(held, addedRecord(t.yearly, record));
    }
  }
  return true;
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
  // commit record, from which they are only ever completed). The map's order puts the monthly
  // files first.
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

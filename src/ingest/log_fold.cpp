#include "ingest/log_fold.h"

#include <algorithm>

#include "records/numbers.h"
#include "records/stats_file.h"

namespace quillmere {

namespace {

void addConnection(NodeStats* target, const LogConnection& c) {
  target->year = c.year;
  target->month = c.month;
  target->day = c.day;
  target->lastTime = c.timeText;
  target->lastDate = c.dateText;
  target->connects = wrapAdd16(target->connects, 1);
  target->netTime = roundTenths(static_cast<float>(static_cast<double>(target->netTime) + c.minutes));
  target->kbTotal = wrapAdd32(wrapAdd32(target->kbTotal, c.kbRecd), c.kbSent);
  target->cpsValue = wrapAdd32(target->cpsValue, c.cps);
  target->kbSent = wrapAdd32(target->kbSent, c.kbSent);
  target->kbRecd = wrapAdd32(target->kbRecd, c.kbRecd);
  target->msgsTotal = wrapAdd32(target->msgsTotal, c.msgsTotal);
  target->msgsLocal = wrapAdd32(target->msgsLocal, c.msgsLocal);
  target->msgsNet = wrapAdd32(target->msgsNet, wrapAdd32(c.msgsTotal, -c.msgsLocal));
}

// A new group's marks: its records as they stand before this log is folded (a record the yearly
// file does not have yet is the cleared record it starts from). The files of a year are loaded when
// the log first meets the year, the monthly one only for a month it has a record for.
bool markGroup(MonthGroup* group, LogFold* fold) {
  const NodeStats& key = group->all;
  std::string yy = twoDigitYear(key.year);
  if (fold->yearFile == nullptr || fold->heldYear != key.year) {
    fold->monthFile = nullptr;
    fold->yearFile = loadStatisticsFile(yearlyFilePath(yy), fold->statistics, &fold->err);
    if (fold->yearFile == nullptr) return false;
    fold->heldYear = key.year;
  }
  group->monthFile = key.month >= 1 && key.month <= 12;
  if (group->monthFile) {
    if (fold->monthFile == nullptr) {
      fold->monthFile = loadStatisticsFile(monthlyFilePath(yy), fold->statistics, &fold->err);
      if (fold->monthFile == nullptr) return false;
    }
    group->monthMark = monthPoint(heldRecord(*fold->monthFile, static_cast<size_t>(key.month - 1)));
  }
  int32_t r = findYearRecord(*fold->yearFile, key.node, key.month);
  NodeStats record = r >= 0 ? heldRecord(*fold->yearFile, static_cast<size_t>(r)) : clearedRecord();
  group->yearMark = yearPoint(record.lastDate, record.lastTime, fold->systemYear);
  return true;
}

// One connection into what a file takes: kept or left out, against the file's own order.
inline void keep(KeptSums* kept, bool taken, bool later, const YearPoint& point, int16_t day, const NodeStats& all,
                 const LogConnection& c) {
  if (!taken) {
    // The first connection left out: the sums so far are those of every connection before it.
    if (!kept->separate) {
      kept->sums = all;
      kept->separate = true;
    }
    return;
  }
  if (!kept->any || later) {
    kept->latest = point;
    kept->latestDay = day;
  }
  kept->any = true;
  if (kept->separate) addConnection(&kept->sums, c);
}

// What a file takes of a group: the sums, the group's node, year and month, and the date and time of
// the latest connection taken.
NodeStats keptRecord(const MonthGroup& group, const KeptSums& kept) {
  if (!kept.any) return NodeStats{};
  NodeStats r = kept.separate ? kept.sums : group.all;
  r.node = group.all.node;
  r.year = group.all.year;
  r.month = group.all.month;
  r.day = kept.latestDay;
  r.lastDate = keyText(kept.latest.date);
  r.lastTime = keyText(kept.latest.time);
  return r;
}

}  // namespace

bool foldConnection(const LogConnection& c, LogFold* fold) {
  bool added = false;
  size_t k = findOrAddGroup(fold->table, c.node, c.year, c.month, &added);
  MonthGroup& group = fold->table->groups[k];
  if (added && !markGroup(&group, fold)) return false;
  // Each file takes the connections after its record's mark as it stood before this log; a connection
  // of a log read before, or of one that grew since, is left out.
  uint64_t date = textKey(c.dateText);
  uint64_t time = textKey(c.timeText);
  if (group.monthFile) {
    MonthPoint point{c.day, date, time};
    MonthPoint latest{group.monthly.latestDay, group.monthly.latest.date, group.monthly.latest.time};
    keep(&group.monthly, laterInMonth(point, group.monthMark), notBeforeInMonth(point, latest), {0, date, time}, c.day,
         group.all, c);
  }
  YearPoint point{isDateText(c.dateText) ? dateRank(c.year) : 0, date, time};
  keep(&group.yearly, laterInYear(point, group.yearMark), !laterInYear(group.yearly.latest, point), point, c.day,
       group.all, c);
  addConnection(&group.all, c);
  if (fold->logNumber == 1) addConnection(fold->dailyTotals, c);
  return true;
}

void monthTotalsOf(const NodeTable& table, std::vector<MonthTotals>* totals, std::vector<uint32_t>* places,
                   size_t* tableSize) {
  size_t count = table.groups.size();
  totals->resize(count);
  for (size_t k = 0; k < count; ++k) {
    const MonthGroup& group = table.groups[k];
    MonthTotals& t = (*totals)[k];
    t.monthly = group.monthFile ? keptRecord(group, group.monthly) : NodeStats{};
    t.yearly = keptRecord(group, group.yearly);
    t.lastTime = group.all.lastTime;
  }
  *places = table.places;
  *tableSize = quillmere::tableSize(table);
  // A node with groups of several months: its groups take places one after the other, in the order
  // of their first connections, and every place after them moves up.
  std::vector<uint32_t> byPlace(count);
  for (size_t k = 0; k < count; ++k) byPlace[k] = static_cast<uint32_t>(k);
  std::stable_sort(byPlace.begin(), byPlace.end(),
                   [&](uint32_t a, uint32_t b) { return table.places[a] < table.places[b]; });
  uint32_t extra = 0;
  for (size_t n = 0; n < count; ++n) {
    uint32_t k = byPlace[n];
    if (n > 0 && table.places[byPlace[n - 1]] == table.places[k]) ++extra;
    (*places)[k] = table.places[k] + extra;
  }
  *tableSize += extra;
}

}  // namespace quillmere

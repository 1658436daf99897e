#include "ingest/log_fold.h"

#include <algorithm>

#include "records/dates.h"
#include "records/number_reading.h"
#include "records/number_text.h"

namespace quillmere {

namespace {

// Inlined into the fold whatever the compiler's own measure says: measured on the bench's hub day,
// a run takes 606 million instructions with it inlined, 615 million with a call.
[[gnu::always_inline]] inline void addConnection(NodeStats* target, const LogConnection& c) {
  target->year = c.year;
  target->month = c.month;
  target->day = c.day;
  target->lastTime = c.timeText;
  target->lastDate = c.dateText;
  target->connects = saturatingAdd16(target->connects, 1);
  target->netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(target->netTime) + c.minutes));
  target->kbTotal = wrapAdd32(wrapAdd32(target->kbTotal, c.kbRecd), c.kbSent);
  target->cpsValue = wrapAdd32(target->cpsValue, c.cps);
  target->kbSent = wrapAdd32(target->kbSent, c.kbSent);
  target->kbRecd = wrapAdd32(target->kbRecd, c.kbRecd);
  target->msgsTotal = wrapAdd32(target->msgsTotal, c.msgsTotal);
  target->msgsLocal = wrapAdd32(target->msgsLocal, c.msgsLocal);
  target->msgsNet = wrapAdd32(target->msgsNet, wrapAdd32(c.msgsTotal, -c.msgsLocal));
}

// Yesterday's totals: every counted connection of the log, however many.
void addToDay(DayTotals* day, const LogConnection& c) {
  day->year = c.year;
  day->month = c.month;
  day->day = c.day;
  day->connects = wrapAdd32(day->connects, 1);
  day->netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(day->netTime) + c.minutes));
  day->kbTotal = wrapAdd32(wrapAdd32(day->kbTotal, c.kbRecd), c.kbSent);
  day->kbSent = wrapAdd32(day->kbSent, c.kbSent);
  day->kbRecd = wrapAdd32(day->kbRecd, c.kbRecd);
  day->msgsNet = wrapAdd32(day->msgsNet, wrapAdd32(c.msgsTotal, -c.msgsLocal));
  day->rates += c.cps;
}

// A new group's marks, from the statistics files.
bool markGroup(MonthGroup* group, const LogConnection& c, LogFold* fold) {
  GroupMarks marks;
  if (!groupMarks(fold->statistics, &fold->markFiles, c.node, c.year, c.month, fold->systemYear, &marks, &fold->err)) {
    return false;
  }
  group->monthFile = marks.monthFile;
  group->monthMark = marks.month;
  group->monthMarkDay = marks.month.day;
  group->yearMark = marks.year;
  return true;
}

GroupAside& asideOf(NodeTable* table, MonthGroup* group) {
  if (group->aside < 0) {
    group->aside = static_cast<int32_t>(table->aside.size());
    table->aside.emplace_back();
  }
  return table->aside[static_cast<size_t>(group->aside)];
}

// One connection into what NLMONTH.yy takes of its group (taken or left out), before it is added to
// the group's sums; last is the group's last connection so far.
inline void takeInMonth(NodeTable* table, MonthGroup* g, const LogConnection& c, bool taken, const MonthPoint& point,
                        const MonthPoint& last) {
  if (taken) {
    if (!g->monthAny) {
      g->monthAny = true;
    } else if (!g->monthLatestAside) {
      // The latest so far is the group's last connection; one that comes before it by the monthly
      // order leaves it the latest.
      if (!notBeforeInMonth(point, last)) {
        asideOf(table, g).monthLatest = last;
        g->monthLatestAside = true;
      }
    } else if (notBeforeInMonth(point, asideOf(table, g).monthLatest)) {
      g->monthLatestAside = false;
    }
    if (g->monthLeftOut) addConnection(&asideOf(table, g).monthSums, c);
    return;
  }
  // Left out: the group's last connection no longer is the latest taken, and the sums taken are
  // those of the connections before this one.
  if (g->monthAny && !g->monthLatestAside) {
    asideOf(table, g).monthLatest = last;
    g->monthLatestAside = true;
  }
  if (!g->monthLeftOut) {
    asideOf(table, g).monthSums = g->all;
    g->monthLeftOut = true;
  }
}

// The same for NLYEAR.yy, by the yearly order.
inline void takeInYear(NodeTable* table, MonthGroup* g, const LogConnection& c, bool taken, const YearPoint& point,
                       const YearPoint& last) {
  if (taken) {
    if (!g->yearAny) {
      g->yearAny = true;
    } else if (!g->yearLatestAside) {
      if (laterInYear(last, point)) {
        GroupAside& aside = asideOf(table, g);
        aside.yearLatest = last;
        aside.yearLatestDay = g->all.day;
        g->yearLatestAside = true;
      }
    } else if (!laterInYear(asideOf(table, g).yearLatest, point)) {
      g->yearLatestAside = false;
    }
    if (g->yearLeftOut) addConnection(&asideOf(table, g).yearSums, c);
    return;
  }
  if (g->yearAny && !g->yearLatestAside) {
    GroupAside& aside = asideOf(table, g);
    aside.yearLatest = last;
    aside.yearLatestDay = g->all.day;
    g->yearLatestAside = true;
  }
  if (!g->yearLeftOut) {
    asideOf(table, g).yearSums = g->all;
    g->yearLeftOut = true;
  }
}

// What a file takes of a group: the sums, the group's node, year and month, and the day, date and
// time of the latest connection taken.
NodeStats keptRecord(const MonthGroup& group, bool any, bool leftOut, const NodeStats* asideSums, bool latestAside,
                     int16_t asideDay, uint64_t asideDate, uint64_t asideTime) {
  if (!any) return NodeStats{};
  NodeStats r = leftOut ? *asideSums : group.all;
  r.node = group.all.node;
  r.year = group.all.year;
  r.month = group.all.month;
  r.day = latestAside ? asideDay : group.all.day;
  r.lastDate = latestAside ? keyText(asideDate) : group.all.lastDate;
  r.lastTime = latestAside ? keyText(asideTime) : group.all.lastTime;
  return r;
}

}  // namespace

bool foldConnection(const LogConnection& c, LogFold* fold) {
  bool added = false;
  NodeTable* table = fold->table;
  size_t k = findOrAddGroup(table, c.node, c.year, c.month, &added);
  MonthGroup* group = &table->groups[k];
  if (added && !markGroup(group, c, fold)) return false;
  const NodeStats& all = group->all;
  MonthPoint point{c.day, textKey(c.dateText), textKey(c.timeText)};
  MonthPoint last{all.day, textKey(all.lastDate), textKey(all.lastTime)};
  // Most connections come after their group's last one, which both files took, in both files'
  // orders: the same date and no earlier time (a connection's day is read from its date text, so
  // the day is the same too), or a later date and day (and a day after the monthly mark's). Both
  // files take such a connection too, and it becomes the latest of each.
  bool inStep = group->simple && (point.date == last.date ? point.time >= last.time
                                                          : point.date > last.date && point.day > last.day &&
                                                                point.day > group->monthMarkDay &&
                                                                isDateKey(point.date) && isDateKey(last.date));
  if (!inStep) {
    // NLYEAR.yy takes the connections after its (node, month) record's mark as it stood before this
    // log; a connection of a log read before, or of one that grew since, is left out. NLMONTH.yy
    // takes the same connections where they lie after its month's mark as the run found it: its
    // one mark stands for all nodes, and a session that ran across a rotation of the logs stands in
    // the later log under a time before other nodes' sessions of the earlier one, so the node's
    // own mark decides what is new, and the month's keeps a yearly file made anew (or deleted)
    // from bringing back what the month holds.
    YearPoint yearAt{isDateKey(point.date) ? dateRank(c.year) : 0, point.date, point.time};
    bool inYear = laterInYear(yearAt, group->yearMark);
    if (group->monthFile) takeInMonth(table, group, c, inYear && laterInMonth(point, group->monthMark), point, last);
    takeInYear(table, group, c, inYear, yearAt,
               YearPoint{isDateKey(last.date) ? dateRank(all.year) : 0, last.date, last.time});
    group->simple = (!group->monthFile || (group->monthAny && !group->monthLeftOut && !group->monthLatestAside)) &&
                    group->yearAny && !group->yearLeftOut && !group->yearLatestAside;
  }
  addConnection(&group->all, c);
  if (fold->logNumber == 1) addToDay(fold->dailyTotals, c);
  return true;
}

void monthTotalsOf(const NodeTable& table, std::vector<MonthTotals>* totals, std::vector<uint32_t>* places,
                   size_t* tableSize) {
  size_t count = table.groups.size();
  totals->resize(count);
  for (size_t k = 0; k < count; ++k) {
    const MonthGroup& group = table.groups[k];
    MonthTotals& t = (*totals)[k];
    const GroupAside* aside = group.aside >= 0 ? &table.aside[static_cast<size_t>(group.aside)] : nullptr;
    t.monthly = group.monthFile
                    ? keptRecord(group, group.monthAny, group.monthLeftOut, aside ? &aside->monthSums : nullptr,
                                 group.monthLatestAside, aside ? aside->monthLatest.day : 0,
                                 aside ? aside->monthLatest.date : 0, aside ? aside->monthLatest.time : 0)
                    : NodeStats{};
    t.yearly = keptRecord(group, group.yearAny, group.yearLeftOut, aside ? &aside->yearSums : nullptr,
                          group.yearLatestAside, aside ? aside->yearLatestDay : 0, aside ? aside->yearLatest.date : 0,
                          aside ? aside->yearLatest.time : 0);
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

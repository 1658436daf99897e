#include "ingest/log_fold.h"

#include <algorithm>
#include <bit>

#include "records/marks.h"
#include "records/number_reading.h"
#include "records/number_text.h"

namespace quillmere {

namespace {

// A sum of connection times with one more added, held to one decimal.
inline float timeSum(float sum, float minutes) {
  return roundedTenthsReal(static_cast<float>(static_cast<double>(sum) + minutes));
}

// What a connection adds to the counters of a group's sums, in their order, worked out once for
// both files. Measured on the bench's hub day, a run takes 392 million instructions and 47.7 ms of
// CPU time at least (of 15 runs) so, 408 million and 52.2 ms with each file's sums held as a
// record (60 bytes against 32) and the connection's fields added to each field by field.
inline std::array<uint32_t, 7> addendsOf(const LogConnection& c) {
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  return {u(c.msgsTotal), u(c.kbRecd) + u(c.kbSent),      u(c.cps), u(c.kbSent), u(c.kbRecd),
          u(c.msgsLocal), u(c.msgsTotal) - u(c.msgsLocal)};
}

// A connection added to what a file takes of its group, but for its time.
inline void addToSums(GroupSums* sums, const std::array<uint32_t, 7>& addends) {
  if (sums->connects < 32767) ++sums->connects;
  for (size_t k = 0; k < addends.size(); ++k) sums->counters[k] += addends[k];
}

// Yesterday's totals: every counted connection of the log, however many.
void addToDay(DayTotals* day, const LogConnection& c) {
  day->year = c.year;
  day->month = c.month;
  day->day = c.day;
  day->connects = wrapAdd32(day->connects, 1);
  day->netTime = timeSum(day->netTime, c.minutes);
  day->kbTotal = wrapAdd32(wrapAdd32(day->kbTotal, c.kbRecd), c.kbSent);
  day->kbSent = wrapAdd32(day->kbSent, c.kbSent);
  day->kbRecd = wrapAdd32(day->kbRecd, c.kbRecd);
  day->msgsNet = static_cast<int32_t>(static_cast<uint32_t>(day->msgsNet) + static_cast<uint32_t>(c.msgsTotal) -
                                      static_cast<uint32_t>(c.msgsLocal));
  day->rates += c.cps;
}

// What a file takes of a group: its sums with the group's node, year and month and its latest
// connection's day, date and time; all 0 when it takes none.
NodeStats takenRecord(const MonthGroup& group, const GroupSums& sums, const TimeSum& netTime, int16_t day,
                      uint64_t date, uint64_t time) {
  if (sums.connects == 0) return NodeStats{};
  NodeStats r;
  r.connects = static_cast<int16_t>(sums.connects);
  r.netTime = timeSumValue(netTime);
  r.msgsTotal = static_cast<int32_t>(sums.counters[0]);
  r.kbTotal = static_cast<int32_t>(sums.counters[1]);
  r.cpsValue = static_cast<int32_t>(sums.counters[2]);
  r.kbSent = static_cast<int32_t>(sums.counters[3]);
  r.kbRecd = static_cast<int32_t>(sums.counters[4]);
  r.msgsLocal = static_cast<int32_t>(sums.counters[5]);
  r.msgsNet = static_cast<int32_t>(sums.counters[6]);
  r.node = group.node;
  r.year = group.year;
  r.month = group.month;
  r.day = day;
  r.lastDate = keyText(date);
  r.lastTime = keyText(time);
  return r;
}

}  // namespace

bool foldConnection(const LogConnection& c, LogFold* fold) {
  bool added = false;
  MonthGroup* g = &fold->table->groups[findOrAddGroup(fold->table, c.node, c.year, c.month, &added)];
  if (added && !groupMarks(fold->statistics, &fold->markFiles, c.node, c.year, c.month, fold->systemYear, &g->marks,
                           &fold->err)) {
    return false;
  }
  // NLYEAR.yy takes the connections after its (node, month) record's mark as it stood before this
  // log; a connection of a log read before, or of one that grew since, is left out. NLMONTH.yy
  // takes the same connections where they lie after its month's mark as the run found it: its one
  // mark stands for all nodes, and a session that ran across a rotation of the logs stands in the
  // later log under a time before other nodes' sessions of the earlier one, so the node's own mark
  // decides what is new, and the month's keeps a yearly file made anew (or deleted) from bringing
  // back what the month holds. Each file sums what it takes and keeps the latest of it by its own
  // order, the last in file order among equals.
  MonthPoint point{c.day, textKey(c.dateText), textKey(c.timeText)};
  YearPoint yearAt{isDateKey(point.date) ? dateRank(c.year) : 0, point.date, point.time};
  if (laterInYear(yearAt, g->marks.year)) {
    // The times of one decimal that a group sums are held in whole tenths (see TimeSum). Measured
    // on the bench's hub day (21 runs of each, one after the other), the least CPU time of a run
    // is 54.9 ms so, 57.0 ms rounding each sum: the first test of the rounding fails for about one
    // sum in five, so its branch goes either way. The instructions are the same within 0.4 %.
    int32_t tenths = tenthsOf(c.minutes);
    std::array<uint32_t, 7> addends = addendsOf(c);
    bool monthTakes = g->marks.monthFile && laterInMonth(point, g->marks.month);
    if (monthTakes) {
      if (g->monthSums.connects == 0 || notBeforeInMonth(point, g->monthLatest)) g->monthLatest = point;
      addToSums(&g->monthSums, addends);
    }
    // Mostly both files take the same connections, and where the month's time sum is held as the
    // year's, it is summed once.
    bool sameSum = monthTakes && g->monthTime.tenths == g->yearTime.tenths &&
                   std::bit_cast<uint32_t>(g->monthTime.value) == std::bit_cast<uint32_t>(g->yearTime.value);
    // The year's sum is made in a local and stored whole: copied to the month's straight from the
    // group, the part just stored would be read back before it reached the cache, which the
    // processor does not forward (measured on the bench's hub day, the least CPU of 40 interleaved
    // runs: 36.9 ms so, 37.3 ms reading it back).
    TimeSum yearTime = g->yearTime;
    addTime(&yearTime, c.minutes, tenths);
    g->yearTime = yearTime;
    if (sameSum) {
      g->monthTime = yearTime;
    } else if (monthTakes) {
      addTime(&g->monthTime, c.minutes, tenths);
    }
    if (g->yearSums.connects == 0 || !laterInYear(g->yearLatest, yearAt)) {
      g->yearLatest = yearAt;
      g->yearLatestDay = c.day;
    }
    addToSums(&g->yearSums, addends);
  }
  g->lastTime = c.timeText;
  if (fold->logNumber == 1) addToDay(fold->dailyTotals, c);
  return true;
}

void monthTotalsOf(const NodeTable& table, std::vector<MonthTotals>* totals, std::vector<uint32_t>* places,
                   size_t* tableSize) {
  size_t count = table.groups.size();
  totals->clear();
  for (const MonthGroup& g : table.groups) {
    totals->push_back(
        {takenRecord(g, g.monthSums, g.monthTime, g.monthLatest.day, g.monthLatest.date, g.monthLatest.time),
         takenRecord(g, g.yearSums, g.yearTime, g.yearLatestDay, g.yearLatest.date, g.yearLatest.time), g.lastTime});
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

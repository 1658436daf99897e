// The fold of a log's connections against the statistics files' marks, checked against the plain
// rule over random logs: the yearly file takes the connections after its record's mark as it stood
// before the log, the monthly file those of them after its month's mark as the run found it; each
// sums them in file order and takes the latest of them by its own order, the last among equals.
#include "ingest/log_fold.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "records/number_reading.h"
#include "records/number_text.h"
#include "store/statistics_files.h"
#include "support/record_images.h"

namespace quillmere {
namespace {

using quillmere::testing::imageOf;

bool dateLike(const Text8& t) {
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

// The yearly order, written out: dates of this test's one year after every other text.
std::tuple<int, Text8, Text8> yearOrder(const Text8& date, const Text8& time) { return {dateLike(date), date, time}; }
std::tuple<int, Text8, Text8> monthOrder(int16_t day, const Text8& date, const Text8& time) {
  return {day, date, time};
}

NodeStats summed(const std::vector<LogConnection>& taken) {
  NodeStats r;
  for (const LogConnection& c : taken) {
    r.connects = wrapAdd16(r.connects, 1);
    r.netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(r.netTime) + c.minutes));
    r.kbSent += c.kbSent;
    r.kbRecd += c.kbRecd;
    r.kbTotal += c.kbSent + c.kbRecd;
    r.cpsValue += c.cps;
    r.msgsTotal += c.msgsTotal;
    r.msgsLocal += c.msgsLocal;
    r.msgsNet += c.msgsTotal - c.msgsLocal;
  }
  return r;
}

void expectSame(const NodeStats& got, const NodeStats& want, const std::string& what) {
  EXPECT_EQ(encodeRecord(got), encodeRecord(want))
      << what << ": connects " << got.connects << " want " << want.connects << ", time " << text8View(got.lastTime)
      << " want " << text8View(want.lastTime);
}

TEST(LogFold, EachFileTakesTheConnectionsAfterItsMarkAndTheLatestOfThem) {
  std::mt19937 random(2026);
  const char* dates[] = {"12/05/26", "12/06/26", "12/07/26", "12/06/2x", "1a/06/26", "11/30/26", "        "};
  const char* times[] = {"01:00:00", "02:00:00", "03:00:00", "03:00:01", "23:59:59", "        "};
  for (int round = 0; round < 30000; ++round) {
    // The marks: month 12's monthly record and some nodes' yearly records.
    Text8 monthDate = text8(dates[random() % 7]);
    Text8 monthTime = text8(times[random() % 6]);
    std::vector<NodeStats> months(12, clearedRecord());
    // A record's day need not be its date's: a damaged file's is anything.
    months[11].day = static_cast<int16_t>(random() % 9);
    months[11].lastDate = monthDate;
    months[11].lastTime = monthTime;
    std::vector<NodeStats> yearly;
    for (int16_t node : {1, 2, 3}) {
      if (random() % 3 == 0) continue;
      NodeStats r = clearedRecord();
      r.node = node;
      r.month = 12;
      r.lastDate = text8(dates[random() % 7]);
      r.lastTime = text8(times[random() % 6]);
      yearly.push_back(r);
    }
    StatisticsFiles statistics;
    holdStatisticsFile(&statistics, monthlyFilePath("26"), imageOf(months), true);
    holdStatisticsFile(&statistics, yearlyFilePath("26"), imageOf(yearly), true);
    // An earlier log of the run may have moved the month's mark: the fold still takes the mark the
    // run found.
    if (random() % 2 == 0) {
      NodeStats moved = months[11];
      moved.day = 31;
      moved.lastDate = text8("12/31/26");
      changeHeldRecord(&statistics.held[monthlyFilePath("26")], 11, moved);
    }
    // A log of connections in any order, some in step with the one before, some not.
    std::vector<LogConnection> log;
    size_t length = 1 + random() % 12;
    for (size_t k = 0; k < length; ++k) {
      LogConnection c;
      c.node = static_cast<int16_t>(1 + random() % 3);
      c.year = 2026;
      c.month = 12;
      bool step = !log.empty() && random() % 2 == 0;
      c.dateText = step ? log.back().dateText : text8(dates[random() % 7]);
      // The day of the month is read from the date text, as the logs give it.
      toInt16(textToNumber(std::string_view(reinterpret_cast<const char*>(c.dateText.data()) + 3, 2)), &c.day);
      c.timeText = text8(times[random() % 6]);
      c.kbSent = static_cast<int32_t>(random() % 100);
      c.kbRecd = static_cast<int32_t>(1 + random() % 100);
      c.cps = static_cast<int32_t>(random() % 3000);
      c.minutes = static_cast<float>(random() % 50) / 10.0f;
      c.msgsTotal = static_cast<int32_t>(random() % 9);
      c.msgsLocal = static_cast<int32_t>(random() % 3);
      log.push_back(c);
    }
    NodeTable table;
    resetNodeTable(&table, {});
    DayTotals daily;
    LogFold fold;
    fold.logNumber = 1;
    fold.systemYear = 2026;
    fold.table = &table;
    fold.dailyTotals = &daily;
    fold.statistics = &statistics;
    for (const LogConnection& c : log) ASSERT_TRUE(foldConnection(c, &fold)) << fold.err;
    std::vector<MonthTotals> totals;
    std::vector<uint32_t> places;
    size_t tableSize = 0;
    monthTotalsOf(table, &totals, &places, &tableSize);
    ASSERT_EQ(totals.size(), table.groups.size());
    for (const MonthTotals& t : totals) {
      int16_t node = t.yearly.connects > 0 ? t.yearly.node : t.monthly.node;
      if (node == 0) continue;  // a group that neither file takes anything of
      std::string what = "round " + std::to_string(round) + ", node " + std::to_string(node);
      NodeStats yearMark = clearedRecord();
      for (const NodeStats& r : yearly) {
        if (r.node == node) yearMark = r;
      }
      std::vector<LogConnection> inMonth;
      std::vector<LogConnection> inYear;
      const LogConnection* monthLatest = nullptr;
      const LogConnection* yearLatest = nullptr;
      for (const LogConnection& c : log) {
        if (c.node != node) continue;
        bool year = yearOrder(c.dateText, c.timeText) > yearOrder(yearMark.lastDate, yearMark.lastTime);
        if (year && ((c.dateText == monthDate && c.timeText > monthTime) || c.day > months[11].day)) {
          inMonth.push_back(c);
          if (!monthLatest || monthOrder(c.day, c.dateText, c.timeText) >=
                                  monthOrder(monthLatest->day, monthLatest->dateText, monthLatest->timeText)) {
            monthLatest = &c;
          }
        }
        if (year) {
          inYear.push_back(c);
          if (!yearLatest ||
              yearOrder(c.dateText, c.timeText) >= yearOrder(yearLatest->dateText, yearLatest->timeText)) {
            yearLatest = &c;
          }
        }
      }
      auto expected = [&](const std::vector<LogConnection>& taken, const LogConnection* latest) {
        if (latest == nullptr) return NodeStats{};
        NodeStats r = summed(taken);
        r.node = node;
        r.year = 2026;
        r.month = 12;
        r.day = latest->day;
        r.lastDate = latest->dateText;
        r.lastTime = latest->timeText;
        return r;
      };
      expectSame(t.monthly, expected(inMonth, monthLatest), what + ", monthly");
      expectSame(t.yearly, expected(inYear, yearLatest), what + ", yearly");
    }
  }
}

}  // namespace
}  // namespace quillmere

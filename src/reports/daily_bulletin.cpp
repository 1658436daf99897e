#include "reports/daily_bulletin.h"

#include "records/bulletin_figures.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "records/sorts.h"
#include "reports/bulletin_shapes.h"
#include "reports/summaries.h"

namespace quillmere {

namespace {

// Record m of a monthly file; beyond its end a record of zero bytes.
NodeStats monthRecordOf(const std::vector<NodeStats>& months, int m) {
  if (m < 1 || static_cast<size_t>(m) > months.size()) return NodeStats{};
  return months[static_cast<size_t>(m - 1)];
}

// This month's nodes: a record of the yearly file for each of its records of this month, then one
// empty slot for each listed node that has none yet; in node order.
std::vector<NodeStats> monthNodesOf(const DailyBulletinInput& input) {
  // Room for the records at once; the listed nodes, which may run to millions of lines with few
  // nodes among them, are given room as they come.
  std::vector<NodeStats> slots;
  slots.reserve(input.yearMonthRecords.size());
  std::vector<bool> present(65536, false);
  for (const NodeStats& r : input.yearMonthRecords) {
    NodeStats slot = r;
    slot.year = slot.month = slot.day = 0;
    slots.push_back(slot);
    present[static_cast<size_t>(r.node + 32768)] = true;
  }
  for (int16_t node : input.listedNodes) {
    if (present[static_cast<size_t>(node + 32768)]) continue;
    NodeStats slot;
    slot.node = node;
    slots.push_back(slot);
    present[static_cast<size_t>(node + 32768)] = true;
  }
  // Slots already in rising node order, as a yearly file written in node order gives them, are
  // the sort's own order.
  bool rising = true;
  for (size_t i = 1; i < slots.size() && rising; ++i) rising = slots[i - 1].node < slots[i].node;
  if (!rising) sortByNode(&slots);
  return slots;
}

void nodeBlock(std::string* out, const NodeStats& n, const DailyBulletinInput& input, DailyBulletinPieces* texts) {
  nodeRow(out, n.node, n.connects);
  if (n.connects == 0) {
    blankFramedLine(out);
    framedRow(out, texts->noConnections);
    blankFramedLine(out);
    return;
  }
  blankFramedLine(out);
  std::string& heading = texts->heading;
  heading.assign(texts->headingStart);
  heading.append(text8View(n.lastDate));
  heading.append(" at ");
  heading.append(text8View(n.lastTime));
  framedHeadingRow(out, 6, heading, 6);
  blankFramedLine(out);
  totalSentRow(out, n.kbSent, n.netTime);
  totalReceivedRow(out, n.kbRecd, n.kbTotal);
  totalMessagesRow(out, n.msgsNet, input.messagesUnknown, n.cpsValue);
  blankFramedLine(out);
  monthConnectsRow(out, n.connects);
  blankFramedLine(out);
  if (input.lowNode <= n.node && n.node <= input.highNode) framedRow(out, texts->localTraffic);
}

// A month's totals: figures, then the month's connects row.
void monthFigures(std::string* out, const NodeStats& r, bool messagesUnknown) {
  blankFramedLine(out);
  totalSentRow(out, r.kbSent, r.netTime);
  totalReceivedRow(out, r.kbRecd, r.kbTotal);
  totalMessagesRow(out, r.msgsNet, messagesUnknown, r.cpsValue);
  blankFramedLine(out);
  monthConnectsRow(out, r.connects);
  blankFramedLine(out);
  midRule(out);
}

}  // namespace

namespace {

// The text before the nodes' blocks: the page head and yesterday's totals.
void textBeforeTheBlocks(std::string* out, const DailyBulletinInput& input) {
  const DayTotals& day = input.dailyTotals;
  pageHead(out, 16, 24, "Statistics for " + input.dateText);
  // The day is that of yesterday's last counted connection; a day that counted none (a quiet day, a
  // first night) is named as the day before the run's date, and its figures are 0.
  int32_t shownMonth = day.month;
  int32_t shownDay = day.day;
  int32_t shownYear = day.year;
  if (day.connects == 0) {
    shownMonth = input.yesterday.month;
    shownDay = input.yesterday.day;
    shownYear = input.yesterday.year;
  }
  // The day's heading keeps its closing bar in place for a one-digit day.
  framedHeadingRow(out, 19,
                   "Daily Totals for " + std::string(monthName(shownMonth)) + " " + decimalText(shownDay) + ", " +
                       decimalText(shownYear) + (shownDay < 10 ? " " : ""),
                   17);
  blankFramedLine(out);
  totalSentRow(out, day.kbSent, day.netTime);
  totalReceivedRow(out, day.kbRecd, day.kbTotal);
  // With no connection yesterday there is no average to take: the rate shows as 0.
  int32_t dayAverageRate =
      day.connects != 0 ? floorToInt32(static_cast<double>(day.rates) / static_cast<double>(day.connects)) : 0;
  totalMessagesRow(out, day.msgsNet, input.messagesUnknown, dayAverageRate);
  blankFramedLine(out);
  yearConnectsRow(out, day.connects);
  blankFramedLine(out);
  midRule(out);
}

// The text after the nodes' blocks: this month's and last month's totals, this year's and last
// year's.
void textAfterTheBlocks(std::string* out, const DailyBulletinInput& input) {
  midRule(out);
  blankFramedLine(out);
  framedHeadingRow(
      out, 19, "Monthly Totals for " + std::string(monthName(input.todayMonth)) + ", " + decimalText(input.todayYear),
      18);
  monthFigures(out, monthRecordOf(input.monthRecords, input.todayMonth), input.messagesUnknown);

  int lastMonth = 0;
  NodeStats lastMonthRecord;
  if (input.todayMonth > 1) {
    lastMonth = input.todayMonth - 1;
    lastMonthRecord = monthRecordOf(input.monthRecords, lastMonth);
  } else if (input.havePreviousYear) {
    lastMonth = 12;
    lastMonthRecord = monthRecordOf(input.previousYearMonths, 12);
  }
  if (lastMonth > 0 && lastMonthRecord.connects > 0) {
    int32_t year = lastMonth == 12 ? input.todayYear - 1 : input.todayYear;
    blankFramedLine(out);
    framedHeadingRow(out, 16, "Last Month's Totals for " + std::string(monthName(lastMonth)) + ", " + decimalText(year),
                     16);
    monthFigures(out, lastMonthRecord, input.messagesUnknown);
  }

  summaryBlock(out, 21, "Yearly Summary for " + decimalText(input.todayYear), 21, input.yearTotals);

  if (input.havePreviousYear) {
    Totals lastYearTotals;
    for (int m = 1; m <= 12; ++m) addToTotals(&lastYearTotals, monthRecordOf(input.previousYearMonths, m));
    midRule(out);
    summaryBlock(out, 19, "Last Year's Totals for " + decimalText(input.todayYear - 1), 19, lastYearTotals);
  }
  bottomRule(out);
}

// A piece of the nodes' blocks ends after the block that reaches this many bytes. Measured on the
// bench's hub with its three logs empty (21 runs of each, one after the other), a run takes 8.0 ms
// of CPU time at least with the bulletin written in such pieces, 9.2 ms with the whole bulletin of
// 4.5 MB held and written at once: the memory of a text that size is the dearer part.
constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

void startDailyBulletin(const DailyBulletinInput& input, DailyBulletinPieces* pieces) {
  *pieces = DailyBulletinPieces{};
  pieces->monthNodes = monthNodesOf(input);
  pieces->noConnections = blanks(11) + colour(5) + "There were no connections during this month." + blanks(12);
  pieces->localTraffic = blanks(19) + colour(2) + "Local Traffic for the " + input.areaCode + " Area" + blanks(18);
  pieces->headingStart = "Monthly Statistics for " + std::string(monthName(input.todayMonth)) + " as of ";
}

bool nextDailyBulletinPiece(const DailyBulletinInput& input, DailyBulletinPieces* pieces, std::string* out) {
  out->clear();
  switch (pieces->part) {
    case 0:
      textBeforeTheBlocks(out, input);
      pieces->part = pieces->monthNodes.empty() ? 2 : 1;
      return true;
    case 1:
      // A node's block is about 900 bytes: room for the piece's blocks at once.
      out->reserve(kPieceBytes + 1024);
      while (pieces->nextNode < pieces->monthNodes.size() && out->size() < kPieceBytes) {
        if (pieces->nextNode > 0) midRule(out);
        nodeBlock(out, pieces->monthNodes[pieces->nextNode], input, pieces);
        ++pieces->nextNode;
      }
      if (pieces->nextNode == pieces->monthNodes.size()) pieces->part = 2;
      return true;
    case 2:
      textAfterTheBlocks(out, input);
      pieces->part = 3;
      return true;
    default:
      return false;
  }
}

std::string dailyBulletinText(const DailyBulletinInput& input) {
  DailyBulletinPieces pieces;
  startDailyBulletin(input, &pieces);
  std::string text;
  text.reserve((pieces.monthNodes.size() + 8) * 1024);
  for (std::string piece; nextDailyBulletinPiece(input, &pieces, &piece);) text += piece;
  return text;
}

std::string dailyBulletinPath(const std::string& outputDir) {
  return outputDir.empty() ? "NETLOG\\DAYSTAT.DOC" : outputDir + "DAYSTAT.DOC";
}

void takeYearRecord(DailyBulletinInput* input, const NodeStats& record) {
  if (record.month == input->todayMonth) input->yearMonthRecords.push_back(record);
  addToTotals(&input->yearTotals, record);
}

}  // namespace quillmere

/*
 * Keeps running sums over records and appends the framed rows that show them. A caller feeds
 * records to addToTotals and addToRateMean, then hands the finished sums to the row functions or,
 * for a whole closing block, to summaryBlock. Rows are added to the end of the caller's string, so
 * the order of calls is the order on the page.
 */
#include "reports/summaries.h"

#include "records/bulletin_figures.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "reports/bulletin_shapes.h"

namespace quillmere {

// The net time is rounded after each addition, so small parts can vanish and the order of records
// can matter: 0.04 added twice to 0 stays 0.0, where rounding once at the end would give 0.1. The
// total kilobytes are summed from their own field, not worked out from sent and received.
void addToTotals(Totals* totals, const NodeStats& record) {
  totals->connects = wrapAdd32(totals->connects, record.connects);
  totals->netTime = roundedTenthsReal(static_cast<float>(static_cast<double>(totals->netTime) + record.netTime));
  totals->kbTotal = wrapAdd32(totals->kbTotal, record.kbTotal);
  totals->kbSent = wrapAdd32(totals->kbSent, record.kbSent);
  totals->kbRecd = wrapAdd32(totals->kbRecd, record.kbRecd);
}

void addToRateMean(RateMean* mean, int32_t rate, int16_t connects) {
  if (connects <= 0) return;
  // Multiplied as double because the product can pass 32 bits: a rate of 115200 over 32767
  // connections is 3774758400.
  mean->weighted += static_cast<double>(rate) * connects;
  mean->connects += connects;
}

// The test keeps an empty mean from dividing by zero. Two connections at 1000 and one at 2000 give
// 4000 / 3, shown as 1333.
int32_t rateOf(const RateMean& mean) {
  return mean.connects > 0 ? roundedMean(mean.weighted, static_cast<double>(mean.connects)) : 0;
}

// The labels of the rows that every node block repeats are the same bytes each time; each is made
// once.
void totalSentRow(std::string* out, int32_t kbSent, float netTime) {
  static const std::string sent = label(5, "Total MB Sent");
  static const std::string time = label(5, "Total Net Time (hrs)");
  labelValueRow(out, 4, sent, formatMegabytes(kbSent), 5, time, formatHours(netTime), 5);
}

void totalReceivedRow(std::string* out, int32_t kbRecd, int32_t kbTotal) {
  static const std::string received = label(5, "Total MB Recd");
  static const std::string total = label(5, "Total MB");
  labelValueRow(out, 4, received, formatMegabytes(kbRecd), 17, total, formatMegabytes(kbTotal), 5);
}

// Only a 0 is replaced; any other figure is shown even when messagesUnknown is set.
std::string messagesFigure(int32_t messages, bool messagesUnknown) {
  // right-aligned in the figure's five columns, so no row moves
  if (messagesUnknown && messages == 0) return "  n/a";
  return padLong5(messages);
}

void totalMessagesRow(std::string* out, int32_t msgsNet, bool messagesUnknown, int32_t cpsValue) {
  static const std::string messages = label(5, "Total Net Msgs") + "  ";
  static const std::string rate = label(5, "Avg Net CPS") + "  ";
  labelValueRow(out, 3, messages, messagesFigure(msgsNet, messagesUnknown), 14, rate, padLong5(cpsValue), 5);
}

void monthConnectsRow(std::string* out, int32_t connects) {
  static const std::string connectsLabel = label(3, "Total Connects");
  labelValueRow(out, 23, connectsLabel, padLong5(connects), 22);
}

// One column further left than monthConnectsRow, with the same 45 blanks in all, so both rows are
// equally wide.
void yearConnectsRow(std::string* out, int32_t connects) {
  static const std::string connectsLabel = label(3, "Total Connects");
  labelValueRow(out, 22, connectsLabel, padLong5(connects), 23);
}

void sectionSentRow(std::string* out, std::string_view sentWords, int32_t kbSent, float netTime) {
  labelValueRow(out, 10, label(5, sentWords), formatMegabytes(kbSent), 11, label(5, "Net Time (hrs)"),
                formatHours(netTime), 5);
}

void sectionReceivedRow(std::string* out, int32_t kbRecd, int32_t kbTotal) {
  labelValueRow(out, 10, label(5, "MB Recd"), formatMegabytes(kbRecd), 17, label(5, "Total MB"),
                formatMegabytes(kbTotal), 5);
}

// Draws no rules around the block; the caller places them.
void summaryBlock(std::string* out, size_t a, std::string_view words, size_t b, const Totals& totals) {
  blankFramedLine(out);
  framedHeadingRow(out, a, words, b);
  blankFramedLine(out);
  totalSentRow(out, totals.kbSent, totals.netTime);
  totalReceivedRow(out, totals.kbRecd, totals.kbTotal);
  blankFramedLine(out);
  yearConnectsRow(out, totals.connects);
  blankFramedLine(out);
}

}  // namespace quillmere

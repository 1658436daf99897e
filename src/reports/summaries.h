// Totals over many records and the rows that show them: the sums every bulletin's summaries use,
// the rate of the reports over several records (the mean weighted by their counts), and the figure
// rows shared by several bulletins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/node_stats.h"

namespace quillmere {

// Sums over records: connections and kilobytes wrap past the 32-bit range (a busy hub's year runs
// far beyond the 16 bits of a record's count), and the net time is held to one decimal after every
// addition.
struct Totals {
  int32_t connects = 0;
  float netTime = 0;
  int32_t kbTotal = 0;
  int32_t kbSent = 0;
  int32_t kbRecd = 0;
};

/// Adds a record's connections, net time and kilobytes, in that order.
void addToTotals(Totals* totals, const NodeStats& record);
// The rate over several records: their rates weighted by their counts. A record of no
// connections (or a damaged, negative count) weighs nothing.
struct RateMean {
  double weighted = 0;  // the sum of rate x count
  int64_t connects = 0;
};
/// Takes a record's rate and count into the mean.
void addToRateMean(RateMean* mean, int32_t rate, int16_t connects);
/// The mean, to the nearest integer (halves to the even one); 0 when no record weighed.
int32_t rateOf(const RateMean& mean);

/// "Total MB Sent" and "Total Net Time (hrs)".
void totalSentRow(std::string* out, int32_t kbSent, float netTime);
/// "Total MB Recd" and "Total MB".
void totalReceivedRow(std::string* out, int32_t kbRecd, int32_t kbTotal);
/// A message figure in five columns: as padLong5 gives it, but "  n/a" for a 0 when the logs keep
/// no message counts (net.log's), where 0 would tell callers that no mail moved.
std::string messagesFigure(int32_t messages, bool messagesUnknown);
/// "Total Net Msgs" and "Avg Net CPS" as the daily bulletin shows them.
void totalMessagesRow(std::string* out, int32_t msgsNet, bool messagesUnknown, int32_t cpsValue);
/// "Total Connects" with 23 blanks before and 22 after (a month or a node's block).
void monthConnectsRow(std::string* out, int32_t connects);
/// "Total Connects" with 22 blanks before and 23 after (a day or a year).
void yearConnectsRow(std::string* out, int32_t connects);
/// A report section's sent row: sentWords ("MB Sent", "Mb Sent") and "Net Time (hrs)".
void sectionSentRow(std::string* out, std::string_view sentWords, int32_t kbSent, float netTime);
/// A report section's "MB Recd" and "Total MB" row.
void sectionReceivedRow(std::string* out, int32_t kbRecd, int32_t kbTotal);

/// A summary block: blank line, heading (a blanks, words, b blanks), blank line, the sent and
/// received rows, blank line, the year's connects row, blank line.
void summaryBlock(std::string* out, size_t a, std::string_view words, size_t b, const Totals& totals);

}  // namespace quillmere

/*
 * Turns one year's records into the text of three reports and names the files they go to; nothing
 * here reads or writes a file. Each text function first gathers its figures from the records, then
 * appends rows to one string: a page head, the sections with a rule between them, and a yearly
 * summary that ends the page. The node report shows records as they stand, while the other two sum
 * them into a Section per node or month. The yearly totals are added up beside the sections,
 * straight from the records, so a record that gets no section of its own can still count in the
 * summary.
 */
#include "reports/reports.h"

#include "records/bulletin_figures.h"
#include "records/dates.h"
#include "records/number_reading.h"
#include "records/number_text.h"
#include "records/sorts.h"
#include "reports/bulletin_shapes.h"
#include "reports/summaries.h"

namespace quillmere {

namespace {

// The sums a report keeps for one node or one month: the totals (counts in 32 bits), the network
// messages, and the rates as the mean weighted by their counts.
struct Section {
  Totals sums;
  int32_t msgsNet = 0;
  RateMean rate;
};

// The rate goes in with its record's connection count: 90 connections at 1000 and 10 at 2000 give
// 110000 / 100 = 1100, not the plain mean of 1500.
void addToSection(Section* section, const NodeStats& r) {
  addToTotals(&section->sums, r);
  addToRateMean(&section->rate, r.cpsValue, r.connects);
  section->msgsNet = wrapAdd32(section->msgsNet, r.msgsNet);
}

// The messages and rate row of the node and local-area reports.
void sectionMessagesRow(std::string* out, int32_t msgsNet, bool messagesUnknown, int32_t cpsValue) {
  labelValueRow(out, 9, label(5, "Net Msgs"), messagesFigure(msgsNet, messagesUnknown), 20, label(5, "Avg CPS"),
                padLong5(cpsValue), 7);
}

// Draws the rule above the block itself, so callers add none after their last section. With no
// sections at all the summary simply follows the page head.
void closingSummary(std::string* out, size_t a, const std::string& words, size_t b, const Totals& totals) {
  midRule(out);
  summaryBlock(out, a, words, b, totals);
  bottomRule(out);
}

}  // namespace

// Makes a section of each matching record, in file order: nothing is sorted or merged, so two
// records of the same month show as two sections. The rate is the record's own, with no mean to
// take.
std::string nodeReportText(const std::vector<NodeStats>& yearRecords, int16_t reportNode, int16_t reportYear,
                           bool messagesUnknown) {
  std::string nodeText = decimalText(reportNode);
  std::string yearText = decimalText(reportYear);
  std::vector<NodeStats> nodeMonths;
  Totals totals;
  for (const NodeStats& r : yearRecords) {
    if (r.node != reportNode) continue;
    nodeMonths.push_back(r);
    addToTotals(&totals, r);
  }
  std::string out;
  pageHead(&out, 24, 21, "Statistics for Node " + nodeText + " in " + yearText);
  for (size_t m = 0; m < nodeMonths.size(); ++m) {
    const NodeStats& r = nodeMonths[m];
    // The first section follows the page head directly; only later ones need a rule to part them.
    if (m > 0) midRule(&out);
    nodeRow(&out, r.node, r.connects);
    blankFramedLine(&out);
    framedHeadingRow(&out, 16, "Monthly Statistics for " + std::string(monthName(r.month)) + ", in " + yearText, 14);
    blankFramedLine(&out);
    sectionSentRow(&out, "MB Sent", r.kbSent, r.netTime);
    sectionReceivedRow(&out, r.kbRecd, r.kbTotal);
    sectionMessagesRow(&out, r.msgsNet, messagesUnknown, r.cpsValue);
    blankFramedLine(&out);
  }
  // Without a record of the node, the notice and the bottom rule end the page here, and no yearly
  // summary is shown. A record with 0 connections is still a record and does not lead here.
  if (nodeMonths.empty()) {
    framedRow(&out, blanks(12) + colour(5) + "There were no connections during this year." + blanks(12));
    blankFramedLine(&out);
    bottomRule(&out);
    return out;
  }
  closingSummary(&out, 16, "Yearly Summary for Node " + nodeText + " in " + yearText, 13, totals);
  return out;
}

// Works in passes: list the local nodes, sort them, then sum the records into sections that stand
// in the same order. Both node bounds are inclusive; a low bound above the high one matches no
// node and leaves the page head and a summary of zeros.
std::string localAreaReportText(const std::vector<NodeStats>& yearRecords, int16_t reportYear,
                                const std::string& areaCode, int16_t lowNode, int16_t highNode, bool messagesUnknown) {
  std::string yearText = decimalText(reportYear);
  auto isLocal = [&](const NodeStats& r) { return lowNode <= r.node && r.node <= highNode; };
  // List pass: one element per local node in the order first met, then in node order.
  std::vector<NodeStats> localNodes;
  // One flag for every 16-bit node number. Adding 32768 moves the range to 0 to 65535, so node
  // -32768 uses flag 0 and node 100 flag 32868.
  std::vector<bool> listed(65536, false);
  for (const NodeStats& r : yearRecords) {
    if (!isLocal(r) || listed[static_cast<size_t>(r.node + 32768)]) continue;
    listed[static_cast<size_t>(r.node + 32768)] = true;
    NodeStats element;
    element.node = r.node;
    localNodes.push_back(element);
  }
  sortByNode(&localNodes);
  // Maps a node to its place in localNodes. It has to be filled after the sort, which moves the
  // elements.
  std::vector<int32_t> elementOf(65536, -1);
  for (size_t i = localNodes.size(); i-- > 0;)
    elementOf[static_cast<size_t>(localNodes[i].node + 32768)] = static_cast<int32_t>(i);
  // Sum pass: every local record of the file, whatever its month.
  std::vector<Section> sections(localNodes.size());
  Totals totals;
  for (const NodeStats& r : yearRecords) {
    if (!isLocal(r)) continue;
    // The list pass used the same isLocal test, so each node reaching this line has an element and
    // the -1 is never used as an index.
    addToSection(&sections[static_cast<size_t>(elementOf[static_cast<size_t>(r.node + 32768)])], r);
    addToTotals(&totals, r);
  }
  std::string out;
  pageHead(&out, 16, 13, "Statistics by Month for Local " + areaCode + " Nodes for " + yearText);
  int sectionCount = 0;
  for (size_t i = 0; i < localNodes.size(); ++i) {
    const Section& e = sections[i];
    // A node whose counts sum to zero or less gets no section, though its records remain in the
    // totals. Hence the rule below depends on the sections shown so far, not on i.
    if (e.sums.connects <= 0) continue;
    if (++sectionCount > 1) midRule(&out);
    nodeRow(&out, localNodes[i].node, e.sums.connects);
    blankFramedLine(&out);
    framedHeadingRow(&out, 20, "Annual Statistics for " + yearText, 19);
    blankFramedLine(&out);
    sectionSentRow(&out, "Mb Sent", e.sums.kbSent, e.sums.netTime);
    sectionReceivedRow(&out, e.sums.kbRecd, e.sums.kbTotal);
    sectionMessagesRow(&out, e.msgsNet, messagesUnknown, rateOf(e.rate));
    blankFramedLine(&out);
  }
  closingSummary(&out, 11, "Yearly Summary for Local " + areaCode + " Nodes for " + yearText, 11, totals);
  return out;
}

std::string monthlyBreakdownText(const std::vector<NodeStats>& yearRecords, int16_t reportYear, bool messagesUnknown) {
  std::string yearText = decimalText(reportYear);
  // Thirteen elements let months 1 to 12 index directly; element 0 stays unused.
  Section monthTotals[13];
  Totals totals;
  for (const NodeStats& r : yearRecords) {
    // A record of a month outside the year counts in the yearly summary only.
    if (r.month >= 1 && r.month <= 12) addToSection(&monthTotals[r.month], r);
    addToTotals(&totals, r);
  }
  std::string out;
  pageHead(&out, 16, 22, "Statistics by Month for " + yearText);
  int sectionCount = 0;
  for (int m = 1; m <= 12; ++m) {
    const Section& month = monthTotals[m];
    if (month.sums.connects <= 0) continue;
    // If January had no traffic, February is the first section shown and gets no rule. The extra
    // blank line is needed because these sections open with a heading, not with a node row.
    if (++sectionCount > 1) {
      midRule(&out);
      blankFramedLine(&out);
    }
    framedHeadingRow(&out, 16, "Monthly Statistics for " + std::string(monthName(m)) + ", in " + yearText, 14);
    blankFramedLine(&out);
    sectionSentRow(&out, "MB Sent", month.sums.kbSent, month.sums.netTime);
    sectionReceivedRow(&out, month.sums.kbRecd, month.sums.kbTotal);
    // As wide as the row of sectionMessagesRow: the two blanks after each label make up for 18 and
    // 5 here against 20 and 7 there.
    labelValueRow(&out, 9, label(5, "Net Msgs") + "  ", messagesFigure(month.msgsNet, messagesUnknown), 18,
                  label(5, "Avg CPS") + "  ", padLong5(rateOf(month.rate)), 5);
    blankFramedLine(&out);
    monthConnectsRow(&out, month.sums.connects);
    blankFramedLine(&out);
  }
  closingSummary(&out, 21, "Yearly Summary for " + yearText, 21, totals);
  return out;
}

// The name is joined on as it is, so a directory passed in must already end in its separator.
std::string reportPath(const std::string& outputDir, const std::string& name) {
  return (outputDir.empty() ? std::string("NETLOG\\") : outputDir) + name;
}

std::string nodeReportPath(const std::string& outputDir, int16_t reportNode, int16_t reportYear) {
  // Built up piece by piece: GCC 12 warns falsely about "N" + a temporary string at -O3.
  std::string name = "N";
  name += decimalText(reportNode);
  name += ".";
  name += reportFileYear(reportYear);
  return reportPath(outputDir, name);
}

std::string localAreaReportPath(const std::string& outputDir, int16_t reportYear) {
  return reportPath(outputDir, "LOCALST." + reportFileYear(reportYear));
}

std::string monthlyBreakdownPath(const std::string& outputDir, int16_t reportYear) {
  return reportPath(outputDir, "YRSTAT." + reportFileYear(reportYear));
}

}  // namespace quillmere

// The three reports a sysop asks for on the command line: one node's year (/N), the local area's
// nodes (/L) and the year month by month (/Y), each made from the records of its year's NLYEAR.yy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

// messagesUnknown: the logs keep no message counts (net.log's), and a "Net Msgs" figure of 0
// shows as n/a.

/// The bytes of the node report from the records of the year's file, in file order.
std::string nodeReportText(const std::vector<NodeStats>& yearRecords, int16_t reportNode, int16_t reportYear,
                           bool messagesUnknown);
/// The bytes of the local-area report: one section per local node with traffic, in node order.
std::string localAreaReportText(const std::vector<NodeStats>& yearRecords, int16_t reportYear,
                                const std::string& areaCode, int16_t lowNode, int16_t highNode, bool messagesUnknown);
/// The bytes of the monthly breakdown: one section per month with traffic, January first.
std::string monthlyBreakdownText(const std::vector<NodeStats>& yearRecords, int16_t reportYear, bool messagesUnknown);

/// A report file's path: the /P directory + name, or NETLOG\ + name.
std::string reportPath(const std::string& outputDir, const std::string& name);
/// Where each report goes: N<node>.yy, LOCALST.yy and YRSTAT.yy with the report year's yy.
std::string nodeReportPath(const std::string& outputDir, int16_t reportNode, int16_t reportYear);
std::string localAreaReportPath(const std::string& outputDir, int16_t reportYear);
std::string monthlyBreakdownPath(const std::string& outputDir, int16_t reportYear);

}  // namespace quillmere

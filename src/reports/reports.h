// The three reports a sysop asks for on the command line: one node's year (/N), the local area's
// nodes (/L) and the year month by month (/Y). Each reads only the yearly node file of its year.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "records/run_settings.h"

namespace quillmere {

/// The bytes of the node report from the records of the year's file, in file order.
std::string nodeReportText(const std::vector<NodeStats>& yearRecords, int16_t reportNode, int16_t reportYear);
/// The bytes of the local-area report: one section per local node with traffic, in node order.
std::string localAreaReportText(const std::vector<NodeStats>& yearRecords, int16_t reportYear,
                                const std::string& areaCode, int16_t lowNode, int16_t highNode);
/// The bytes of the monthly breakdown: one section per month with traffic, January first.
std::string monthlyBreakdownText(const std::vector<NodeStats>& yearRecords, int16_t reportYear);

/// A report file's path: the /P directory + name, or NETLOG\ + name.
std::string reportPath(const std::string& outputDir, const std::string& name);

/// Each writes its report whole from NETLOG\NLYEAR.yy of the year (readers see the old report until
/// the new one is complete). False, with *err set, when the file cannot be read or the report not
/// written; an old report is then left in place.
bool writeNodeReport(const std::string& outputDir, int16_t reportNode, int16_t reportYear, std::string* err);
bool writeLocalAreaReport(const RunSettings& settings, int16_t reportYear, std::string* err);
bool writeMonthlyBreakdown(const std::string& outputDir, int16_t reportYear, std::string* err);

}  // namespace quillmere

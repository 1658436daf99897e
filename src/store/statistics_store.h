// Folding one log into the statistics files: NLMONTH.yy (all nodes of a month together) and
// NLYEAR.yy (one record per node and month). Each record carries a high-water mark, the date and
// time of the last connection added to it; what a node's connections of a month bring is added
// only past the mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/month_totals.h"
#include "records/node_stats.h"
#include "records/statistics_images.h"

namespace quillmere {

/// The record with what a node brings added: its node, date and time, sums, and the rate averaged
/// with the stored one (the node's alone when none is stored).
NodeStats addedRecord(const NodeStats& element, const NodeStats& record);

/// Sorts the log's month totals by last connection time (at their places in a table of tableSize)
/// and adds each, where it takes any connection, into its month's record of the held NLMONTH.yy of
/// its year, past the record's mark; the node's rate is first turned into its average. Touches no
/// file; the files must be held.
void updateMonthFile(std::vector<MonthTotals>* totals, std::vector<uint32_t>* places, size_t tableSize,
                     StatisticsFiles* files);

/// Adds each of the log's month totals, in their order, where it takes any connection, into its
/// (node, month) record of the held NLYEAR.yy of its year, past the record's mark; a node and month
/// without a record is appended. Touches no file; the files must be held.
void updateYearFile(std::vector<MonthTotals>* totals, int16_t systemYear, StatisticsFiles* files);

/// Replaces every changed file by its image, the monthly files first. A file that cannot be written
/// is told (the first such failure, in *err); the others are still written. Afterwards nothing is
/// changed any more.
bool saveStatisticsFiles(StatisticsFiles* files, std::string* err);

}  // namespace quillmere

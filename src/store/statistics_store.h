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

/// The record with what a node's month takes added (taken.cpsValue the sum of its connections'
/// rates): its node, date and time, the sums (the count stays at 32767 rather than wrap), and the
/// rate the mean over the record's connections and the ones taken, or the taken ones' average
/// (rounded down) when the record has none.
NodeStats addedRecord(const NodeStats& taken, const NodeStats& record);

/// Sorts the log's month totals by last connection time (at their places in a table of tableSize)
/// and adds each, where it takes any connection, into its month's record of the held NLMONTH.yy of
/// its year; the record's mark becomes the latest connection it holds. Touches no file; the files
/// must be held.
void updateMonthFile(std::vector<MonthTotals>* totals, std::vector<uint32_t>* places, size_t tableSize,
                     StatisticsFiles* files);

/// Adds each of the log's month totals, in their order, where it takes any connection, into its
/// (node, month) record of the held NLYEAR.yy of its year, past the record's mark; a node and month
/// without a record is appended. Touches no file; the files must be held.
void updateYearFile(std::vector<MonthTotals>* totals, int16_t systemYear, StatisticsFiles* files);

/// Replaces every changed file by its image, all of them or none: when one cannot be written, no
/// file is changed, and false is returned with *err naming it. Afterwards nothing is changed any
/// more. A run stopped during the renames, or one whose renames the disk refused twice (then
/// false, and *err says so), leaves a commit record in NETLOG, which completeInterruptedSave
/// completes.
bool saveStatisticsFiles(StatisticsFiles* files, std::string* err);
/// Completes the save of a run that was stopped while it renamed the statistics files into place,
/// from the commit record it left in NETLOG; nothing happens when there is none. The run calls it
/// with the NETLOG lock held, before it reads any statistics file. False, with *err naming the
/// record, when it cannot be completed or is no record the program wrote (then nothing is renamed
/// or deleted).
bool completeInterruptedSave(std::string* err);

}  // namespace quillmere

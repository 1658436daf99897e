// Folding one log into the statistics files: NLMONTH.yy (all nodes of a month together) and
// NLYEAR.yy (one record per node and month). Each record carries a high-water mark, the date and
// time of the last connection added to it; what a node's connections of a month bring is added
// only past the mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "store/statistics_files.h"

namespace quillmere {

// What one node's connections of one month in a log bring to the two statistics files. Each file
// takes only the connections after its record's mark as that mark stood before the log was folded,
// so a log read again after it grew adds just what is new, and each connection lands in the files
// of its own month and year.
struct MonthTotals {
  // What NLMONTH.yy takes: the node, year and month of the connections; the day, date and time of the
  // latest one it takes by the monthly order (day, then date, then time); sums over those it takes,
  // cpsValue their summed rate. All 0 when it takes none.
  NodeStats monthly;
  // What NLYEAR.yy takes, the same way by the yearly order (year first, then date, then time).
  NodeStats yearly;
  // The time of the last of the connections in file order: where they stand in the fold's order.
  Text8 lastTime{};
};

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
/// without a record is appended. The system year's file is held from then on whatever the log
/// brings, so that it exists, empty if need be, once the log is saved: loaded here when the fold
/// did not load it. False, with *err naming it, when it cannot be loaded.
bool updateYearFile(std::vector<MonthTotals>* totals, int16_t systemYear, StatisticsFiles* files, std::string* err);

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

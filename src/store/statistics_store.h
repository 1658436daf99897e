// Folding one parsed log into the statistics files: NLMONTH.yy (all nodes of a month together) and
// NLYEAR.yy (one record per node and month). Each record carries a high-water mark, the date and
// time of the last connection added to it; a node's totals of a log are added only past the mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ingest/node_table.h"
#include "records/node_stats.h"

namespace quillmere {

/// The monthly mark test: same date and a later time, otherwise a later day of the month.
bool passesMonthMark(const NodeStats& element, const NodeStats& record);
/// The yearly mark test: same date and a later time, otherwise a later date text.
bool passesYearMark(const NodeStats& element, const NodeStats& record);
/// The record with the element's totals added: its node, date and time, sums, and the rate
/// averaged with the stored one (the element's alone when none is stored).
NodeStats addedRecord(const NodeStats& element, const NodeStats& record);

/// Sorts the table by last connection time, replaces each node's summed rate by its average and
/// adds every node past its month's mark into NLMONTH.yy of the node's year (a missing file is made
/// with 12 cleared records). False, with *err set, when a file cannot be read or written, or is
/// damaged (its length is not a whole number of records); nothing more is written then.
bool updateMonthFile(std::vector<NodeStats>* nodes, std::string* err);

/// Adds every node with connections into its (node, month) record of NLYEAR.yy of the system year,
/// past the record's mark; a node and month without a record is appended. The file is created empty
/// when missing. False, with *err set, on a failure as for the monthly file.
bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, std::string* err);

}  // namespace quillmere

// Folding a log's connections into the node table: each node's connections by the month they fall
// in, and for each statistics file only those after its record's mark as it stood before this log,
// so that any number of runs over the same logs count every connection once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ingest/log_connection.h"
#include "ingest/node_table.h"
#include "records/day_totals.h"
#include "records/node_stats.h"
#include "store/statistics_files.h"
#include "store/statistics_store.h"

namespace quillmere {

// What the connections of one log are folded into. The statistics files give the marks, each
// group's when its first connection comes.
struct LogFold {
  int logNumber = 0;  // 2, 1 or 0; log 1 is yesterday's and feeds the day's totals
  int16_t systemYear = 0;
  NodeTable* table = nullptr;
  DayTotals* dailyTotals = nullptr;
  StatisticsFiles* statistics = nullptr;
  std::string err;  // why a statistics file could not be loaded; the fold takes nothing more then
  MarkFiles markFiles;
};

/// Adds one counted connection to its node's group of its month, to what each statistics file takes
/// of it and, for log 1, to the day's totals. False, with fold->err set, when a statistics file it
/// needs for the marks cannot be loaded.
bool foldConnection(const LogConnection& connection, LogFold* fold);

/// The groups of the table as the statistics files take them, with their places in a table of
/// *tableSize places: a node with groups of several months holds as many places, one after the other.
void monthTotalsOf(const NodeTable& table, std::vector<MonthTotals>* totals, std::vector<uint32_t>* places,
                   size_t* tableSize);

}  // namespace quillmere

// What one node's connections of one month in a log bring to the two statistics files. Each file
// takes only the connections after its record's mark as that mark stood before the log was folded,
// so a log read again after it grew adds just what is new, and each connection lands in the files
// of its own month and year.
#pragma once

#include "records/node_stats.h"

namespace quillmere {

struct MonthTotals {
  // What NLMONTH.yy takes: the node, year and month of the connections; the day, date and time of the
  // latest one it takes by the monthly order (day, then date, then time); sums over those it takes,
  // cpsValue their summed rate. connects 0 when it takes none.
  NodeStats monthly;
  // What NLYEAR.yy takes, the same way by the yearly order (year first, then date, then time).
  NodeStats yearly;
  // The time of the last of the connections in file order: where they stand in the fold's order.
  Text8 lastTime{};
};

}  // namespace quillmere

// The two orders of a list of records: by the time of the last connection and by node number.
// Both leave the order of the diminishing-gap exchange sort, whose exchanges decide where equal keys land.
#pragma once

#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// Sorts the records by lastTime (8 bytes compared as unsigned values), ascending, in place.
void sortByLastTime(std::vector<NodeStats>* records);
/// Sorts the records by node number (signed), ascending, in place.
void sortByNode(std::vector<NodeStats>* records);

}  // namespace quillmere

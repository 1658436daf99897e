// The two orders of a list of records: by the time of the last connection and by node number.
// Both leave the order of the diminishing-gap exchange sort, whose exchanges decide where equal keys land.
#pragma once

#include <cstdint>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// Sorts the records by lastTime (8 bytes compared as unsigned values), ascending, in place.
void sortByLastTime(std::vector<NodeStats>* records);
/// sortByLastTime over a table of tableSize records of which only these are held, each at its
/// place (all different, below tableSize); every other place holds a record whose lastTime is
/// eight zero bytes. The held records, with their places, end in the order the sort of the whole
/// table leaves them, and each place is then the record's place after that sort. The work grows
/// with the held records, not with the table.
void sortPlacedByLastTime(std::vector<NodeStats>* records, std::vector<uint32_t>* places, size_t tableSize);
/// The order sortPlacedByLastTime leaves, for records given by their keys (the lastTime texts as
/// textKey numbers): the indices of the records in their sorted order. Each place becomes that of
/// the record at its position after the sort.
std::vector<uint32_t> placedOrder(const std::vector<uint64_t>& keys, std::vector<uint32_t>* places, size_t tableSize);
/// Sorts the records by node number (signed), ascending, in place.
void sortByNode(std::vector<NodeStats>* records);

}  // namespace quillmere

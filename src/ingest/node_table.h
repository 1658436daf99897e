// The callout list (the nodes this BBS calls, from CALLOUT.NET) and the node table of the log
// being read: seeded with the callout nodes, grown by every node the log brings. No fixed size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

struct NodeTable {
  std::vector<NodeStats> elements;   // one per node of the log being read
  std::vector<int16_t> enteredNodes; // the nodes in the order they entered the table
  // node -> index + 1 of its first element, 0 for a free slot: open addressing over a power of
  // two of slots, at most half of them taken
  std::vector<int32_t> firstIndex;
};

/// The callout entry of one CALLOUT.NET line: a line that starts with "@" whose characters 2 to 6
/// read as a number above 0 (rounded, halves to even). False for every other line.
bool calloutEntry(std::string_view line, int16_t* node);
/// The entries of CALLOUT.NET in file order. A missing file is an empty list; one that exists but
/// cannot be read is a failure.
bool loadCalloutList(std::string_view dosPath, std::vector<int16_t>* calloutNodes, std::string* err);

/// Empties the table and seeds one element per callout entry (a node listed twice gets two).
void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes);
/// The index of the node's first element, appending an all-zero element for a node not yet there.
/// Valid only until the table is reordered.
size_t findOrAddNode(NodeTable* table, int16_t node);

}  // namespace quillmere

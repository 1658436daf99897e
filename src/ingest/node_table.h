// The callout list (the nodes this BBS calls, from CALLOUT.NET) and the node table of the log
// being read: seeded with the callout nodes, grown by every node the log brings. No fixed size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

struct LookupSlot {
  int32_t firstIndex = 0;
  int16_t node = 0;
};

struct NodeTable {
  std::vector<NodeStats> elements;    // one per node of the log being read
  std::vector<int16_t> enteredNodes;  // the nodes in the order they entered the table
  // node -> index + 1 of its first element, 0 for a free slot: open addressing over a power of
  // two of slots, at most half of them taken; the node beside it, so one look tells a slot
  std::vector<LookupSlot> slots;
};

/// The callout entry of one CALLOUT.NET line: a line that starts with "@" whose characters 2 to 6
/// read as a number above 0 (rounded, halves to even). False for every other line.
bool calloutEntry(std::string_view line, int16_t* node);
/// The entries of CALLOUT.NET in file order. A missing file is an empty list; one that exists but
/// cannot be read, or is no regular file, is a failure.
bool loadCalloutList(std::string_view dosPath, std::vector<int16_t>* calloutNodes, std::string* err);

/// Empties the table and seeds one element per callout entry (a node listed twice gets two).
void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes);
/// The slot of the lookup that holds the node, or the free slot where it would go. Nodes are looked
/// up by the number they entered with, which stays in place when the elements are reordered.
inline LookupSlot* slotOf(NodeTable* table, int16_t node) {
  size_t mask = table->slots.size() - 1;
  uint32_t hash = static_cast<uint32_t>(static_cast<uint16_t>(node)) * 2654435761u;
  for (size_t i = (hash >> 16) & mask;; i = (i + 1) & mask) {
    LookupSlot& slot = table->slots[i];
    if (slot.firstIndex == 0 || slot.node == node) return &slot;
  }
}

/// Appends an all-zero element for a node not yet in the table; its index.
size_t addNode(NodeTable* table, int16_t node);

/// The index of the node's first element, appending an all-zero element for a node not yet there.
/// Valid only until the table is reordered.
inline size_t findOrAddNode(NodeTable* table, int16_t node) {
  int32_t entry = slotOf(table, node)->firstIndex;
  return entry != 0 ? static_cast<size_t>(entry - 1) : addNode(table, node);
}

}  // namespace quillmere

// The callout list (the nodes this BBS calls, from CALLOUT.NET) and the node table of the log
// being read: a place for every callout entry, and one for every node the log brings. No fixed
// size, and memory only for the nodes that connect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

// A node's entry in the table's lookup.
struct LookupSlot {
  int32_t element = 0;  // index + 1 of the node's held element, 0 while it has none
  int32_t place = 0;    // index + 1 of the node's first place in the table, 0 for a free slot
  int16_t node = 0;
};

// The node table of the log being read. Every callout entry has a place in it, in list order (a
// node listed twice has two), and every node the log brings that the list lacks gets the next
// place after them, in the order of its first connection. A callout list may be long and most of
// its nodes silent, so only the places whose node has connections hold an element; every other
// place stands for an element with nothing in it but its node number, which sorts before every
// held one and which the folds pass over.
struct NodeTable {
  std::vector<NodeStats> elements;  // the held elements, in the order of their first connection
  std::vector<uint32_t> places;     // each held element's place
  size_t calloutCount = 0;          // the places of the callout entries: 0 to calloutCount - 1
  std::vector<int16_t> addedNodes;  // the nodes after the callout list, in the order they came
  // node -> its slot: open addressing over a power of two of slots, at most half of them taken;
  // the node beside it, so one look tells a slot
  std::vector<LookupSlot> slots;
  size_t slotsTaken = 0;
};

/// The callout entry of one CALLOUT.NET line: a line that starts with "@" whose characters 2 to 6
/// read as a number above 0 (rounded, halves to even). False for every other line.
bool calloutEntry(std::string_view line, int16_t* node);
/// The entries of CALLOUT.NET in file order, two bytes each. A missing file is an empty list; one
/// that exists but cannot be read, or is no regular file, is a failure.
bool loadCalloutList(std::string_view dosPath, std::vector<int16_t>* calloutNodes, std::string* err);

/// Empties the table and gives every callout entry its place; the first entry of a node listed
/// twice is the one its connections go to.
void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes);
/// The number of places: the callout entries, then the nodes the log added.
inline size_t tableSize(const NodeTable& table) { return table.calloutCount + table.addedNodes.size(); }

/// The slot of the lookup that holds the node, or the free slot where it would go.
inline LookupSlot* slotOf(NodeTable* table, int16_t node) {
  size_t mask = table->slots.size() - 1;
  uint32_t hash = static_cast<uint32_t>(static_cast<uint16_t>(node)) * 2654435761u;
  for (size_t i = (hash >> 16) & mask;; i = (i + 1) & mask) {
    LookupSlot& slot = table->slots[i];
    if (slot.place == 0 || slot.node == node) return &slot;
  }
}

/// Holds an all-zero element for a node that has none yet, at the node's callout place or, for a
/// node not on the list, at the next place after the list; its index.
size_t addNode(NodeTable* table, int16_t node);

/// The index of the node's held element, adding one for a node that has none yet. Valid only
/// until the table is reordered.
inline size_t findOrAddNode(NodeTable* table, int16_t node) {
  int32_t entry = slotOf(table, node)->element;
  return entry != 0 ? static_cast<size_t>(entry - 1) : addNode(table, node);
}

/// The nodes of the table in place order: the callout list, then the nodes the log added.
std::vector<int16_t> enteredNodes(const NodeTable& table, const std::vector<int16_t>& calloutNodes);

}  // namespace quillmere

/*
 * Reads the "@" entries of a callout list and keeps the node table that sorts a log's connections
 * into one group for each node and month. resetNodeTable must run before the first lookup, since
 * it allocates groupOfNode and sizes the slots, and again before each further log. A connection
 * looks first in groupOfNode; when that group is of another month, the node's ring is searched,
 * and only then is a group added. The slots lookup serves just to give a new group its node's
 * place.
 */
#include "ingest/node_table.h"

#include <algorithm>
#include <new>

#include "platform/files.h"
#include "records/number_reading.h"

namespace quillmere {

bool calloutEntry(std::string_view line, int16_t* node) {
  if (line.empty() || line[0] != '@') return false;
  // A line of "@" alone is in range for substr, which then gives an empty text.
  double value = textToNumber(line.substr(1, 5));
  return value > 0 && toInt16(value, node);
}

bool loadCalloutList(std::string_view dosPath, std::vector<int16_t>* calloutNodes, std::string* err) {
  calloutNodes->clear();
  // A directory or a FIFO of that name is no missing list: the list is there but cannot be read.
  bool exists = false;
  if (!platform::fileExists(dosPath, platform::FileRole::input, &exists, err)) return false;
  if (!exists) return true;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, platform::FileRole::input, &reader, err)) return false;
  for (platform::TextLine line; platform::readLine(&reader, &line, err);) {
    int16_t node = 0;
    if (calloutEntry(line.text, &node)) calloutNodes->push_back(node);
  }
  // The loop ends alike at the end of the list and on a read error; this tells them apart.
  return !reader.failed;
}

namespace {

// The most slots a lookup needs: twice the 65,536 node numbers there are.
constexpr size_t kMostSlots = size_t{1} << 17;

void insertSlot(NodeTable* table, const LookupSlot& entry) {
  LookupSlot* slot = slotOf(table, entry.node);
  // Overwriting a taken slot must not count twice, or the table would grow too early.
  if (slot->place == 0) ++table->slotsTaken;
  *slot = entry;
}

// Lays the lookup out again over the given number of slots.
void growLookup(NodeTable* table, size_t slots) {
  // A slot's position depends on the slot count, so the entries are set aside and probed afresh.
  // The count must stay a power of two, because slotOf masks with size - 1.
  std::vector<LookupSlot> old = std::move(table->slots);
  table->slots.assign(slots, LookupSlot{});
  table->slotsTaken = 0;
  for (const LookupSlot& entry : old) {
    if (entry.place != 0) insertSlot(table, entry);
  }
}

}  // namespace

void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes) {
  if (table->groupOfNode == nullptr) {
    table->groupOfNode.reset(static_cast<int32_t*>(std::calloc(kNodeNumbers, sizeof(int32_t))));
    if (table->groupOfNode == nullptr) throw std::bad_alloc();
  }
  // Must come before groups.clear(): the groups tell which entries of the index are set. The cast
  // maps node -1 to entry 65535.
  for (const MonthGroup& group : table->groups) table->groupOfNode[static_cast<uint16_t>(group.node)] = 0;
  table->groups.clear();
  table->places.clear();
  table->addedNodes.clear();
  table->calloutCount = calloutNodes.size();
  // The last log's size is kept: the next log most likely brings as many nodes.
  size_t slots = std::max<size_t>(table->slots.size(), 64);
  while (slots < kMostSlots && slots < 2 * (calloutNodes.size() + 1)) slots *= 2;
  // With 40 entries the loop wants at least 82 slots, so 64 becomes 128.
  table->slots.assign(slots, LookupSlot{});
  table->slotsTaken = 0;
  for (size_t k = 0; k < calloutNodes.size(); ++k) {
    LookupSlot* slot = slotOf(table, calloutNodes[k]);
    if (slot->place != 0) continue;  // listed before: the first entry takes the connections
    if (2 * (table->slotsTaken + 1) > table->slots.size()) {
      growLookup(table, table->slots.size() * 2);
      slot = slotOf(table, calloutNodes[k]);
    }
    *slot = LookupSlot{static_cast<int32_t>(k + 1), calloutNodes[k]};
    ++table->slotsTaken;
  }
}

size_t findOrAddOtherGroup(NodeTable* table, int16_t node, int16_t year, int16_t month, bool* added) {
  *added = false;
  // This reference stays good to the end: neither a grown lookup nor a longer groups vector moves
  // the index.
  int32_t& groupOfNode = table->groupOfNode[static_cast<uint16_t>(node)];
  int32_t current = groupOfNode - 1;
  if (current >= 0) {
    // The caller has already ruled out the current group, so the walk starts after it; a group
    // alone in its ring ends it at once.
    for (int32_t g = table->groups[static_cast<size_t>(current)].nextOfNode; g != current;
         g = table->groups[static_cast<size_t>(g)].nextOfNode) {
      const MonthGroup& other = table->groups[static_cast<size_t>(g)];
      if (other.year == year && other.month == month) {
        groupOfNode = g + 1;
        return static_cast<size_t>(g);
      }
    }
  }
  LookupSlot* slot = slotOf(table, node);
  if (slot->place == 0) {
    // At most half the slots are taken, so a probe always meets a free one: of 64 slots, the 33rd
    // node (66 > 64) doubles them.
    if (2 * (table->slotsTaken + 1) > table->slots.size()) {
      growLookup(table, table->slots.size() * 2);
      // Growing replaced the slots, so the old pointer no longer holds.
      slot = slotOf(table, node);
    }
    // Taken before the node joins addedNodes: with 3 callout entries and 1 added node it stores 5,
    // for place 4.
    slot->place = static_cast<int32_t>(tableSize(*table) + 1);
    slot->node = node;
    ++table->slotsTaken;
    table->addedNodes.push_back(node);
  }
  *added = true;
  int32_t index = static_cast<int32_t>(table->groups.size());
  MonthGroup group;
  group.node = node;
  group.year = year;
  group.month = month;
  // Into the node's ring after its current group, or a ring of its own.
  if (current >= 0) {
    // With A current in the ring A, B, a new C gives A, C, B and back to A.
    group.nextOfNode = table->groups[static_cast<size_t>(current)].nextOfNode;
    table->groups[static_cast<size_t>(current)].nextOfNode = index;
  } else {
    group.nextOfNode = index;
  }
  table->groups.push_back(group);
  table->places.push_back(static_cast<uint32_t>(slot->place - 1));
  groupOfNode = index + 1;
  return static_cast<size_t>(index);
}

// calloutNodes must be the list last given to resetNodeTable, so that index k is the node of place
// k; repeated entries stay in.
std::vector<int16_t> enteredNodes(const NodeTable& table, const std::vector<int16_t>& calloutNodes) {
  std::vector<int16_t> nodes;
  nodes.reserve(calloutNodes.size() + table.addedNodes.size());
  nodes.insert(nodes.end(), calloutNodes.begin(), calloutNodes.end());
  nodes.insert(nodes.end(), table.addedNodes.begin(), table.addedNodes.end());
  return nodes;
}

}  // namespace quillmere

// The callout list (the nodes this BBS calls, from CALLOUT.NET) and the node table of the log
// being read: a place for every callout entry, and one for every node the log brings. No fixed
// size, and memory only for the nodes that connect.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/marks.h"
#include "records/node_stats.h"
#include "records/number_text.h"
#include "store/statistics_files.h"

namespace quillmere {

// What a statistics file takes of a group: the connections (held at 32767, as a record's count
// is), and the record's seven counters in its order (msgsTotal, kbTotal, cpsValue, kbSent, kbRecd,
// msgsLocal, msgsNet), each wrapping round; a connection adds the same seven to both files' sums.
struct GroupSums {
  int32_t connects = 0;
  std::array<uint32_t, 7> counters{};
};

// One node's connections of one month (and year) in the log being read, and what each statistics
// file takes of them: only those after the file's record's mark as it stood before this log. For
// each file the sums of what it takes (connects 0 while it takes none) and where the latest of it
// stands by the file's own order.
// A group fills three whole cache lines (its points packed): measured on the bench's hub day, the
// least CPU of 40 interleaved runs is 36.6 ms so, 37.3 ms with the groups of 216 bytes on no line
// boundary.
struct alignas(64) MonthGroup {
  int16_t node = 0;
  int16_t year = 0;
  int16_t month = 0;
  int32_t nextOfNode = 0;  // the node's groups form a ring: the index of the next one (itself when alone)
  Text8 lastTime{};        // the last connection's in file order: where the group stands in the fold's order
  GroupMarks marks;        // the marks of its records of the two files
  GroupSums monthSums;     // NLMONTH.yy's
  TimeSum monthTime;
  MonthPoint monthLatest;
  GroupSums yearSums;  // NLYEAR.yy's
  TimeSum yearTime;
  YearPoint yearLatest;
  int16_t yearLatestDay = 0;
};

// A node's entry in the table's lookup of places.
struct LookupSlot {
  int32_t place = 0;  // index + 1 of the node's first place in the table, 0 for a free slot
  int16_t node = 0;
};

// The node numbers there are: a node's entry in the table's index of groups is its number as
// unsigned.
inline constexpr size_t kNodeNumbers = size_t{1} << 16;

// Gives back what calloc gave: the index of groups comes from it, cleared without a pass over it
// (a run of a few nodes touches a few of its pages).
struct CallocFree {
  void operator()(int32_t* block) const { std::free(block); }
};

// The node table of the log being read. Every callout entry has a place in it, in list order (a
// node listed twice has two), and every node the log brings that the list lacks gets the next
// place after them, in the order of its first connection. A callout list may be long and most of
// its nodes silent, so only nodes with connections hold groups; every other place stands for an
// element with nothing in it but its node number, which sorts before every held one and which the
// folds pass over. A node's connections of one month make one group; a log that runs across a month
// end gives such a node a group for each month, at its place one after the other.
struct NodeTable {
  std::vector<MonthGroup> groups;   // in the order of their first connections
  std::vector<uint32_t> places;     // each group's node's place
  size_t calloutCount = 0;          // the places of the callout entries: 0 to calloutCount - 1
  std::vector<int16_t> addedNodes;  // the nodes after the callout list, in the order they came
  // node -> index + 1 of the group its last connection went to, 0 while none: one entry for every
  // node number, so that a connection finds its group with one look (of the entries, only those of
  // the nodes with groups are cleared when the table is emptied)
  std::unique_ptr<int32_t[], CallocFree> groupOfNode;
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

/// findOrAddGroup where the node's last connection went to no group of that year and month: the
/// node's other groups are searched, and an empty one is added when none matches.
size_t findOrAddOtherGroup(NodeTable* table, int16_t node, int16_t year, int16_t month, bool* added);

/// The index of the group that takes the node's connections of that year and month, adding an empty
/// one (*added true) when there is none: at the node's callout place or, for a node not on the list,
/// at the next place after the list. Valid only until the table is reordered.
inline size_t findOrAddGroup(NodeTable* table, int16_t node, int16_t year, int16_t month, bool* added) {
  int32_t group = table->groupOfNode[static_cast<uint16_t>(node)];
  if (group != 0) {
    const MonthGroup& last = table->groups[static_cast<size_t>(group - 1)];
    if (last.year == year && last.month == month) {
      *added = false;
      return static_cast<size_t>(group - 1);
    }
  }
  return findOrAddOtherGroup(table, node, year, month, added);
}

/// Asks the processor to fetch the group the node's last connection went to, if any, so that it is
/// at hand when the node's next connection is folded: a hub's groups do not all fit the nearer
/// caches, and the nodes come in no order.
inline void prefetchGroupOf(const NodeTable& table, int16_t node) {
  static_assert(sizeof(MonthGroup) == 192, "a group fills three cache lines");
  int32_t group = table.groupOfNode[static_cast<uint16_t>(node)];
  if (group == 0) return;
  const char* bytes = reinterpret_cast<const char*>(&table.groups[static_cast<size_t>(group - 1)]);
  for (size_t at = 0; at < sizeof(MonthGroup); at += 64) __builtin_prefetch(bytes + at);
}

/// The nodes of the table in place order: the callout list, then the nodes the log added.
std::vector<int16_t> enteredNodes(const NodeTable& table, const std::vector<int16_t>& calloutNodes);

}  // namespace quillmere

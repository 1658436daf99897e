#include "records/sorts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "records/marks.h"

namespace quillmere {

namespace {

// Half of n, rounded to the nearest integer with a half going to the even one (3 -> 2, 1 -> 0).
size_t halfGap(size_t n) { return static_cast<size_t>(std::nearbyint(static_cast<double>(n) / 2.0)); }

// Each gap runs passes of neighbour exchanges over the chains of rows gap apart until a pass
// exchanges nothing; a pass stops at the row of the previous pass's last exchange, beyond which
// every chain is already in its final order. So each gap leaves every chain sorted, and since
// neighbours with equal keys are never exchanged, equal keys keep their order within a chain: the
// gap's result is each chain sorted stably. Inserting each row into its chain, past the greater
// keys only, gives that same order with far fewer moves than repeated passes. The records are
// moved by an index list with the keys beside it.
void gapSort(std::vector<NodeStats>* records, std::vector<uint64_t> keys) {
  size_t count = records->size();
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  for (size_t gap = halfGap(count); gap > 0; gap = halfGap(gap)) {
    for (size_t row = gap; row < count; ++row) {
      uint64_t key = keys[row];
      uint32_t item = order[row];
      size_t at = row;
      while (at >= gap && keys[at - gap] > key) {
        keys[at] = keys[at - gap];
        order[at] = order[at - gap];
        at -= gap;
      }
      keys[at] = key;
      order[at] = item;
    }
  }
  std::vector<NodeStats> sorted;
  sorted.reserve(count);
  for (uint32_t i : order) sorted.push_back((*records)[i]);
  *records = std::move(sorted);
}

// A held record in its chain: its key, its place and where it stands in the list.
struct Keyed {
  uint64_t key;
  uint64_t place;
  uint32_t record;
  bool operator<(const Keyed& other) const { return key != other.key ? key < other.key : place < other.place; }
};

uint64_t lastTimeKey(const NodeStats& r) { return textKey(r.lastTime); }

// Who stands at each place of the table: the record's index, or UINT32_MAX. False when a place
// lies outside the table or holds two records.
bool placeWho(const std::vector<uint64_t>& at, size_t tableSize, std::vector<uint32_t>* who) {
  who->assign(tableSize, UINT32_MAX);
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i] >= tableSize || (*who)[at[i]] != UINT32_MAX) return false;
    (*who)[at[i]] = static_cast<uint32_t>(i);
  }
  return true;
}

}  // namespace

void sortByLastTime(std::vector<NodeStats>* records) {
  std::vector<uint64_t> keys;
  keys.reserve(records->size());
  for (const auto& r : *records) keys.push_back(lastTimeKey(r));
  gapSort(records, std::move(keys));
}

namespace {

// placedOrder where most places of the table are held: the gap sort itself over the whole table,
// each row inserted into its chain past the greater keys only (see gapSort), the places not held
// with the key zero. The records' indices move with their keys.
std::vector<uint32_t> placedOrderOverTheTable(const std::vector<uint64_t>& keys, std::vector<uint32_t>* places,
                                              size_t tableSize, const std::vector<uint32_t>& who) {
  // Each place's key beside the record there, so that an insertion moves one pair.
  struct Placed {
    uint64_t key;
    uint32_t who;
  };
  std::vector<Placed> table(tableSize);
  for (size_t place = 0; place < tableSize; ++place) {
    table[place] = {who[place] != UINT32_MAX ? keys[who[place]] : 0, who[place]};
  }
  for (size_t gap = halfGap(tableSize); gap > 0; gap = halfGap(gap)) {
    for (size_t row = gap; row < tableSize; ++row) {
      Placed item = table[row];
      size_t at = row;
      while (at >= gap && table[at - gap].key > item.key) {
        table[at] = table[at - gap];
        at -= gap;
      }
      table[at] = item;
    }
  }
  std::vector<uint32_t> sorted;
  sorted.reserve(keys.size());
  for (size_t place = 0; place < tableSize; ++place) {
    if (table[place].who == UINT32_MAX) continue;
    (*places)[sorted.size()] = static_cast<uint32_t>(place);
    sorted.push_back(table[place].who);
  }
  return sorted;
}

}  // namespace

std::vector<uint32_t> placedOrder(const std::vector<uint64_t>& keys, std::vector<uint32_t>* places, size_t tableSize) {
  size_t count = keys.size();
  std::vector<uint64_t> at(places->begin(), places->end());
  // Where most places of the table are held (a hub's day: 5,000 records in 5,000 places), the gap
  // sort runs over the whole table. Measured on the bench's hub day, this sort took 27.7 million
  // instructions of a run's 438 million walked chain by chain as below, 10.0 million so with the
  // keys and the records in two lists, 6.4 million with each key beside its record.
  std::vector<uint32_t> who;
  if (count > 0 && tableSize <= 4 * count && placeWho(at, tableSize, &who)) {
    return placedOrderOverTheTable(keys, places, tableSize, who);
  }
  // A few records in a long table: each gap leaves every chain of places gap apart sorted stably
  // (see gapSort). In a chain, the records not held all have the least key, as a held record with a
  // zero key has: those keep their order at the chain's front, the held ones with a key above zero
  // follow them sorted. So the places of the held records are all there is to work out, chain by
  // chain.
  std::vector<std::pair<uint64_t, uint32_t>> byChain(count);  // (chain, place) packed, record
  std::vector<Keyed> raised;                                  // a chain's records with a key above zero
  for (size_t gap = halfGap(tableSize); gap > 0; gap = halfGap(gap)) {
    for (size_t i = 0; i < count; ++i) byChain[i] = {(at[i] % gap) << 32 | at[i], static_cast<uint32_t>(i)};
    std::sort(byChain.begin(), byChain.end());
    for (size_t first = 0; first < count;) {
      uint64_t chain = byChain[first].first >> 32;
      size_t last = first;
      while (last < count && byChain[last].first >> 32 == chain) ++last;
      size_t length = (tableSize - 1 - chain) / gap + 1;
      // Front: the zero keys keep their order, each moved up past the keyed records before it.
      raised.clear();
      for (size_t k = first; k < last; ++k) {
        uint32_t i = byChain[k].second;
        if (keys[i] == 0) {
          at[i] = chain + (at[i] / gap - raised.size()) * gap;
        } else {
          raised.push_back({keys[i], at[i], i});
        }
      }
      // Back: the keyed records by key, equal keys in their order, after all the zero keys.
      std::sort(raised.begin(), raised.end());
      size_t front = length - raised.size();
      for (size_t rank = 0; rank < raised.size(); ++rank) at[raised[rank].record] = chain + (front + rank) * gap;
      first = last;
    }
  }
  // The records in the order of their places.
  std::vector<std::pair<uint64_t, uint32_t>> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = {at[i], static_cast<uint32_t>(i)};
  std::sort(order.begin(), order.end());
  std::vector<uint32_t> sorted(count);
  for (size_t k = 0; k < count; ++k) {
    sorted[k] = order[k].second;
    (*places)[k] = static_cast<uint32_t>(order[k].first);
  }
  return sorted;
}

void sortPlacedByLastTime(std::vector<NodeStats>* records, std::vector<uint32_t>* places, size_t tableSize) {
  std::vector<uint64_t> keys;
  keys.reserve(records->size());
  for (const NodeStats& r : *records) keys.push_back(lastTimeKey(r));
  std::vector<NodeStats> sorted;
  sorted.reserve(records->size());
  for (uint32_t i : placedOrder(keys, places, tableSize)) sorted.push_back((*records)[i]);
  *records = std::move(sorted);
}

void sortByNode(std::vector<NodeStats>* records) {
  // Offset so that negative node numbers come first in the unsigned order.
  std::vector<uint64_t> keys;
  keys.reserve(records->size());
  for (const auto& r : *records) keys.push_back(static_cast<uint64_t>(r.node + 32768));
  gapSort(records, std::move(keys));
}

}  // namespace quillmere

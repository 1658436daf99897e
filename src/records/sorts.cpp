#include "records/sorts.h"

#include <cmath>
#include <cstdint>
#include <utility>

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

}  // namespace

void sortByLastTime(std::vector<NodeStats>* records) {
  // The 8 bytes read big-endian compare as the text does, byte by byte.
  std::vector<uint64_t> keys;
  keys.reserve(records->size());
  for (const auto& r : *records) {
    uint64_t key = 0;
    for (uint8_t b : r.lastTime) key = (key << 8) | b;
    keys.push_back(key);
  }
  gapSort(records, std::move(keys));
}

void sortByNode(std::vector<NodeStats>* records) {
  // Offset so that negative node numbers come first in the unsigned order.
  std::vector<uint64_t> keys;
  keys.reserve(records->size());
  for (const auto& r : *records) keys.push_back(static_cast<uint64_t>(r.node + 32768));
  gapSort(records, std::move(keys));
}

}  // namespace quillmere

#include "records/sorts.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace quillmere {

namespace {

// Half of n, rounded to the nearest integer with a half going to the even one (3 -> 2, 1 -> 0).
size_t halfGap(size_t n) {
  return static_cast<size_t>(std::nearbyint(static_cast<double>(n) / 2.0));
}

// Each gap runs passes over the list until a pass exchanges nothing; a pass stops at the row of the
// previous pass's last exchange. The records are moved by an index list with the keys beside it.
void gapSort(std::vector<NodeStats>* records, std::vector<uint64_t> keys) {
  size_t count = records->size();
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  for (size_t gap = halfGap(count); gap > 0; gap = halfGap(gap)) {
    size_t limit = count - gap;
    for (;;) {
      size_t lastSwap = 0;
      for (size_t row = 1; row <= limit; ++row) {
        if (keys[row - 1] > keys[row - 1 + gap]) {
          std::swap(keys[row - 1], keys[row - 1 + gap]);
          std::swap(order[row - 1], order[row - 1 + gap]);
          lastSwap = row;
        }
      }
      if (lastSwap == 0) break;
      limit = lastSwap;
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

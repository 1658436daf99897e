// The sorts insert each row into its chain of rows gap apart instead of running exchange passes
// over the chains until one exchanges nothing. Where equal keys land is part of what callers see,
// so the order must be the very one the passes give. The passes are kept here as they were first
// written, exchanging whole records, and both are run on the same lists: many equal keys, short
// and long lists, lists in order, in reverse and in runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "records/sorts.h"

namespace quillmere {
namespace {

int halfOf(int n) { return static_cast<int>(std::nearbyint(n / 2.0)); }

// The exchange passes on elements 1 to count of a list indexed from 1 (element 0 unused).
template <typename Greater>
void exchangePasses(std::vector<NodeStats>* list, int count, Greater greater) {
  std::vector<NodeStats>& a = *list;
  for (int gap = halfOf(count); gap > 0; gap = halfOf(gap)) {
    int limit = count - gap;
    for (;;) {
      int lastSwap = 0;
      for (int row = 1; row <= limit; ++row) {
        if (greater(a[row], a[row + gap])) {
          std::swap(a[row], a[row + gap]);
          lastSwap = row;
        }
      }
      if (lastSwap == 0) break;
      limit = lastSwap;
    }
  }
}

bool laterTime(const NodeStats& x, const NodeStats& y) {
  return std::memcmp(x.lastTime.data(), y.lastTime.data(), 8) > 0;
}

bool higherNode(const NodeStats& x, const NodeStats& y) { return x.node > y.node; }

// A list whose keys come from few values, so that most keys are shared; kbSent tells the records
// apart. pattern 0 is random, 1 in order, 2 in reverse, 3 in sorted runs with strays.
std::vector<NodeStats> listOf(size_t count, int distinctKeys, int pattern, std::mt19937* random) {
  std::vector<NodeStats> list(count);
  for (size_t i = 0; i < count; ++i) {
    int key = static_cast<int>((*random)() % static_cast<uint32_t>(distinctKeys));
    if (pattern == 1) key = static_cast<int>(i * distinctKeys / (count + 1));
    if (pattern == 2) key = static_cast<int>((count - i) * distinctKeys / (count + 1));
    if (pattern == 3 && (*random)() % 10 != 0) key = static_cast<int>((i % 50) * distinctKeys / 50);
    NodeStats& r = list[i];
    r.node = static_cast<int16_t>(key - distinctKeys / 2);
    int seconds = key * 7 % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    std::memcpy(r.lastTime.data(), text, 8);
    if ((*random)() % 20 == 0) r.lastTime.fill(0);  // a callout node the log never mentioned
    r.kbSent = static_cast<int32_t>(i);
  }
  return list;
}

std::vector<int32_t> identities(const std::vector<NodeStats>& list, size_t from) {
  std::vector<int32_t> ids;
  for (size_t i = from; i < list.size(); ++i) ids.push_back(list[i].kbSent);
  return ids;
}

void expectSameOrder(const std::vector<NodeStats>& list) {
  std::vector<NodeStats> byTime = list;
  std::vector<NodeStats> byNode = list;
  sortByLastTime(&byTime);
  sortByNode(&byNode);
  std::vector<NodeStats> passesByTime(1);
  passesByTime.insert(passesByTime.end(), list.begin(), list.end());
  std::vector<NodeStats> passesByNode = passesByTime;
  exchangePasses(&passesByTime, static_cast<int>(list.size()), laterTime);
  exchangePasses(&passesByNode, static_cast<int>(list.size()), higherNode);
  ASSERT_EQ(identities(byTime, 0), identities(passesByTime, 1)) << "by time, " << list.size() << " records";
  ASSERT_EQ(identities(byNode, 0), identities(passesByNode, 1)) << "by node, " << list.size() << " records";
  // The node table holds only the records of nodes with connections: the sort over their places
  // must leave them where the passes over the whole list do. Some records with a zero time are held
  // too (a connection whose time field is eight zero bytes).
  std::vector<NodeStats> held;
  std::vector<uint32_t> places;
  for (size_t i = 0; i < list.size(); ++i) {
    bool zero = list[i].lastTime == Text8{};
    if (!zero || i % 7 == 3) {
      held.push_back(list[i]);
      places.push_back(static_cast<uint32_t>(i));
    }
  }
  sortPlacedByLastTime(&held, &places, list.size());
  std::vector<int32_t> passesHeld;
  std::vector<uint32_t> passesPlaces;
  for (size_t k = 1; k < passesByTime.size(); ++k) {
    size_t was = static_cast<size_t>(passesByTime[k].kbSent);
    if (list[was].lastTime != Text8{} || was % 7 == 3) {
      passesHeld.push_back(passesByTime[k].kbSent);
      passesPlaces.push_back(static_cast<uint32_t>(k - 1));
    }
  }
  ASSERT_EQ(identities(held, 0), passesHeld) << "held by time, " << list.size() << " records";
  ASSERT_EQ(places, passesPlaces) << "held by time, " << list.size() << " records";
}

TEST(SortsAgainstTheExchangePasses, AFewHeldRecordsInALongTable) {
  // A callout list of a hundred thousand entries of which a few nodes connect.
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    std::vector<NodeStats> list(20000 + random() % 100000);
    for (size_t i = 0; i < list.size(); ++i) list[i].kbSent = static_cast<int32_t>(i);
    for (int n = 0; n < 60; ++n) {
      NodeStats& r = list[random() % list.size()];
      std::memcpy(r.lastTime.data(), round % 2 == 0 ? "01:00:00" : (random() % 2 ? "02:00:00" : "03:00:00"), 8);
    }
    expectSameOrder(list);
  }
}

TEST(SortsAgainstTheExchangePasses, ShortListsOfEveryLength) {
  std::mt19937 random(1);
  for (size_t count = 0; count <= 200; ++count) {
    for (int distinct : {1, 2, 3, 10, 1000}) {
      for (int pattern = 0; pattern < 4; ++pattern) expectSameOrder(listOf(count, distinct, pattern, &random));
    }
  }
}

TEST(SortsAgainstTheExchangePasses, LongListsAsAHubHasThem) {
  std::mt19937 random(2);
  for (size_t count : {999, 1000, 4999, 5000, 5001, 12345}) {
    for (int distinct : {3, 500, 86400}) {
      for (int pattern = 0; pattern < 4; ++pattern) expectSameOrder(listOf(count, distinct, pattern, &random));
    }
  }
}

TEST(SortsAgainstTheExchangePasses, TablesHeldInPartOnEitherSideOfTheWholeTablesSort) {
  // A callout list of which part connects: from a quarter of the places held up the sort runs over
  // the whole table, below that chain by chain; both must leave the passes' order.
  std::mt19937 random(4);
  for (size_t count : {400, 3001}) {
    for (int silentInTen : {5, 7, 8, 9}) {
      std::vector<NodeStats> list = listOf(count, 300, 0, &random);
      for (NodeStats& r : list) {
        if (static_cast<int>(random() % 10) < silentInTen) r.lastTime.fill(0);
      }
      expectSameOrder(list);
    }
  }
}

TEST(SortsAgainstTheExchangePasses, TheExampleOfTheEqualKeys) {
  // Keys B, A, A: the gap-2 pass exchanges the first and the third, so the former third comes first.
  std::vector<NodeStats> list(3);
  list[0].node = 2;
  list[1].node = 1;
  list[2].node = 1;
  for (size_t i = 0; i < 3; ++i) list[i].kbSent = static_cast<int32_t>(i + 1);
  sortByNode(&list);
  EXPECT_EQ(identities(list, 0), (std::vector<int32_t>{3, 2, 1}));
}

}  // namespace
}  // namespace quillmere

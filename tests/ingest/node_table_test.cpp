// The node table's lookup against the plain search it stands for: the first element, in index
// order, whose node is the one asked for; a node not there is appended.
#include "ingest/node_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quillmere {
namespace {

size_t searchedIndex(std::vector<int16_t>* nodes, int16_t node) {
  for (size_t k = 0; k < nodes->size(); ++k) {
    if ((*nodes)[k] == node) return k;
  }
  nodes->push_back(node);
  return nodes->size() - 1;
}

TEST(NodeTable, FindsTheFirstPlaceOfANodeAsASearchInIndexOrderWould) {
  std::mt19937 random(3021);
  NodeTable table;
  for (int log = 0; log < 40; ++log) {
    // Callout lists with repeats, nodes across the whole 16-bit range, logs of up to 9,000 nodes.
    std::vector<int16_t> callout;
    size_t calloutCount = log == 6 ? 50000 : random() % 60;
    for (size_t k = 0; k < calloutCount; ++k) callout.push_back(static_cast<int16_t>(random() % 200));
    resetNodeTable(&table, callout);
    ASSERT_EQ(tableSize(table), callout.size());
    ASSERT_TRUE(table.groups.empty());
    std::vector<int16_t> searched = callout;
    std::vector<bool> looked(65536, false);
    size_t held = 0;
    int spread = log % 3 == 0 ? 300 : 65536;
    size_t lookups = log % 5 == 0 ? 60000 : 2000;
    for (size_t n = 0; n < lookups; ++n) {
      int16_t node = static_cast<int16_t>(static_cast<int>(random() % static_cast<uint32_t>(spread)) - spread / 2);
      bool added = false;
      size_t group = findOrAddGroup(&table, node, 2026, 12, &added);
      ASSERT_EQ(table.places[group], searchedIndex(&searched, node)) << "log " << log << ", node " << node;
      ASSERT_EQ(table.groups[group].node, node);
      ASSERT_EQ(added, !looked[static_cast<uint16_t>(node)]);
      if (!looked[static_cast<uint16_t>(node)]) ++held;
      looked[static_cast<uint16_t>(node)] = true;
    }
    ASSERT_EQ(enteredNodes(table, callout), searched);
    ASSERT_EQ(tableSize(table), searched.size());
    // A group for each node that was looked up, none for the silent rest of the list.
    ASSERT_EQ(table.groups.size(), held);
  }
}

TEST(NodeTable, GivesEveryCalloutEntryAPlaceAndSendsARepeatedNodeToItsFirst) {
  NodeTable table;
  std::vector<int16_t> callout = {3021, 3050, 3021};
  resetNodeTable(&table, callout);
  EXPECT_EQ(tableSize(table), 3u);
  bool added = false;
  EXPECT_EQ(findOrAddGroup(&table, 3021, 2026, 12, &added), 0u);
  EXPECT_EQ(findOrAddGroup(&table, 1, 2026, 12, &added), 1u);
  EXPECT_EQ(findOrAddGroup(&table, 3050, 2026, 12, &added), 2u);
  EXPECT_EQ(findOrAddGroup(&table, 3021, 2026, 12, &added), 0u);
  EXPECT_FALSE(added);
  // Another month of a node is a group of its own at the node's place; each month finds its group.
  EXPECT_EQ(findOrAddGroup(&table, 3021, 2027, 1, &added), 3u);
  EXPECT_TRUE(added);
  EXPECT_EQ(findOrAddGroup(&table, 3021, 2026, 12, &added), 0u);
  EXPECT_EQ(findOrAddGroup(&table, 3021, 2027, 1, &added), 3u);
  EXPECT_FALSE(added);
  EXPECT_EQ(table.places, (std::vector<uint32_t>{0, 3, 1, 0}));
  EXPECT_EQ(enteredNodes(table, callout), (std::vector<int16_t>{3021, 3050, 3021, 1}));
}

TEST(NodeTable, ALongCalloutListTakesTwoBytesAnEntry) {
  // A million entries: the table's lookup is bounded by the node numbers there are, and the
  // elements by the nodes that connect.
  std::vector<int16_t> callout;
  for (int k = 0; k < 1000000; ++k) callout.push_back(static_cast<int16_t>(1 + k % 32767));
  NodeTable table;
  resetNodeTable(&table, callout);
  EXPECT_LE(table.slots.size(), size_t{1} << 17);
  bool added = false;
  for (int16_t node : {5, 32767, 4000}) findOrAddGroup(&table, node, 2026, 12, &added);
  EXPECT_EQ(table.groups.size(), 3u);
  EXPECT_EQ(table.places, (std::vector<uint32_t>{4, 32766, 3999}));
  EXPECT_EQ(tableSize(table), callout.size());
}

}  // namespace
}  // namespace quillmere

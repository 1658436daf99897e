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

TEST(NodeTable, FindsTheFirstElementOfANodeAsASearchInIndexOrderWould) {
  std::mt19937 random(3021);
  NodeTable table;
  for (int log = 0; log < 40; ++log) {
    // Callout lists with repeats, nodes across the whole 16-bit range, logs of up to 9,000 nodes.
    std::vector<int16_t> callout;
    size_t calloutCount = random() % 60;
    for (size_t k = 0; k < calloutCount; ++k) callout.push_back(static_cast<int16_t>(random() % 200));
    resetNodeTable(&table, callout);
    ASSERT_EQ(table.enteredNodes, callout);
    ASSERT_EQ(table.elements.size(), callout.size());
    std::vector<int16_t> searched = callout;
    int spread = log % 3 == 0 ? 300 : 65536;
    size_t lookups = log % 5 == 0 ? 60000 : 2000;
    for (size_t n = 0; n < lookups; ++n) {
      int16_t node = static_cast<int16_t>(static_cast<int>(random() % static_cast<uint32_t>(spread)) - spread / 2);
      ASSERT_EQ(findOrAddNode(&table, node), searchedIndex(&searched, node)) << "log " << log << ", node " << node;
    }
    ASSERT_EQ(table.enteredNodes, searched);
    ASSERT_EQ(table.elements.size(), searched.size());
  }
}

TEST(NodeTable, SeedsEveryCalloutEntryAndSendsARepeatedNodeToItsFirst) {
  NodeTable table;
  resetNodeTable(&table, {3021, 3050, 3021});
  ASSERT_EQ(table.elements.size(), 3u);
  EXPECT_EQ(table.elements[2].node, 3021);
  EXPECT_EQ(findOrAddNode(&table, 3021), 0u);
  EXPECT_EQ(findOrAddNode(&table, 3050), 1u);
  EXPECT_EQ(findOrAddNode(&table, 1), 3u);
  EXPECT_EQ(table.enteredNodes, (std::vector<int16_t>{3021, 3050, 3021, 1}));
}

}  // namespace
}  // namespace quillmere

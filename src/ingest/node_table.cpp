#include "ingest/node_table.h"

#include <algorithm>

#include "platform/files.h"
#include "records/numbers.h"

namespace quillmere {

bool calloutEntry(std::string_view line, int16_t* node) {
  if (line.empty() || line[0] != '@') return false;
  double value = textToNumber(line.substr(1, 5));
  return value > 0 && toInt16(value, node);
}

bool loadCalloutList(std::string_view dosPath, std::vector<int16_t>* calloutNodes, std::string* err) {
  calloutNodes->clear();
  // A directory or a FIFO of that name is no missing list: the list is there but cannot be read.
  bool exists = false;
  if (!platform::inputFileExists(dosPath, &exists, err)) return false;
  if (!exists) return true;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, &reader, err)) return false;
  platform::TextLine line;
  bool got = false;
  bool ok = true;
  while ((ok = platform::nextLine(&reader, &line, &got, err)) && got) {
    int16_t node = 0;
    if (calloutEntry(line.text, &node)) calloutNodes->push_back(node);
  }
  platform::closeLines(&reader);
  return ok;
}

namespace {

// Lays the lookup out again over the given number of slots, each node at its first element.
void rebuildLookup(NodeTable* table, size_t slots) {
  table->slots.assign(slots, LookupSlot{});
  for (size_t k = 0; k < table->enteredNodes.size(); ++k) {
    LookupSlot* slot = slotOf(table, table->enteredNodes[k]);
    if (slot->firstIndex == 0) *slot = LookupSlot{static_cast<int32_t>(k + 1), table->enteredNodes[k]};
  }
}

}  // namespace

void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes) {
  table->elements.assign(calloutNodes.size(), NodeStats{});
  table->enteredNodes = calloutNodes;
  for (size_t k = 0; k < calloutNodes.size(); ++k) table->elements[k].node = calloutNodes[k];
  // The last log's size is kept: the next log most likely brings as many nodes.
  size_t slots = std::max<size_t>(table->slots.size(), 64);
  while (slots < 2 * (calloutNodes.size() + 1)) slots *= 2;
  rebuildLookup(table, slots);
}

size_t addNode(NodeTable* table, int16_t node) {
  LookupSlot* slot = slotOf(table, node);
  if (2 * (table->enteredNodes.size() + 1) > table->slots.size()) {
    rebuildLookup(table, table->slots.size() * 2);
    slot = slotOf(table, node);
  }
  size_t index = table->elements.size();
  table->elements.push_back(NodeStats{});
  table->enteredNodes.push_back(node);
  *slot = LookupSlot{static_cast<int32_t>(index + 1), node};
  return index;
}

}  // namespace quillmere

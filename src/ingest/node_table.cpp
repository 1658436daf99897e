#include "ingest/node_table.h"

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
  bool exists = false;
  if (!platform::fileExists(dosPath, &exists, err)) return false;
  if (!exists) {
    // A directory of that name is no missing list: the BBS's list is there but cannot be read.
    bool directory = false;
    if (!platform::directoryExists(dosPath, &directory, err)) return false;
    if (directory) *err = std::string(dosPath) + ": cannot be read: it is a directory";
    return !directory;
  }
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

void resetNodeTable(NodeTable* table, const std::vector<int16_t>& calloutNodes) {
  // The lookup is filled once; afterwards only the entries of the nodes that entered it are cleared.
  if (table->firstIndex.size() != 65536) {
    table->firstIndex.assign(65536, -1);
  } else {
    for (int16_t node : table->enteredNodes) table->firstIndex[static_cast<size_t>(node + 32768)] = -1;
  }
  table->elements.assign(calloutNodes.size(), NodeStats{});
  table->enteredNodes = calloutNodes;
  for (size_t k = 0; k < calloutNodes.size(); ++k) {
    table->elements[k].node = calloutNodes[k];
    int32_t& first = table->firstIndex[static_cast<size_t>(calloutNodes[k] + 32768)];
    if (first < 0) first = static_cast<int32_t>(k);
  }
}

size_t findOrAddNode(NodeTable* table, int16_t node) {
  int32_t& first = table->firstIndex[static_cast<size_t>(node + 32768)];
  if (first >= 0) return static_cast<size_t>(first);
  first = static_cast<int32_t>(table->elements.size());
  table->elements.push_back(NodeStats{});
  table->enteredNodes.push_back(node);
  return static_cast<size_t>(first);
}

}  // namespace quillmere

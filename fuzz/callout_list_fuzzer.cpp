// CALLOUT.NET on arbitrary bytes: the list loaded from the file is exactly the entries of its
// lines, each read on its own, in file order.
#include "fuzz_support.h"
#include "ingest/node_table.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmere;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::filesystem::path file = fuzzing::scratchDir() / "CALLOUT.NET";
  fuzzing::writeBytes(file, bytes);
  std::vector<int16_t> loaded;
  std::string err;
  FUZZ_CHECK(loadCalloutList(file.string(), &loaded, &err));
  std::vector<int16_t> expected;
  for (const auto& line : fuzzing::plainLines(bytes, platform::LineReader::kKeptBytes)) {
    int16_t node = 0;
    if (calloutEntry(line.text, &node)) {
      FUZZ_CHECK(node >= 0);  // a value above 0 may round to 0 ("@.3")
      FUZZ_CHECK(line.text[0] == '@');
      expected.push_back(node);
    }
  }
  FUZZ_CHECK(loaded == expected);
  // The node table seeded with the list has a place per entry, duplicates included, and a node's
  // connections go to the place of its first entry.
  NodeTable table;
  resetNodeTable(&table, loaded);
  FUZZ_CHECK(tableSize(table) == loaded.size());
  for (size_t k = 0; k < loaded.size(); ++k) {
    bool added = false;
    size_t place = table.places[findOrAddGroup(&table, loaded[k], 2026, 12, &added)];
    FUZZ_CHECK(place <= k && loaded[place] == loaded[k]);
  }
  FUZZ_CHECK(tableSize(table) == loaded.size());
  return 0;
}

/*
 * Loads a file as bytes and cuts them into decoded records, leaving the caller's image untouched
 * when the read fails.
 */
#include "common/stats_records.h"

#include "common/tool_files.h"

namespace quillmere {

bool readStatsImage(const std::string& path, std::vector<uint8_t>* image, std::string* err) {
  std::string bytes;
  if (!readWholeFile(path, &bytes, err)) return false;
  image->assign(bytes.begin(), bytes.end());
  return true;
}

std::vector<NodeStats> wholeRecords(const std::vector<uint8_t>& image) {
  std::vector<NodeStats> records;
  // Adding before comparing avoids an unsigned underflow on images shorter than a record.
  for (size_t offset = 0; offset + kRecordSize <= image.size(); offset += kRecordSize) {
    records.push_back(decodeRecord(image.data() + offset));
  }
  return records;
}

}  // namespace quillmere

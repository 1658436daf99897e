// Statistics records as the bytes of a file and back, for tests that build or check whole files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere::testing {

/// The 58 bytes of one record, as a file holds them.
inline std::string recordBytes(const NodeStats& record) {
  RecordBytes bytes = encodeRecord(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

/// The image of a file of these records, in their order.
inline std::vector<uint8_t> imageOf(const std::vector<NodeStats>& records) {
  std::vector<uint8_t> image;
  for (const NodeStats& r : records) {
    RecordBytes bytes = encodeRecord(r);
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  return image;
}

/// The whole records of a file's bytes; a short last one is left out.
inline std::vector<NodeStats> recordsOf(const std::string& bytes) {
  std::vector<NodeStats> records;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    records.push_back(decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  }
  return records;
}

}  // namespace quillmere::testing

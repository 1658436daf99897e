// Statistics records as the bytes of a file and back, for tests that build or check whole files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere::testing {

/// What a node brings to a statistics file in a test: the date (mm/dd/yy, its month, day and year
/// read from it) and time of its latest connection, and for each connection 10 KB sent, a rate of
/// 2400 and 1.5 minutes in all.
inline NodeStats nodeTotals(int16_t node, const std::string& date, const std::string& time, int16_t connects = 1) {
  NodeStats e;
  e.node = node;
  e.lastDate = text8(date);
  e.lastTime = text8(time);
  e.month = static_cast<int16_t>(std::stoi(date.substr(0, 2)));
  e.day = static_cast<int16_t>(std::stoi(date.substr(3, 2)));
  e.year = static_cast<int16_t>(2000 + std::stoi(date.substr(6, 2)));
  e.connects = connects;
  e.kbSent = e.kbTotal = 10 * connects;
  e.cpsValue = 2400 * connects;
  e.netTime = 1.5f;
  return e;
}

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

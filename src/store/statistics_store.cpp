#include "store/statistics_store.h"

#include <map>
#include <unordered_map>

#include "platform/files.h"
#include "records/numbers.h"
#include "records/sorts.h"
#include "records/stats_file.h"

namespace quillmere {

namespace {

// One statistics file held in memory while a log is folded into it; every changed record is
// written back at once, with one write of its 58 bytes.
struct OpenStatsFile {
  platform::RecordFile file;
  std::vector<NodeStats> records;
};

bool openStatsFile(const std::string& dosPath, OpenStatsFile* open, std::string* err) {
  if (!platform::openForUpdate(dosPath, &open->file, err)) return false;
  std::vector<uint8_t> image;
  if (!platform::readAll(&open->file, &image, err)) return false;
  if (image.size() % kRecordSize != 0) {
    *err = dosPath + ": damaged statistics file: its length of " + std::to_string(image.size()) +
           " bytes is not a whole number of 58-byte records; it was left unchanged";
    return false;
  }
  int64_t count = recordCountOf(image.size());
  open->records.reserve(static_cast<size_t>(count));
  for (int64_t n = 1; n <= count; ++n) open->records.push_back(recordAt(image, n));
  return true;
}

bool writeRecord(OpenStatsFile* open, size_t index, const NodeStats& record, std::string* err) {
  RecordBytes bytes = encodeRecord(record);
  if (!platform::writeAt(&open->file, static_cast<uint64_t>(index) * kRecordSize, bytes.data(), bytes.size(), err)) {
    return false;
  }
  if (index >= open->records.size()) open->records.resize(index + 1);
  open->records[index] = record;
  return true;
}

// A new monthly file appears whole, with its 12 cleared records, or not at all.
bool createMonthFile(const std::string& dosPath, std::string* err) {
  std::string image;
  RecordBytes cleared = encodeRecord(clearedRecord());
  for (int m = 1; m <= 12; ++m) image.append(reinterpret_cast<const char*>(cleared.data()), cleared.size());
  return platform::writeFileAtomically(dosPath, image, err);
}

}  // namespace

bool passesMonthMark(const NodeStats& element, const NodeStats& record) {
  if (compareText8(element.lastDate, record.lastDate) == 0 && compareText8(element.lastTime, record.lastTime) > 0) {
    return true;
  }
  return element.day > record.day;
}

bool passesYearMark(const NodeStats& element, const NodeStats& record) {
  int dates = compareText8(element.lastDate, record.lastDate);
  return (dates == 0 && compareText8(element.lastTime, record.lastTime) > 0) || dates > 0;
}

NodeStats addedRecord(const NodeStats& element, const NodeStats& record) {
  NodeStats r = record;
  r.node = element.node;
  r.year = element.year;
  r.month = element.month;
  r.day = element.day;
  r.lastTime = element.lastTime;
  r.lastDate = element.lastDate;
  r.connects = wrapAdd16(record.connects, element.connects);
  r.netTime = roundTenths(static_cast<float>(static_cast<double>(element.netTime) + record.netTime));
  r.msgsTotal = wrapAdd32(record.msgsTotal, element.msgsTotal);
  r.kbTotal = wrapAdd32(record.kbTotal, element.kbTotal);
  if (record.cpsValue > 0) {
    r.cpsValue = floorToInt32(static_cast<double>(wrapAdd32(element.cpsValue, record.cpsValue)) / 2.0);
  } else {
    r.cpsValue = element.cpsValue;
  }
  r.kbSent = wrapAdd32(record.kbSent, element.kbSent);
  r.kbRecd = wrapAdd32(record.kbRecd, element.kbRecd);
  r.msgsLocal = wrapAdd32(record.msgsLocal, element.msgsLocal);
  r.msgsNet = wrapAdd32(record.msgsNet, element.msgsNet);
  return r;
}

bool updateMonthFile(std::vector<NodeStats>* nodes, std::string* err) {
  sortByLastTime(nodes);
  // The table may span a year end; each year's file is opened once for the whole log.
  std::map<std::string, OpenStatsFile> files;
  bool ok = true;
  for (NodeStats& element : *nodes) {
    if (element.connects <= 0) continue;
    // The node's average rate in this log, whether or not it reaches the monthly file.
    element.cpsValue = floorToInt32(static_cast<double>(element.cpsValue) / element.connects);
    // A damaged month outside the year has no monthly record; the yearly file still takes it.
    if (element.month < 1 || element.month > 12) continue;
    std::string path = monthlyFilePath(twoDigitYear(element.year));
    auto found = files.find(path);
    if (found == files.end()) {
      bool exists = false;
      if (!platform::fileExists(path, &exists, err)) return false;
      if (!exists && !createMonthFile(path, err)) return false;
      found = files.emplace(path, OpenStatsFile{}).first;
      if (!openStatsFile(path, &found->second, err)) {
        ok = false;
        break;
      }
    }
    OpenStatsFile& open = found->second;
    size_t index = static_cast<size_t>(element.month - 1);
    NodeStats record = index < open.records.size() ? open.records[index] : NodeStats{};
    if (!passesMonthMark(element, record)) continue;
    if (!writeRecord(&open, index, addedRecord(element, record), err)) {
      ok = false;
      break;
    }
  }
  for (auto& [path, open] : files) platform::closeRecordFile(&open.file);
  return ok;
}

bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, std::string* err) {
  OpenStatsFile open;
  std::string path = yearlyFilePath(twoDigitYear(systemYear));
  if (!openStatsFile(path, &open, err)) {
    platform::closeRecordFile(&open.file);
    return false;
  }
  // (node, month) -> the lowest record number that carries the pair.
  std::unordered_map<uint32_t, size_t> recordOf;
  recordOf.reserve(open.records.size() + nodes.size());
  auto keyOf = [](const NodeStats& r) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(r.node)) << 16) | static_cast<uint16_t>(r.month);
  };
  for (size_t i = 0; i < open.records.size(); ++i) recordOf.emplace(keyOf(open.records[i]), i);
  bool ok = true;
  for (const NodeStats& element : nodes) {
    if (element.connects <= 0) continue;
    auto found = recordOf.find(keyOf(element));
    size_t index = found != recordOf.end() ? found->second : open.records.size();
    NodeStats record = found != recordOf.end() ? open.records[index] : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(element, record)) continue;
    if (!writeRecord(&open, index, addedRecord(element, record), err)) {
      ok = false;
      break;
    }
    if (found == recordOf.end()) recordOf.emplace(keyOf(element), index);
  }
  platform::closeRecordFile(&open.file);
  return ok;
}

}  // namespace quillmere

#include "store/statistics_store.h"

#include <algorithm>
#include <map>

#include "platform/files.h"
#include "records/numbers.h"
#include "records/sorts.h"
#include "records/stats_file.h"

namespace quillmere {

namespace {

// One statistics file held in memory while a log is folded into it. Changed records are kept in
// the image, and the file is replaced by the image when the log is done.
struct OpenStatsFile {
  platform::RecordFile file;
  std::vector<uint8_t> image;
  size_t changedFrom = 0;  // record indices [changedFrom, changedTo) hold every change
  size_t changedTo = 0;
};

bool openStatsFile(const std::string& dosPath, OpenStatsFile* open, std::string* err) {
  if (!platform::openForUpdate(dosPath, &open->file, err)) return false;
  if (!platform::readAll(&open->file, &open->image, err)) return false;
  if (open->image.size() % kRecordSize != 0) {
    *err = dosPath + ": damaged statistics file: its length of " + std::to_string(open->image.size()) +
           " bytes is not a whole number of 58-byte records; it was left unchanged";
    return false;
  }
  return true;
}

size_t recordCount(const OpenStatsFile& open) {
  return open.image.size() / kRecordSize;
}

NodeStats storedRecord(const OpenStatsFile& open, size_t index) {
  return decodeRecord(open.image.data() + index * kRecordSize);
}

// Puts a record into the image at index, which is an existing record or the next one to append.
void changeRecord(OpenStatsFile* open, size_t index, const NodeStats& record) {
  if (index >= recordCount(*open)) open->image.resize((index + 1) * kRecordSize);
  RecordBytes bytes = encodeRecord(record);
  std::copy(bytes.begin(), bytes.end(), open->image.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize));
  if (open->changedFrom == open->changedTo) {
    open->changedFrom = index;
    open->changedTo = index + 1;
  } else {
    open->changedFrom = std::min(open->changedFrom, index);
    open->changedTo = std::max(open->changedTo, index + 1);
  }
}

// Closes the file with the log's changes in it. A run killed during a write that spans pages
// leaves the first pages written and the rest not, which cuts a record in two; so a changed file
// is replaced whole, and a killed run leaves it as it was or with all of the log's changes.
bool closeStatsFile(OpenStatsFile* open, std::string* err) {
  platform::closeRecordFile(&open->file);
  if (open->changedFrom == open->changedTo) return true;
  std::string_view image(reinterpret_cast<const char*>(open->image.data()), open->image.size());
  return platform::writeFileAtomically(open->file.dosPath, image, err);
}

// Where each (node, month) pair of a yearly file stands: the records are chained in file order
// by bucket, a bucket holding the records of a few nodes (node number modulo the bucket count,
// a power of two that grows with the file), each record's node and month beside it.
struct YearFileIndex {
  std::vector<int32_t> firstInBucket;
  std::vector<int32_t> nextInBucket;
  std::vector<int16_t> nodeOf;
  std::vector<int16_t> monthOf;
};

size_t bucketOf(const YearFileIndex& index, int16_t node) {
  return static_cast<uint16_t>(node) & (index.firstInBucket.size() - 1);
}

void indexYearFile(const OpenStatsFile& open, size_t appendsAtMost, YearFileIndex* index) {
  size_t count = recordCount(open);
  size_t buckets = 256;
  while (buckets < count + appendsAtMost && buckets < 65536) buckets *= 2;
  index->firstInBucket.assign(buckets, -1);
  index->nextInBucket.assign(count, -1);
  index->nodeOf.assign(count, 0);
  index->monthOf.assign(count, 0);
  // From the last record back, so that every chain runs in file order.
  for (size_t r = count; r-- > 0;) {
    NodeStats record = storedRecord(open, r);
    size_t bucket = bucketOf(*index, record.node);
    index->nextInBucket[r] = index->firstInBucket[bucket];
    index->firstInBucket[bucket] = static_cast<int32_t>(r);
    index->nodeOf[r] = record.node;
    index->monthOf[r] = record.month;
  }
}

// The lowest record number that carries the pair, -1 when none does.
int32_t findYearRecord(const YearFileIndex& index, int16_t node, int16_t month) {
  for (int32_t r = index.firstInBucket[bucketOf(index, node)]; r >= 0;
       r = index.nextInBucket[static_cast<size_t>(r)]) {
    if (index.nodeOf[static_cast<size_t>(r)] == node && index.monthOf[static_cast<size_t>(r)] == month) return r;
  }
  return -1;
}

// Puts an appended record at the end of its bucket's chain.
void indexAppended(YearFileIndex* index, int32_t r, int16_t node, int16_t month) {
  index->nextInBucket.push_back(-1);
  index->nodeOf.push_back(node);
  index->monthOf.push_back(month);
  int32_t* link = &index->firstInBucket[bucketOf(*index, node)];
  while (*link >= 0) link = &index->nextInBucket[static_cast<size_t>(*link)];
  *link = r;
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
      if (!platform::fileExists(path, &exists, err)) {
        ok = false;
        break;
      }
      if (!exists && !createMonthFile(path, err)) {
        ok = false;
        break;
      }
      found = files.emplace(path, OpenStatsFile{}).first;
      if (!openStatsFile(path, &found->second, err)) {
        ok = false;
        break;
      }
    }
    OpenStatsFile& open = found->second;
    size_t index = static_cast<size_t>(element.month - 1);
    NodeStats record = index < recordCount(open) ? storedRecord(open, index) : NodeStats{};
    if (!passesMonthMark(element, record)) continue;
    changeRecord(&open, index, addedRecord(element, record));
  }
  // The records changed before a failure are still written; the first failure is the one told.
  for (auto& [path, open] : files) {
    std::string closeErr;
    if (!closeStatsFile(&open, &closeErr) && ok) {
      ok = false;
      *err = closeErr;
    }
  }
  return ok;
}

bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, std::string* err) {
  OpenStatsFile open;
  std::string path = yearlyFilePath(twoDigitYear(systemYear));
  if (!openStatsFile(path, &open, err)) {
    platform::closeRecordFile(&open.file);
    return false;
  }
  YearFileIndex recordsOf;
  indexYearFile(open, nodes.size(), &recordsOf);
  for (const NodeStats& element : nodes) {
    if (element.connects <= 0) continue;
    int32_t found = findYearRecord(recordsOf, element.node, element.month);
    size_t index = found >= 0 ? static_cast<size_t>(found) : recordCount(open);
    NodeStats record = found >= 0 ? storedRecord(open, index) : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(element, record)) continue;
    changeRecord(&open, index, addedRecord(element, record));
    if (found < 0) indexAppended(&recordsOf, static_cast<int32_t>(index), element.node, element.month);
  }
  return closeStatsFile(&open, err);
}

}  // namespace quillmere

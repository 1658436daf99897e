#include "store/statistics_files.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/files.h"
#include "records/dates.h"

namespace quillmere {

std::string monthlyFilePath(std::string_view yy) { return "NETLOG\\NLMONTH." + std::string(yy); }

std::string yearlyFilePath(std::string_view yy) { return "NETLOG\\NLYEAR." + std::string(yy); }

int64_t recordCountOf(uint64_t lengthBytes) {
  uint64_t whole = lengthBytes / kRecordSize;
  uint64_t rest = lengthBytes % kRecordSize;
  if (rest * 2 > kRecordSize || (rest * 2 == kRecordSize && whole % 2 == 1)) ++whole;
  return static_cast<int64_t>(whole);
}

NodeStats recordAt(const std::vector<uint8_t>& image, int64_t n) {
  // A whole record is read where it lies; only a short last one is copied out and padded. (The
  // bulletin reads every record of the yearly file: measured on the bench's hub with its three
  // logs empty, a run takes 37.1 million instructions so, 41.5 million copying each record first;
  // its CPU time, 8.4 ms at least, is the same either way within what 21 runs tell apart.)
  if (n >= 1 && static_cast<uint64_t>(n) * kRecordSize <= image.size()) {
    return decodeRecord(image.data() + static_cast<uint64_t>(n - 1) * kRecordSize);
  }
  uint8_t bytes[kRecordSize] = {};
  if (n >= 1) {
    uint64_t offset = static_cast<uint64_t>(n - 1) * kRecordSize;
    if (offset < image.size()) {
      size_t available = image.size() - offset;
      std::memcpy(bytes, image.data() + offset, available < kRecordSize ? available : kRecordSize);
    }
  }
  return decodeRecord(bytes);
}

void imageRecords(const std::vector<uint8_t>& image, std::vector<NodeStats>* records) {
  int64_t count = recordCountOf(image.size());
  records->clear();
  records->reserve(static_cast<size_t>(count));
  for (int64_t n = 1; n <= count; ++n) records->push_back(recordAt(image, n));
}

namespace {

// A yearly file's path: its name begins with NLYEAR.; every other statistics file is monthly.
bool isYearlyPath(const std::string& dosPath) {
  size_t name = dosPath.find_last_of("\\/");
  return dosPath.compare(name == std::string::npos ? 0 : name + 1, 7, "NLYEAR.") == 0;
}

size_t bucketOf(const YearFileIndex& index, int16_t node, int16_t month) {
  uint32_t pair = static_cast<uint32_t>(static_cast<uint16_t>(node)) << 16 | static_cast<uint16_t>(month);
  return ((pair * 2654435761u) >> 8) & (index.firstInBucket.size() - 1);
}

void chainRecord(YearFileIndex* index, int32_t r) {
  const IndexedRecord& record = index->records[static_cast<size_t>(r)];
  size_t bucket = bucketOf(*index, record.node, record.month);
  int32_t last = index->lastInBucket[bucket];
  if (last < 0) {
    index->firstInBucket[bucket] = r;
  } else {
    index->records[static_cast<size_t>(last)].next = r;
  }
  index->lastInBucket[bucket] = r;
}

// Chains every record in file order over about a bucket a record, up to 2^20 buckets.
void rebuildChains(YearFileIndex* index) {
  size_t count = index->records.size();
  size_t buckets = 256;
  while (buckets < count && buckets < (size_t{1} << 20)) buckets *= 2;
  index->firstInBucket.assign(buckets, -1);
  index->lastInBucket.assign(buckets, -1);
  for (IndexedRecord& record : index->records) record.next = -1;
  for (size_t r = 0; r < count; ++r) chainRecord(index, static_cast<int32_t>(r));
}

void indexYearFile(HeldStatsFile* held) {
  YearFileIndex& index = held->index;
  index.records.assign(held->records, IndexedRecord{});
  for (size_t r = 0; r < held->records; ++r) {
    // Only the node and the month are needed, straight from their bytes, or from the padded record
    // of a file cut short.
    if ((r + 1) * kRecordSize <= held->image.size()) {
      const uint8_t* bytes = held->image.data() + r * kRecordSize;
      index.records[r].node = static_cast<int16_t>(littleEndian16(bytes));
      index.records[r].month = static_cast<int16_t>(littleEndian16(bytes + 4));
    } else {
      NodeStats record = heldRecord(*held, r);  // the padded last record of a file cut short
      index.records[r].node = record.node;
      index.records[r].month = record.month;
    }
  }
  rebuildChains(&index);
}

}  // namespace

void holdStatisticsFile(StatisticsFiles* files, const std::string& dosPath, std::vector<uint8_t> bytes, bool existed) {
  HeldStatsFile held;
  held.image = std::move(bytes);
  // A file cut inside a record (by a disk that filled up under another program, say) is read as
  // everywhere else: the count rounded, a short last record padded with zero bytes.
  held.records = static_cast<size_t>(recordCountOf(held.image.size()));
  held.existed = existed;
  held.changed = !existed;
  held.yearly = isYearlyPath(dosPath);
  if (held.yearly) {
    indexYearFile(&held);
  } else {
    // The marks of months 1 to 12 are all the folds read of it.
    held.found.assign(held.image.begin(),
                      held.image.begin() + static_cast<std::ptrdiff_t>(std::min(held.image.size(), 12 * kRecordSize)));
  }
  files->held[dosPath] = std::move(held);
}

std::vector<uint8_t> newMonthFileImage() {
  std::vector<uint8_t> image;
  RecordBytes cleared = encodeRecord(clearedRecord());
  for (int m = 1; m <= 12; ++m) image.insert(image.end(), cleared.begin(), cleared.end());
  return image;
}

HeldStatsFile* heldFile(StatisticsFiles* files, const std::string& dosPath) {
  auto found = files->held.find(dosPath);
  return found != files->held.end() ? &found->second : nullptr;
}

namespace {

HeldStatsFile* loadNewFile(const std::string& dosPath, StatisticsFiles* files, std::string* err) {
  bool exists = false;
  if (!platform::fileExists(dosPath, platform::FileRole::own, &exists, err)) return nullptr;
  std::vector<uint8_t> bytes;
  if (exists) {
    if (!platform::readFileBytes(dosPath, platform::FileRole::own, &bytes, err)) return nullptr;
  } else if (!isYearlyPath(dosPath)) {
    bytes = newMonthFileImage();
  }
  holdStatisticsFile(files, dosPath, std::move(bytes), exists);
  return heldFile(files, dosPath);
}

}  // namespace

HeldStatsFile* loadStatisticsFile(const std::string& dosPath, StatisticsFiles* files, std::string* err) {
  if (HeldStatsFile* held = heldFile(files, dosPath)) return held;
  // A file may be loaded while a log is folded, the first time its year comes: memory that runs out
  // is told as this file's.
  try {
    return loadNewFile(dosPath, files, err);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  *err = "out of memory while reading " + dosPath;
  return nullptr;
}

NodeStats heldRecord(const HeldStatsFile& held, size_t index) {
  return index < held.records ? recordAt(held.image, static_cast<int64_t>(index) + 1) : NodeStats{};
}

void changeHeldRecord(HeldStatsFile* held, size_t index, const NodeStats& record) {
  size_t end = (index + 1) * kRecordSize;
  if (held->image.size() < end) held->image.resize(end);
  RecordBytes bytes = encodeRecord(record);
  std::copy(bytes.begin(), bytes.end(), held->image.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize));
  if (index >= held->records) held->records = index + 1;
  held->changed = true;
}

int32_t findYearRecord(const HeldStatsFile& held, int16_t node, int16_t month) {
  const YearFileIndex& index = held.index;
  for (int32_t r = index.firstInBucket[bucketOf(index, node, month)]; r >= 0;) {
    const IndexedRecord& record = index.records[static_cast<size_t>(r)];
    if (record.node == node && record.month == month) return r;
    r = record.next;
  }
  return -1;
}

size_t appendYearRecord(HeldStatsFile* held, const NodeStats& record) {
  size_t r = held->records;
  changeHeldRecord(held, r, record);
  YearFileIndex& index = held->index;
  index.records.push_back(IndexedRecord{-1, record.node, record.month});
  // A file that grew well past its buckets gets more, so that chains stay short.
  if (index.records.size() > 4 * index.firstInBucket.size() && index.firstInBucket.size() < (size_t{1} << 20)) {
    rebuildChains(&index);
  } else {
    chainRecord(&index, static_cast<int32_t>(r));
  }
  return r;
}

namespace {

// Record index (from 0) of a held monthly file as the run found it, read as heldRecord reads.
NodeStats foundRecord(const HeldStatsFile& held, size_t index) {
  return index < static_cast<size_t>(recordCountOf(held.found.size()))
             ? recordAt(held.found, static_cast<int64_t>(index) + 1)
             : NodeStats{};
}

}  // namespace

// Every group of a log asks for its marks: a hub's log brings thousands. The months' marks are read
// once for each year, and a yearly record's from its two texts' bytes alone. Measured on the
// bench's hub day, a run takes 388 million instructions so, 392 million reading each group's
// records whole.
bool groupMarks(StatisticsFiles* files, MarkFiles* at, int16_t node, int16_t year, int16_t month, int16_t systemYear,
                GroupMarks* marks, std::string* err) {
  if (at->yearly == nullptr || at->year != year) {
    at->monthly = nullptr;
    at->yearly = loadStatisticsFile(yearlyFilePath(twoDigitYear(year)), files, err);
    if (at->yearly == nullptr) return false;
    at->year = year;
  }
  marks->monthFile = month >= 1 && month <= 12;
  if (marks->monthFile) {
    if (at->monthly == nullptr) {
      at->monthly = loadStatisticsFile(monthlyFilePath(twoDigitYear(year)), files, err);
      if (at->monthly == nullptr) return false;
      for (size_t m = 0; m < at->monthMarks.size(); ++m) at->monthMarks[m] = monthPoint(foundRecord(*at->monthly, m));
    }
    marks->month = at->monthMarks[static_cast<size_t>(month - 1)];
  }
  int32_t r = findYearRecord(*at->yearly, node, month);
  const std::vector<uint8_t>& image = at->yearly->image;
  if (r >= 0 && (static_cast<size_t>(r) + 1) * kRecordSize <= image.size()) {
    const uint8_t* bytes = image.data() + static_cast<size_t>(r) * kRecordSize;  // lastDate at 8, lastTime at 16
    Text8 lastDate;
    Text8 lastTime;
    std::memcpy(lastDate.data(), bytes + 8, lastDate.size());
    std::memcpy(lastTime.data(), bytes + 16, lastTime.size());
    marks->year = yearPoint(lastDate, lastTime, systemYear);
    return true;
  }
  NodeStats record = r >= 0 ? heldRecord(*at->yearly, static_cast<size_t>(r)) : clearedRecord();
  marks->year = yearPoint(record.lastDate, record.lastTime, systemYear);
  return true;
}

bool checkStatisticsFiles(int16_t thisYear, std::string_view reportYy, std::string* err) {
  std::vector<std::string> paths = {yearlyFilePath(twoDigitYear(thisYear)), monthlyFilePath(twoDigitYear(thisYear)),
                                    monthlyFilePath(twoDigitYear(thisYear - 1))};
  if (!reportYy.empty()) paths.push_back(yearlyFilePath(reportYy));
  for (const std::string& path : paths) {
    bool exists = false;
    if (!platform::fileExists(path, platform::FileRole::own, &exists, err)) return false;
  }
  return true;
}

bool savedImage(const StatisticsFiles& files, const std::string& dosPath, std::vector<uint8_t>* read,
                const std::vector<uint8_t>** image, bool* exists, std::string* err) {
  auto found = files.held.find(dosPath);
  if (found != files.held.end()) {
    // A held file exists once saved.
    *exists = true;
    *image = &found->second.image;
    return true;
  }
  read->clear();
  *image = read;
  if (!platform::fileExists(dosPath, platform::FileRole::own, exists, err)) return false;
  return !*exists || platform::readFileBytes(dosPath, platform::FileRole::own, read, err);
}

bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err) {
  std::vector<uint8_t> read;
  const std::vector<uint8_t>* image = nullptr;
  if (!savedImage(files, dosPath, &read, &image, exists, err)) return false;
  imageRecords(*image, records);
  return true;
}

}  // namespace quillmere

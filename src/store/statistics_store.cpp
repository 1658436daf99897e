#include "store/statistics_store.h"

#include <algorithm>
#include <map>

#include "platform/files.h"
#include "records/numbers.h"
#include "records/sorts.h"
#include "records/stats_file.h"

namespace quillmere {

namespace {

// The image of a file, read at its first use in the run; a missing file is created empty first.
bool heldFile(StatisticsFiles* files, const std::string& dosPath, HeldStatsFile** held, std::string* err) {
  auto found = files->held.find(dosPath);
  if (found != files->held.end()) {
    *held = &found->second;
    return true;
  }
  platform::RecordFile file;
  HeldStatsFile read;
  bool ok = platform::openForUpdate(dosPath, &file, err) && platform::readAll(&file, &read.image, err);
  platform::closeRecordFile(&file);
  if (!ok) return false;
  // A file cut inside a record (by a disk that filled up under another program, say) is read as
  // everywhere else: the count rounded, a short last record padded with zero bytes.
  read.records = static_cast<size_t>(recordCountOf(read.image.size()));
  *held = &files->held.emplace(dosPath, std::move(read)).first->second;
  return true;
}

size_t recordCount(const HeldStatsFile& held) { return held.records; }

NodeStats storedRecord(const HeldStatsFile& held, size_t index) {
  return recordAt(held.image, static_cast<int64_t>(index) + 1);
}

// Puts a record at its place in the image: an existing record, or the next one, appended. The
// record lies at index * 58 whatever the file's length, as a record written in place would.
void changeRecord(HeldStatsFile* held, size_t index, const NodeStats& record) {
  size_t end = (index + 1) * kRecordSize;
  if (held->image.size() < end) held->image.resize(end);
  RecordBytes bytes = encodeRecord(record);
  std::copy(bytes.begin(), bytes.end(), held->image.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize));
  if (index >= held->records) held->records = index + 1;
  held->changed = true;
}

size_t bucketOf(const YearFileIndex& index, int16_t node) {
  return static_cast<uint16_t>(node) & (index.firstInBucket.size() - 1);
}

void indexYearFile(const HeldStatsFile& open, size_t appendsAtMost, YearFileIndex* index) {
  size_t count = recordCount(open);
  size_t buckets = 256;
  while (buckets < count + appendsAtMost && buckets < 65536) buckets *= 2;
  index->firstInBucket.assign(buckets, -1);
  index->nextInBucket.assign(count, -1);
  index->nodeOf.assign(count, 0);
  index->monthOf.assign(count, 0);
  // From the last record back, so that every chain runs in file order.
  for (size_t r = count; r-- > 0;) {
    int16_t node = 0;
    int16_t month = 0;
    if ((r + 1) * kRecordSize <= open.image.size()) {
      // Only the node and the month are needed, straight from their bytes.
      const uint8_t* bytes = open.image.data() + r * kRecordSize;
      node = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
      month = static_cast<int16_t>(bytes[4] | (bytes[5] << 8));
    } else {
      NodeStats record = storedRecord(open, r);
      node = record.node;
      month = record.month;
    }
    size_t bucket = bucketOf(*index, node);
    index->nextInBucket[r] = index->firstInBucket[bucket];
    index->firstInBucket[bucket] = static_cast<int32_t>(r);
    index->nodeOf[r] = node;
    index->monthOf[r] = month;
  }
}

// The lowest record number that carries the pair, -1 when none does.
int32_t findYearRecord(const YearFileIndex& index, int16_t node, int16_t month) {
  for (int32_t r = index.firstInBucket[bucketOf(index, node)]; r >= 0; r = index.nextInBucket[static_cast<size_t>(r)]) {
    if (index.nodeOf[static_cast<size_t>(r)] == node && index.monthOf[static_cast<size_t>(r)] == month) return r;
  }
  return -1;
}

// Indexes a yearly file at its first fold (or ahead of it); appends keep the index up after that.
void ensureIndexed(HeldStatsFile* held, size_t appendsAtMost) {
  if (held->indexed) return;
  indexYearFile(*held, appendsAtMost, &held->index);
  held->indexed = true;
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

bool updateMonthFile(std::vector<NodeStats>* nodes, StatisticsFiles* files, std::string* err) {
  sortByLastTime(nodes);
  for (NodeStats& element : *nodes) {
    if (element.connects <= 0) continue;
    // The node's average rate in this log, whether or not it reaches the monthly file.
    element.cpsValue = floorToInt32(static_cast<double>(element.cpsValue) / element.connects);
    // A damaged month outside the year has no monthly record; the yearly file still takes it.
    if (element.month < 1 || element.month > 12) continue;
    // The table may span a year end; each year's file is read once for the whole run.
    std::string path = monthlyFilePath(twoDigitYear(element.year));
    HeldStatsFile* held = nullptr;
    if (files->held.count(path) == 0) {
      bool exists = false;
      if (!platform::fileExists(path, &exists, err)) return false;
      if (!exists && !createMonthFile(path, err)) return false;
    }
    if (!heldFile(files, path, &held, err)) return false;
    size_t index = static_cast<size_t>(element.month - 1);
    NodeStats record = index < recordCount(*held) ? storedRecord(*held, index) : NodeStats{};
    if (!passesMonthMark(element, record)) continue;
    changeRecord(held, index, addedRecord(element, record));
  }
  return true;
}

bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, StatisticsFiles* files, std::string* err) {
  HeldStatsFile* held = nullptr;
  if (!heldFile(files, yearlyFilePath(twoDigitYear(systemYear)), &held, err)) return false;
  ensureIndexed(held, nodes.size());
  YearFileIndex& recordsOf = held->index;
  for (const NodeStats& element : nodes) {
    if (element.connects <= 0) continue;
    int32_t found = findYearRecord(recordsOf, element.node, element.month);
    size_t index = found >= 0 ? static_cast<size_t>(found) : recordCount(*held);
    NodeStats record = found >= 0 ? storedRecord(*held, index) : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(element, record)) continue;
    changeRecord(held, index, addedRecord(element, record));
    if (found < 0) indexAppended(&recordsOf, static_cast<int32_t>(index), element.node, element.month);
  }
  return true;
}

namespace {

bool stageStatisticsFiles(const StatisticsFiles& files, std::vector<platform::StagedFile>* staged, std::string* err) {
  // A run killed during a write that spans pages leaves the first pages written and the rest not,
  // which cuts a record in two; so a changed file is replaced whole, and a killed run leaves it as
  // it was or with all of the run's changes. The monthly files go first, as in each log's fold.
  bool ok = true;
  staged->clear();
  for (const auto& [path, held] : files.held) {
    if (!held.changed) continue;
    std::string writeErr;
    std::string_view image(reinterpret_cast<const char*>(held.image.data()), held.image.size());
    platform::StagedFile file;
    if (platform::stageFile(path, image, &file, &writeErr)) {
      staged->push_back(std::move(file));
    } else if (ok) {
      ok = false;
      *err = writeErr;
    }
  }
  return ok;
}

bool commitStatisticsFiles(std::vector<platform::StagedFile>* staged, std::string* err) {
  bool ok = true;
  for (platform::StagedFile& file : *staged) {
    std::string writeErr;
    if (!platform::commitStagedFile(&file, &writeErr) && ok) {
      ok = false;
      *err = writeErr;
    }
  }
  staged->clear();
  return ok;
}

}  // namespace

bool writeStatisticsFiles(const StatisticsFiles& files, std::string* err) {
  std::vector<platform::StagedFile> staged;
  std::string commitErr;
  bool ok = stageStatisticsFiles(files, &staged, err);
  if (!commitStatisticsFiles(&staged, &commitErr) && ok) {
    ok = false;
    *err = commitErr;
  }
  return ok;
}

void markSaved(StatisticsFiles* files) {
  for (auto& [path, held] : files->held) held.changed = false;
}

void preloadYearFile(StatisticsFiles* files, int16_t systemYear, size_t appendsAtMost) {
  std::string path = yearlyFilePath(twoDigitYear(systemYear));
  bool exists = false;
  std::string err;
  HeldStatsFile* held = nullptr;
  if (!platform::fileExists(path, &exists, &err) || !exists || !heldFile(files, path, &held, &err)) return;
  ensureIndexed(held, appendsAtMost);
}

bool saveStatisticsFiles(StatisticsFiles* files, std::string* err) {
  bool ok = writeStatisticsFiles(*files, err);
  markSaved(files);
  return ok;
}

size_t changedBytes(const StatisticsFiles& files) {
  size_t bytes = 0;
  for (const auto& [path, held] : files.held) bytes += held.changed ? held.image.size() : 0;
  return bytes;
}

bool savedBytes(const StatisticsFiles& files, const std::string& dosPath, const std::vector<uint8_t>** image,
                std::vector<uint8_t>* read, bool* exists, std::string* err) {
  auto found = files.held.find(dosPath);
  if (found != files.held.end()) {
    // A held file exists (its first use created it when it was missing).
    *image = &found->second.image;
    *exists = true;
    return true;
  }
  read->clear();
  *image = read;
  if (!platform::fileExists(dosPath, exists, err)) return false;
  return !*exists || platform::readFileBytes(dosPath, read, err);
}

bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err) {
  const std::vector<uint8_t>* image = nullptr;
  std::vector<uint8_t> read;
  if (!savedBytes(files, dosPath, &image, &read, exists, err)) return false;
  imageRecords(*image, records);
  return true;
}

namespace {

// Saves the files after an update; after a failure what changed before it is still written, and
// the first failure is the one told.
bool saved(bool updated, StatisticsFiles* files, std::string* err) {
  std::string saveErr;
  if (!saveStatisticsFiles(files, &saveErr) && updated) {
    *err = saveErr;
    return false;
  }
  return updated;
}

}  // namespace

bool updateMonthFile(std::vector<NodeStats>* nodes, std::string* err) {
  StatisticsFiles files;
  return saved(updateMonthFile(nodes, &files, err), &files, err);
}

bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, std::string* err) {
  StatisticsFiles files;
  return saved(updateYearFile(nodes, systemYear, &files, err), &files, err);
}

}  // namespace quillmere

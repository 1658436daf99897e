#include "store/statistics_store.h"

#include <algorithm>
#include <map>

#include "platform/files.h"
#include "records/numbers.h"
#include "records/sorts.h"
#include "records/stats_file.h"

namespace quillmere {

namespace {

// The held image of a loaded file.
HeldStatsFile* heldFile(StatisticsFiles* files, const std::string& dosPath) {
  auto found = files->held.find(dosPath);
  return found != files->held.end() ? &found->second : nullptr;
}

// Loads a file unless the run holds it already; a missing one is held as the new file's bytes.
bool loadFile(StatisticsFiles* files, const std::string& dosPath, bool monthly, std::string* err) {
  bool exists = false;
  if (!platform::ownFileExists(dosPath, &exists, err)) return false;
  std::vector<uint8_t> bytes;
  if (exists) {
    if (!platform::readFileBytes(dosPath, &bytes, err)) return false;
  } else if (monthly) {
    bytes = newMonthFileImage();
  }
  holdStatisticsFile(files, dosPath, std::move(bytes), exists);
  return true;
}

// Adds a file to the list of those to load, unless it is held or listed already.
void addNeeded(std::vector<std::string>* needed, const StatisticsFiles& files, const std::string& path) {
  if (files.held.count(path) == 0 && std::find(needed->begin(), needed->end(), path) == needed->end()) {
    needed->push_back(path);
  }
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

// Puts an appended record at the end of its bucket's chain.
void indexAppended(YearFileIndex* index, int32_t r, int16_t node, int16_t month) {
  index->nextInBucket.push_back(-1);
  index->nodeOf.push_back(node);
  index->monthOf.push_back(month);
  int32_t* link = &index->firstInBucket[bucketOf(*index, node)];
  while (*link >= 0) link = &index->nextInBucket[static_cast<size_t>(*link)];
  *link = r;
}

}  // namespace

bool passesMonthMark(const NodeStats& element, const NodeStats& record) {
  if (compareText8(element.lastDate, record.lastDate) == 0 && compareText8(element.lastTime, record.lastTime) > 0) {
    return true;
  }
  return element.day > record.day;
}

namespace {

// A date text: digits in columns 1-2, 4-5 and 7-8 (mm/dd/yy).
bool isDateText(const Text8& date) {
  for (size_t column : {0, 1, 3, 4, 6, 7}) {
    if (date[column] < '0' || date[column] > '9') return false;
  }
  return true;
}

// The year of a date text's last two characters.
bool yearOfDate(const Text8& date, int16_t systemYear, int16_t* year) {
  return connectionYear(std::string_view(reinterpret_cast<const char*>(date.data()) + 6, 2), systemYear, year);
}

}  // namespace

bool passesYearMark(const NodeStats& element, const NodeStats& record, int16_t systemYear) {
  // In the first days of January last December's connections come into this year's file as
  // month-12 records; compared month first, such a mark (12/31/26) would hold back every December
  // date of this year before it. So the marks are ordered by their year first: dates (digits in
  // columns 1-2, 4-5 and 7-8) by the year of their two digits, then as the texts they are; any
  // other text (a cleared record's blanks, a damaged date) before every date, and among such texts
  // as they are. Within one year this is the text comparison, and being one order it lets a second
  // run over the same logs add nothing, also when a record sees dates of two years.
  int16_t elementYear = 0;
  int16_t recordYear = 0;
  bool elementDate = isDateText(element.lastDate) && yearOfDate(element.lastDate, systemYear, &elementYear);
  bool recordDate = isDateText(record.lastDate) && yearOfDate(record.lastDate, systemYear, &recordYear);
  if (elementDate != recordDate) return elementDate;
  if (elementDate && elementYear != recordYear) return elementYear > recordYear;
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

void holdStatisticsFile(StatisticsFiles* files, const std::string& dosPath, std::vector<uint8_t> bytes, bool existed) {
  HeldStatsFile held;
  held.image = std::move(bytes);
  // A file cut inside a record (by a disk that filled up under another program, say) is read as
  // everywhere else: the count rounded, a short last record padded with zero bytes.
  held.records = static_cast<size_t>(recordCountOf(held.image.size()));
  held.existed = existed;
  held.changed = !existed;
  files->held[dosPath] = std::move(held);
}

std::vector<uint8_t> newMonthFileImage() {
  std::vector<uint8_t> image;
  RecordBytes cleared = encodeRecord(clearedRecord());
  for (int m = 1; m <= 12; ++m) image.insert(image.end(), cleared.begin(), cleared.end());
  return image;
}

std::vector<std::string> statisticsFilesNeeded(const std::vector<NodeStats>& nodes, int16_t systemYear,
                                               const StatisticsFiles& files) {
  std::vector<std::string> needed;
  for (const NodeStats& element : nodes) {
    // The table may span a year end: each year of its connections has a monthly file.
    if (element.connects <= 0 || element.month < 1 || element.month > 12) continue;
    addNeeded(&needed, files, monthlyFilePath(twoDigitYear(element.year)));
  }
  addNeeded(&needed, files, yearlyFilePath(twoDigitYear(systemYear)));
  return needed;
}

bool loadStatisticsFile(const std::string& dosPath, StatisticsFiles* files, std::string* err) {
  if (files->held.count(dosPath) != 0) return true;
  bool monthly = dosPath.rfind(monthlyFilePath(""), 0) == 0;
  return loadFile(files, dosPath, monthly, err);
}

void updateMonthFile(std::vector<NodeStats>* nodes, std::vector<uint32_t>* places, size_t tableSize,
                     StatisticsFiles* files) {
  sortPlacedByLastTime(nodes, places, tableSize);
  for (NodeStats& element : *nodes) {
    if (element.connects <= 0) continue;
    // The node's average rate in this log, whether or not it reaches the monthly file.
    element.cpsValue = floorToInt32(static_cast<double>(element.cpsValue) / element.connects);
    // A damaged month outside the year has no monthly record; the yearly file still takes it.
    if (element.month < 1 || element.month > 12) continue;
    HeldStatsFile* held = heldFile(files, monthlyFilePath(twoDigitYear(element.year)));
    if (held == nullptr) continue;
    size_t index = static_cast<size_t>(element.month - 1);
    NodeStats record = index < recordCount(*held) ? storedRecord(*held, index) : NodeStats{};
    if (!passesMonthMark(element, record)) continue;
    changeRecord(held, index, addedRecord(element, record));
  }
}

void updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, StatisticsFiles* files) {
  HeldStatsFile* held = heldFile(files, yearlyFilePath(twoDigitYear(systemYear)));
  if (held == nullptr) return;
  if (!held->indexed) {
    indexYearFile(*held, nodes.size(), &held->index);
    held->indexed = true;
  }
  YearFileIndex& recordsOf = held->index;
  for (const NodeStats& element : nodes) {
    if (element.connects <= 0) continue;
    int32_t found = findYearRecord(recordsOf, element.node, element.month);
    size_t index = found >= 0 ? static_cast<size_t>(found) : recordCount(*held);
    NodeStats record = found >= 0 ? storedRecord(*held, index) : clearedRecord();
    // A record refused by the mark is not written; in particular no new record is appended.
    if (!passesYearMark(element, record, systemYear)) continue;
    changeRecord(held, index, addedRecord(element, record));
    if (found < 0) indexAppended(&recordsOf, static_cast<int32_t>(index), element.node, element.month);
  }
}

namespace {

// The commit record of the save, beside the statistics files.
constexpr char kCommitRecordName[] = ".quillmere-commit";
constexpr char kCommitRecordPath[] = "NETLOG\\.quillmere-commit";

// The files a commit record may name: the statistics files of every two-digit year.
std::vector<std::string> committedFileNames() {
  std::vector<std::string> names;
  for (int yy = 0; yy < 100; ++yy) {
    std::string digits = twoDigitYear(yy);
    names.push_back("NLMONTH." + digits);
    names.push_back("NLYEAR." + digits);
  }
  return names;
}

}  // namespace

bool saveStatisticsFiles(StatisticsFiles* files, std::string* err) {
  // A run killed during a write that spans pages leaves the first pages written and the rest not,
  // which cuts a record in two; so a changed file is replaced whole. And the files change
  // together or not at all: every file is staged before any takes its place, a file that cannot
  // be staged discards them all, and the renames are one step that a kill cannot split (the
  // commit record). The map's order puts the monthly files first.
  // What killed runs left of these files goes first, so that its room is free for the new copies.
  for (const auto& [path, held] : files->held) {
    if (held.changed) platform::removeLeftTemporaries(path);
  }
  std::vector<platform::StagedFile> staged;
  for (auto& [path, held] : files->held) {
    if (!held.changed) continue;
    std::string_view image(reinterpret_cast<const char*>(held.image.data()), held.image.size());
    staged.emplace_back();
    if (!platform::stageFile(path, image, &staged.back(), err)) return false;
  }
  if (!platform::commitStagedFiles(&staged, kCommitRecordName, err)) return false;
  for (auto& [path, held] : files->held) held.changed = false;
  return true;
}

bool completeInterruptedSave(std::string* err) {
  return platform::completeLeftCommit(kCommitRecordPath, committedFileNames(), err);
}

bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err) {
  auto found = files.held.find(dosPath);
  if (found != files.held.end()) {
    // A held file exists once saved.
    *exists = true;
    imageRecords(found->second.image, records);
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!platform::ownFileExists(dosPath, exists, err)) return false;
  if (*exists && !platform::readFileBytes(dosPath, &bytes, err)) return false;
  imageRecords(bytes, records);
  return true;
}

}  // namespace quillmere

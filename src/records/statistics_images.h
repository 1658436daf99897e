// The statistics files of a run held as images: each loaded once, changed in memory by every log's
// fold, and written back whole by one save at the end of the run. A file that was not on the disk
// appears only with that save, so a run stopped before it leaves the files as they were.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

// A record of a yearly file as its index knows it: its node and month, and the next record of its
// bucket in file order (-1 for none).
struct IndexedRecord {
  int32_t next = -1;
  int16_t node = 0;
  int16_t month = 0;
};
// Where each (node, month) pair of a yearly file stands: the records are chained in file order by
// bucket, a bucket holding a few pairs (a hash of the pair modulo the bucket count, a power of two
// that grows with the file).
struct YearFileIndex {
  std::vector<int32_t> firstInBucket;
  std::vector<int32_t> lastInBucket;
  std::vector<IndexedRecord> records;
};

struct HeldStatsFile {
  std::vector<uint8_t> image;
  std::vector<uint8_t> found;  // a monthly file's bytes as the run found them, whose marks its folds take
  size_t records = 0;          // the file's record count, raised by each append
  bool existed = false;        // the file was on the disk when loaded
  bool changed = false;        // the save writes the image (always for a file that did not exist)
  bool yearly = false;         // NLYEAR.yy, with its index
  YearFileIndex index;
};
struct StatisticsFiles {
  std::map<std::string, HeldStatsFile> held;  // by DOS path
};

/// Holds a file's bytes as loaded; for a file not on the disk (existed false) the bytes of the new
/// file, which the save then makes. A yearly file gets its index.
void holdStatisticsFile(StatisticsFiles* files, const std::string& dosPath, std::vector<uint8_t> bytes, bool existed);
/// The bytes a new monthly file starts with: 12 cleared records.
std::vector<uint8_t> newMonthFileImage();
/// Loads a statistics file unless the run holds it already, and gives it. A missing monthly file is
/// held as 12 cleared records, a missing yearly file as no records. Null, with *err set, when the
/// file exists but cannot be read, or is a link or no regular file.
HeldStatsFile* loadStatisticsFile(const std::string& dosPath, StatisticsFiles* files, std::string* err);
/// The held file of that path; null when the run does not hold it.
HeldStatsFile* heldFile(StatisticsFiles* files, const std::string& dosPath);

/// Record index (from 0) of a held file, a short last record padded with zero bytes; one beyond the
/// record count reads as zero bytes.
NodeStats heldRecord(const HeldStatsFile& held, size_t index);
/// Record index (from 0) of a held monthly file as the run found it, read as heldRecord reads.
NodeStats foundRecord(const HeldStatsFile& held, size_t index);
/// Puts a record at its place in the image: an existing record, or the next one, appended. The
/// record lies at index * 58 whatever the file's length, as a record written in place would.
void changeHeldRecord(HeldStatsFile* held, size_t index, const NodeStats& record);

/// The lowest record index of a held yearly file that carries the node and month, -1 when none does.
int32_t findYearRecord(const HeldStatsFile& held, int16_t node, int16_t month);
/// Appends a record to a held yearly file, its index kept up; the new record's index.
size_t appendYearRecord(HeldStatsFile* held, const NodeStats& record);

/// The records of a statistics file as a read of it after the save gives them: from the image when
/// the run holds the file, otherwise from the disk (*exists false for a missing file).
bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err);

}  // namespace quillmere

// Folding one parsed log into the statistics files: NLMONTH.yy (all nodes of a month together) and
// NLYEAR.yy (one record per node and month). Each record carries a high-water mark, the date and
// time of the last connection added to it; a node's totals of a log are added only past the mark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ingest/node_table.h"
#include "records/node_stats.h"

namespace quillmere {

/// The monthly mark test: same date and a later time, otherwise a later day of the month.
bool passesMonthMark(const NodeStats& element, const NodeStats& record);
/// The yearly mark test: same date and a later time, otherwise a later date text.
bool passesYearMark(const NodeStats& element, const NodeStats& record);
/// The record with the element's totals added: its node, date and time, sums, and the rate
/// averaged with the stored one (the element's alone when none is stored).
NodeStats addedRecord(const NodeStats& element, const NodeStats& record);

// Where each (node, month) pair of a yearly file stands: the records are chained in file order
// by bucket, a bucket holding the records of a few nodes (node number modulo the bucket count,
// a power of two that grows with the file), each record's node and month beside it.
struct YearFileIndex {
  std::vector<int32_t> firstInBucket;
  std::vector<int32_t> nextInBucket;
  std::vector<int16_t> nodeOf;
  std::vector<int16_t> monthOf;
};

// The statistics files while a run's logs are folded into them: each file is read at its first
// use, changed in memory by every log, and replaced whole once, when the logs are done.
struct HeldStatsFile {
  std::vector<uint8_t> image;
  size_t records = 0;  // the file's record count, raised by each append
  bool changed = false;
  bool indexed = false;  // a yearly file's index, built at its first fold and kept up by appends
  YearFileIndex index;
};
struct StatisticsFiles {
  std::map<std::string, HeldStatsFile> held;  // by DOS path
};

/// Sorts the table by last connection time, replaces each node's summed rate by its average and
/// adds every node past its month's mark into NLMONTH.yy of the node's year (a missing file is made
/// with 12 cleared records). False, with *err set, when a file cannot be read; nothing more is changed
/// then.
bool updateMonthFile(std::vector<NodeStats>* nodes, StatisticsFiles* files, std::string* err);

/// Adds every node with connections into its (node, month) record of NLYEAR.yy of the system year,
/// past the record's mark; a node and month without a record is appended. The file is created empty
/// when missing. False, with *err set, on a failure as for the monthly file.
bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, StatisticsFiles* files, std::string* err);

/// Replaces every changed file by its image. False, with *err set, at the first file that cannot be
/// written; the others are still written.
bool saveStatisticsFiles(StatisticsFiles* files, std::string* err);
/// saveStatisticsFiles but for marking the files saved: it only reads the images, so other
/// threads may read them meanwhile. Every changed file is written out beside itself first, then all
/// are put in place in their order; a file that cannot be written is told, the others still are.
bool writeStatisticsFiles(const StatisticsFiles& files, std::string* err);
/// After a save: no file is changed any more.
void markSaved(StatisticsFiles* files);
/// The bytes of the changed files: what saving them writes.
size_t changedBytes(const StatisticsFiles& files);

/// Reads the system year's yearly file ahead of its first fold, when it exists (a missing one is
/// made at the fold, as ever). A file that cannot be read is left for the fold to tell about.
void preloadYearFile(StatisticsFiles* files, int16_t systemYear, size_t appendsAtMost);

/// The records of a statistics file as a read of it after the save gives them: from the image when
/// the run holds the file, otherwise from the disk (*exists false for a missing file).
bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err);
/// The bytes savedRecords reads the records from: in *image, the held image, or *read filled from
/// the disk (empty, with *exists false, for a missing file). recordAt takes the records from them.
bool savedBytes(const StatisticsFiles& files, const std::string& dosPath, const std::vector<uint8_t>** image,
                std::vector<uint8_t>* read, bool* exists, std::string* err);

/// One log's fold into the monthly or the yearly file, saved at once; what changed before a
/// failure is still written.
bool updateMonthFile(std::vector<NodeStats>* nodes, std::string* err);
bool updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, std::string* err);

}  // namespace quillmere

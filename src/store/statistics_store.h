// Folding one parsed log into the statistics files: NLMONTH.yy (all nodes of a month together) and
// NLYEAR.yy (one record per node and month). Each record carries a high-water mark, the date and
// time of the last connection added to it; a node's totals of a log are added only past the mark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// The monthly mark test: same date and a later time, otherwise a later day of the month.
bool passesMonthMark(const NodeStats& element, const NodeStats& record);
/// The yearly mark test: same date and a later time, otherwise a later date text; and a record
/// whose date lies in an earlier year than the element's (both dates, their years read by the
/// nearest-year rule from the system year) is always passed.
bool passesYearMark(const NodeStats& element, const NodeStats& record, int16_t systemYear);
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

// The statistics files of a run, each held as an image: loaded before the folds, changed in memory
// by every log's fold, and written back whole by one save at the end of the run. A file that was not
// on the disk appears only with that save, so a run stopped before it leaves the files as they were.
struct HeldStatsFile {
  std::vector<uint8_t> image;
  size_t records = 0;    // the file's record count, raised by each append
  bool existed = false;  // the file was on the disk when loaded
  bool changed = false;  // the save writes the image (always for a file that did not exist)
  bool indexed = false;  // a yearly file's index, built at its first fold and kept up by appends
  YearFileIndex index;
};
struct StatisticsFiles {
  std::map<std::string, HeldStatsFile> held;  // by DOS path
};

/// Holds a file's bytes as loaded; for a file not on the disk (existed false) the bytes of the new
/// file, which the save then makes.
void holdStatisticsFile(StatisticsFiles* files, const std::string& dosPath, std::vector<uint8_t> bytes, bool existed);
/// The bytes a new monthly file starts with: 12 cleared records.
std::vector<uint8_t> newMonthFileImage();

/// The files that folding these nodes touches and the run does not hold yet, in the order they are
/// loaded: NLMONTH.yy of every year in which a node's last connection falls, then NLYEAR.yy of the
/// system year.
std::vector<std::string> statisticsFilesNeeded(const std::vector<NodeStats>& nodes, int16_t systemYear,
                                               const StatisticsFiles& files);
/// Loads a statistics file unless the run holds it already. A missing monthly file is held as 12
/// cleared records, a missing yearly file as no records. False, with *err set, when the file exists
/// but cannot be read, or is a link or no regular file.
bool loadStatisticsFile(const std::string& dosPath, StatisticsFiles* files, std::string* err);

/// Sorts the node table by last connection time (its held elements, at their places in a table of
/// tableSize), replaces each node's summed rate by its average and adds every node past its month's
/// mark into the held NLMONTH.yy of the node's year. Touches no file; the files must be loaded.
void updateMonthFile(std::vector<NodeStats>* nodes, std::vector<uint32_t>* places, size_t tableSize,
                     StatisticsFiles* files);

/// Adds every node with connections into its (node, month) record of the held NLYEAR.yy of the
/// system year, past the record's mark; a node and month without a record is appended. Touches no
/// file; the file must be loaded.
void updateYearFile(const std::vector<NodeStats>& nodes, int16_t systemYear, StatisticsFiles* files);

/// Replaces every changed file by its image, all of them or none: when one cannot be written, no
/// file is changed, and false is returned with *err naming it. Afterwards nothing is changed any
/// more. A run stopped during the renames leaves a commit record in NETLOG, which
/// completeInterruptedSave completes.
bool saveStatisticsFiles(StatisticsFiles* files, std::string* err);
/// Completes the save of a run that was stopped while it renamed the statistics files into place,
/// from the commit record it left in NETLOG; nothing happens when there is none. The run calls it
/// with the NETLOG lock held, before it reads any statistics file. False, with *err naming the
/// record, when it cannot be completed or is no record the program wrote (then nothing is renamed
/// or deleted).
bool completeInterruptedSave(std::string* err);

/// The records of a statistics file as a read of it after the save gives them: from the image when
/// the run holds the file, otherwise from the disk (*exists false for a missing file).
bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err);

}  // namespace quillmere

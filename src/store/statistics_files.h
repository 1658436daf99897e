// The statistics files: NLMONTH.yy (12 records, one per month, all nodes together) and NLYEAR.yy
// (one record per node and month, in the order first added), no header, no trailer. This module
// alone finds, reads and holds them: each is loaded once, when the run first needs it, changed in
// memory by every log's fold and written back whole by the save (statistics_store.h), so a file
// that was not on the disk appears only with that save. The fold asks it for the marks it folds
// against, the bulletins and reports for the records they show.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/marks.h"
#include "records/node_stats.h"

namespace quillmere {

/// "NETLOG\NLMONTH." + yy and "NETLOG\NLYEAR." + yy.
std::string monthlyFilePath(std::string_view yy);
std::string yearlyFilePath(std::string_view yy);

/// The number of records in a file of that length: length / 58 rounded, a half to the even number.
int64_t recordCountOf(uint64_t lengthBytes);
/// Record n (from 1) of a file image; a record beyond the end, or the short last one, is padded
/// with zero bytes.
NodeStats recordAt(const std::vector<uint8_t>& image, int64_t n);
/// Every record of a file image, in file order, by the rules of recordCountOf and recordAt.
void imageRecords(const std::vector<uint8_t>& image, std::vector<NodeStats>* records);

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
/// Puts a record at its place in the image: an existing record, or the next one, appended. The
/// record lies at index * 58 whatever the file's length, as a record written in place would.
void changeHeldRecord(HeldStatsFile* held, size_t index, const NodeStats& record);

/// The lowest record index of a held yearly file that carries the node and month, -1 when none does.
int32_t findYearRecord(const HeldStatsFile& held, int16_t node, int16_t month);
/// Appends a record to a held yearly file, its index kept up; the new record's index.
size_t appendYearRecord(HeldStatsFile* held, const NodeStats& record);

// The marks a node's connections of one month are folded against.
struct GroupMarks {
  YearPoint year;          // its (node, month) record's in NLYEAR.yy as it stands before this log
  bool monthFile = false;  // a month 1 to 12, which NLMONTH.yy has a record for
  MonthPoint month;        // the month's record's in NLMONTH.yy as the run found it
};
// The files of the year whose marks were asked for last: most groups of a log are of one year.
struct MarkFiles {
  int16_t year = 0;
  HeldStatsFile* monthly = nullptr;  // null until a month 1 to 12 of that year comes
  HeldStatsFile* yearly = nullptr;
  std::array<MonthPoint, 12> monthMarks;  // the monthly file's marks as the run found it, once monthly is loaded
};
/// The marks of the node's connections of that month and year: the yearly one from the (node,
/// month) record as it stands (a record the file does not have yet is the cleared record it starts
/// from), read by the system year; the monthly one from the month's record as the run found it.
/// The files of a year are loaded when first asked for, the yearly one first, and the monthly one
/// only for a month it has a record for. False, with *err set, when one cannot be loaded.
bool groupMarks(StatisticsFiles* files, MarkFiles* at, int16_t node, int16_t year, int16_t month, int16_t systemYear,
                GroupMarks* marks, std::string* err);

/// False, with *err naming the file, when a statistics file the run will read or replace is a link
/// or not a regular file: this year's two files, last year's monthly file and, when reportYy is not
/// empty, the yearly file of that year's reports. Reads no file.
bool checkStatisticsFiles(int16_t thisYear, std::string_view reportYy, std::string* err);
/// The records of a statistics file as a read of it after the save gives them: from the image when
/// the run holds the file, otherwise from the disk (*exists false for a missing file).
bool savedRecords(const StatisticsFiles& files, const std::string& dosPath, std::vector<NodeStats>* records,
                  bool* exists, std::string* err);
/// The bytes of a statistics file as a read of it after the save gives them, to be read record by
/// record (recordCountOf, recordAt): *image points at the held image when the run holds the file,
/// otherwise at *read, which takes the file's bytes (none, and *exists false, for a missing file).
bool savedImage(const StatisticsFiles& files, const std::string& dosPath, std::vector<uint8_t>* read,
                const std::vector<uint8_t>** image, bool* exists, std::string* err);

}  // namespace quillmere

// The two statistics files: NLMONTH.yy (12 records, one per month, all nodes together) and
// NLYEAR.yy (one record per node and month, in the order first added). No header, no trailer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// "NETLOG\NLMONTH." + yy and "NETLOG\NLYEAR." + yy.
std::string monthlyFilePath(std::string_view yy);
std::string yearlyFilePath(std::string_view yy);

/// The year part of a report's file names and of the year check before a report: the last two
/// characters of the year's decimal text (1994 -> "94", a year typed as 5 -> "5").
std::string reportFileYear(int32_t year);

/// The number of records in a file of that length: length / 58 rounded, a half to the even number.
int64_t recordCountOf(uint64_t lengthBytes);
/// Record n (from 1) of a file image; a record beyond the end, or the short last one, is padded
/// with zero bytes.
NodeStats recordAt(const std::vector<uint8_t>& image, int64_t n);
/// Every record of a file image, in file order, by the rules of recordCountOf and recordAt.
void imageRecords(const std::vector<uint8_t>& image, std::vector<NodeStats>* records);

/// Every record of a statistics file, in file order. A missing file reads as no records, with
/// *exists false. False, with *err set, when the file exists but cannot be read.
bool readStatsFile(std::string_view dosPath, std::vector<NodeStats>* records, bool* exists, std::string* err);

}  // namespace quillmere

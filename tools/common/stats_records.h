// The records of a statistics file (NLMONTH.yy or NLYEAR.yy) read whole from a host path, as the
// tools take them to export, check or chart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// The bytes of the statistics file at a host path; false, with *err as readWholeFile says it.
bool readStatsImage(const std::string& path, std::vector<uint8_t>* image, std::string* err);

/// Every whole 58-byte record of a file image, in file order; a short tail is left out.
std::vector<NodeStats> wholeRecords(const std::vector<uint8_t>& image);

}  // namespace quillmere

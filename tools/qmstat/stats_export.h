// The records of a statistics file (NLMONTH.yy or NLYEAR.yy) for a spreadsheet or a script:
// CSV with a header row, or JSON, one row or object per record in file order.
#pragma once

#include <string>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// A date or time field as text: the bytes up to the first zero byte, trailing blanks dropped, as UTF-8.
std::string fieldText(const Text8& text);

/// A header row (record, node, year, month, day, lastDate, lastTime, connects, netTime and the seven
/// counters in storage order), then one row per record numbered from 1; LF line ends.
std::string csvOf(const std::vector<NodeStats>& records);

/// A JSON array of one object per record with the CSV's names as keys; a netTime that is not a
/// finite number (a damaged record) is null.
std::string jsonOf(const std::vector<NodeStats>& records);

}  // namespace quillmere

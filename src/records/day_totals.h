// Yesterday's log summed over all nodes, for the daily bulletin's first section. A hub's day runs
// to more connections than a record's 16-bit count holds, and their rates to more than 32 bits, so
// the day keeps wider sums than the statistics records.
#pragma once

#include <cstdint>

namespace quillmere {

struct DayTotals {
  // the date of the last counted connection in file order; all 0 while none was counted
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  int32_t connects = 0;
  float netTime = 0;  // minutes, held to one decimal after every addition
  int32_t kbTotal = 0;
  int32_t kbSent = 0;
  int32_t kbRecd = 0;
  int32_t msgsNet = 0;
  int64_t rates = 0;  // the connections' rates summed; the bulletin shows their average

  bool operator==(const DayTotals&) const = default;
};

}  // namespace quillmere

// One counted connection as a log gives it: the connection line's date, time, node and kilobytes,
// and the rate, time and message counts of the lines after it. A NETDAT log and WWIV 5's net.log
// both come down to these.
#pragma once

#include <cstdint>

#include "records/node_stats.h"

namespace quillmere {

// Held as 32-bit values, so no field wraps within one connection.
struct LogConnection {
  int16_t node = 0;
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  Text8 dateText{};
  Text8 timeText{};
  int32_t kbSent = 0;
  int32_t kbRecd = 0;
  int32_t cps = 0;
  float minutes = 0;
  int32_t msgsTotal = 0;
  int32_t msgsLocal = 0;
};

}  // namespace quillmere

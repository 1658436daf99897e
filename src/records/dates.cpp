#include "records/dates.h"

#include <algorithm>
#include <chrono>

#include "records/number_reading.h"

namespace quillmere {

namespace chrono = std::chrono;

CalendarDay dayBefore(const CalendarDay& day) {
  if (day.day > 1) return {day.year, day.month, day.day - 1};
  // The last day of the month before; January's is the last of the December before.
  chrono::year_month before = chrono::year{day.year} / chrono::January + chrono::months{std::max(day.month, 1) - 2};
  return {static_cast<int32_t>(before.year()), static_cast<int32_t>(static_cast<unsigned>(before.month())),
          static_cast<int32_t>(static_cast<unsigned>((before / chrono::last).day()))};
}

int64_t dayNumber(const CalendarDay& day) {
  chrono::year_month month = chrono::year{day.year} / chrono::January + chrono::months{day.month - 1};
  chrono::sys_days first{month / 1};
  return (first + chrono::days{day.day - 1}).time_since_epoch().count();
}

bool readClockDate(std::string_view text, int16_t* month, int16_t* day, int16_t* year) {
  return toInt16(textToNumber(text.substr(0, 2)), month) && toInt16(textToNumber(text.substr(3, 2)), day) &&
         toInt16(textToNumber(text.substr(6, 4)), year);
}

}  // namespace quillmere

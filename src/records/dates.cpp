/*
 * Day arithmetic goes through std::chrono, whose month steps carry over year ends; date texts go
 * through textToNumber and toInt16, which fail only beyond 16 bits.
 */
#include "records/dates.h"

#include <algorithm>
#include <chrono>

#include "records/number_reading.h"
#include "records/number_text.h"

namespace quillmere {

namespace chrono = std::chrono;

CalendarDay dayBefore(const CalendarDay& day) {
  if (day.day > 1) return {day.year, day.month, day.day - 1};
  // The last day of the month before; January's is the last of the December before.
  chrono::year_month before = chrono::year{day.year} / chrono::January + chrono::months{std::max(day.month, 1) - 2};
  // For 1 March 2024 the step from January is 3 - 2 = 1 month: February, whose last day is 29.
  return {static_cast<int32_t>(before.year()), static_cast<int32_t>(static_cast<unsigned>(before.month())),
          static_cast<int32_t>(static_cast<unsigned>((before / chrono::last).day()))};
}

int64_t dayNumber(const CalendarDay& day) {
  chrono::year_month month = chrono::year{day.year} / chrono::January + chrono::months{day.month - 1};
  chrono::sys_days first{month / 1};
  // For 30 February 1970, first is day 31 and 29 more give 60, 2 March.
  return (first + chrono::days{day.day - 1}).time_since_epoch().count();
}

bool readClockDate(std::string_view text, int16_t* month, int16_t* day, int16_t* year) {
  // A part without digits reads as 0 and passes; on failure the parts before it are already
  // stored.
  return toInt16(textToNumber(text.substr(0, 2)), month) && toInt16(textToNumber(text.substr(3, 2)), day) &&
         toInt16(textToNumber(text.substr(6, 4)), year);
}

std::string twoDigitYear(int32_t year) {
  // A negative year leaves a negative remainder, hence the added 100: -5 gives 95.
  int32_t yy = ((year % 100) + 100) % 100;
  return std::string{static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
}

std::string reportFileYear(int32_t year) {
  std::string text = decimalText(year);
  return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

bool connectionYearOfOtherText(std::string_view twoChars, int16_t* year) {
  char text[4] = {'1', '9', ' ', ' '};
  for (size_t i = 0; i < twoChars.size() && i < 2; ++i) text[2 + i] = twoChars[i];
  // " 5" becomes "19 5", whose blank the reader skips: 195.
  return toInt16(textToNumber(std::string_view(text, 2 + std::min<size_t>(twoChars.size(), 2))), year);
}

}  // namespace quillmere

/*
 * Places records in the yearly order, reading both years from the same system year so that their
 * ranks can be compared.
 */
#include "records/marks.h"

#include <string_view>

#include "records/dates.h"

namespace quillmere {

Text8 keyText(uint64_t key) {
  Text8 text;
  // The key's lowest byte is the text's last, so the fill runs backwards.
  for (size_t i = 8; i-- > 0; key >>= 8) text[i] = static_cast<uint8_t>(key & 0xFF);
  return text;
}

YearPoint yearPoint(const Text8& date, const Text8& time, int16_t systemYear) {
  YearPoint point{0, textKey(date), textKey(time)};
  int16_t year = 0;
  // When either test fails the rank stays 0, below every year: even -32768 ranks 1.
  if (isDateText(date) &&
      connectionYear(std::string_view(reinterpret_cast<const char*>(date.data()) + 6, 2), systemYear, &year)) {
    point.rank = dateRank(year);
  }
  return point;
}

bool passesYearMark(const NodeStats& element, const NodeStats& record, int16_t systemYear) {
  return laterInYear(yearPoint(element.lastDate, element.lastTime, systemYear),
                     yearPoint(record.lastDate, record.lastTime, systemYear));
}

}  // namespace quillmere

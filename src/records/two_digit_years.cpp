#include "records/two_digit_years.h"

#include <algorithm>

#include "records/number_reading.h"

namespace quillmere {

std::string twoDigitYear(int32_t year) {
  int32_t yy = ((year % 100) + 100) % 100;
  return std::string{static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
}

bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year) {
  if (twoChars.size() == 2 && twoChars[0] >= '0' && twoChars[0] <= '9' && twoChars[1] >= '0' && twoChars[1] <= '9') {
    int yy = (twoChars[0] - '0') * 10 + (twoChars[1] - '0');
    int century = systemYear - ((systemYear % 100) + 100) % 100;
    // The year in the system year's century lies within 99 years of it; a century earlier or later
    // is nearer beyond 50 years, and at 50 years either way the earlier of the two is taken.
    int best = century + yy;
    if (best - systemYear >= 50) {
      best -= 100;
    } else if (systemYear - best > 50) {
      best += 100;
    }
    if (best < -32768 || best > 32767) return false;
    *year = static_cast<int16_t>(best);
    return true;
  }
  char text[4] = {'1', '9', ' ', ' '};
  for (size_t i = 0; i < twoChars.size() && i < 2; ++i) text[2 + i] = twoChars[i];
  return toInt16(textToNumber(std::string_view(text, 2 + std::min<size_t>(twoChars.size(), 2))), year);
}

}  // namespace quillmere

// The two-digit years of the files and the logs: the year in a statistics file's name, and the
// four-digit year of a date that holds only its last two digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

/// The file-name year of a statistics file: the last two digits, always two characters (2005 -> "05").
std::string twoDigitYear(int32_t year);
/// The four-digit year of a date's two-character year, as a log line or a record's lastDate holds
/// it: two digits give the year ending in them that lies nearest to the system year (a tie to the
/// earlier); anything else is read as "19" followed by the two characters. False when the result
/// does not fit 16 bits.
bool connectionYear(std::string_view twoChars, int16_t systemYear, int16_t* year);

}  // namespace quillmere

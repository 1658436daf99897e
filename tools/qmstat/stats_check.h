// Looking a statistics file over for damage without changing it: a cut-off tail, months that no
// calendar has, a node's month kept twice in a yearly file, a monthly file that lost records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

/// Which statistics file a file is, as far as its name tells.
enum class StatsFileKind { yearly, monthly, unknown };

/// What the file name says: NLYEAR.* a yearly node file, NLMONTH.* a monthly totals file, in any
/// case and in any directory ("/" or "\" separated); unknown otherwise.
StatsFileKind kindFromName(std::string_view path);

/// One line per problem found, in file order, each naming the record (counted from 1) it lies in:
/// a length that is not a multiple of 58; a month outside 1 to 12 (a monthly file's untouched,
/// cleared records excepted); in a monthly file a record m holding another month, or a count
/// other than 12; in a yearly file a (node, month) pair met again. Empty when the file is sound.
/// An unknown kind gets only the length and month checks.
std::vector<std::string> damageIn(const std::vector<uint8_t>& image, StatsFileKind kind);

/// The whole report for a file shown as name: a line on what was looked at, the damage lines,
/// and a closing verdict. *damaged tells whether any damage was found.
std::string checkReport(std::string_view name, const std::vector<uint8_t>& image, StatsFileKind kind, bool* damaged);

}  // namespace quillmere

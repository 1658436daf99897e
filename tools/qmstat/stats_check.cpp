/*
 * Judges a statistics file by the kind its name suggests. The checkReport function wraps the
 * findings of damageIn in a heading and a verdict; damageIn decodes the whole records, tests them
 * one at a time and then looks at the file's length. The kind decides which tests apply, so a
 * renamed file can be judged differently with the same bytes.
 */
#include "qmstat/stats_check.h"

#include <cctype>
#include <map>
#include <utility>

#include "common/stats_records.h"
#include "common/tool_files.h"
#include "records/node_stats.h"

namespace quillmere {

namespace {

constexpr int64_t kMonthsInYear = 12;

// Only the text is folded to upper case, so the prefix must be given in capitals.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters: toupper is undefined for negative values other than EOF, which a plain
    // char above 0x7F may be.
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A month the monthly file has never had a node added to is still the cleared record it was
// created with, month 0 included; that is how a new year's file looks, not damage.
bool isCleared(const NodeStats& record) { return encodeRecord(record) == encodeRecord(clearedRecord()); }

// Turns an index counted from 0 into the record number shown to users, counted from 1.
std::string recordText(size_t index) { return "record " + std::to_string(index + 1); }

}  // namespace

StatsFileKind kindFromName(std::string_view path) {
  std::string name = baseName(path);
  if (startsWithNoCase(name, "NLYEAR.")) return StatsFileKind::yearly;
  if (startsWithNoCase(name, "NLMONTH.")) return StatsFileKind::monthly;
  return StatsFileKind::unknown;
}

std::vector<std::string> damageIn(const std::vector<uint8_t>& image, StatsFileKind kind) {
  std::vector<std::string> problems;
  std::vector<NodeStats> records = wholeRecords(image);

  // Maps each node and month to the index of the record that held the pair first.
  std::map<std::pair<int16_t, int16_t>, size_t> firstOfPair;
  for (size_t i = 0; i < records.size(); ++i) {
    const NodeStats& r = records[i];
    bool monthInRange = r.month >= 1 && r.month <= kMonthsInYear;
    // A cleared record is excused in monthly and unknown files, but in a yearly file it is
    // reported.
    if (!monthInRange && !(kind != StatsFileKind::yearly && isCleared(r))) {
      problems.push_back(recordText(i) + ": month " + std::to_string(r.month) + " is outside 1 to 12");
    }
    // Position decides the month: record 3 must hold month 3. Months out of range are skipped,
    // having been dealt with above.
    if (kind == StatsFileKind::monthly && monthInRange && r.month != static_cast<int64_t>(i + 1)) {
      problems.push_back(recordText(i) + ": holds month " + std::to_string(r.month) + ", not month " +
                         std::to_string(i + 1));
    }
    if (kind == StatsFileKind::yearly) {
      // When the pair is already there, emplace leaves the stored index alone, so a third copy is
      // also reported against the first, not the second.
      auto [first, isNew] = firstOfPair.emplace(std::pair(r.node, r.month), i);
      if (!isNew) {
        problems.push_back(recordText(i) + ": node " + std::to_string(r.node) + " month " + std::to_string(r.month) +
                           " again, first in " + recordText(first->second));
      }
    }
  }

  // The tail is numbered as the record it would have been: 120 bytes are 2 whole records and 4
  // bytes over, reported as record 3.
  if (size_t over = image.size() % kRecordSize; over != 0) {
    problems.push_back("record " + std::to_string(records.size() + 1) + ": cut off, length " +
                       std::to_string(image.size()) + " bytes is not a multiple of 58 (" +
                       std::to_string(records.size()) + " whole records and " + std::to_string(over) + " bytes over)");
  }

  // A truncated monthly file can get two lines: 690 bytes leave 52 over and only 11 whole records.
  if (kind == StatsFileKind::monthly && static_cast<int64_t>(records.size()) != kMonthsInYear) {
    problems.push_back("file: " + std::to_string(records.size()) + " whole records, a monthly file holds exactly 12");
  }
  return problems;
}

std::string checkReport(std::string_view name, const std::vector<uint8_t>& image, StatsFileKind kind, bool* damaged) {
  std::string out(name);
  switch (kind) {
    case StatsFileKind::yearly:
      out += ": yearly node file, ";
      break;
    case StatsFileKind::monthly:
      out += ": monthly totals file, ";
      break;
    case StatsFileKind::unknown:
      out += ": kind unknown from the name, length and months only, ";
      break;
  }
  out += std::to_string(image.size()) + " bytes\n";
  std::vector<std::string> problems = damageIn(image, kind);
  for (const std::string& problem : problems) out += "  " + problem + "\n";
  *damaged = !problems.empty();
  if (problems.empty()) {
    out += "no damage found\n";
  } else {
    out += "damaged: " + std::to_string(problems.size()) + (problems.size() == 1 ? " problem\n" : " problems\n");
  }
  return out;
}

}  // namespace quillmere

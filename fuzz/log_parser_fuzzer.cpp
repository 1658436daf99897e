// The log parser on arbitrary bytes. The log is written to a file and read three ways, which must
// agree to the byte: by parseLog, by the line reader filling its buffer a few bytes at a time (a
// line then spans many fills), and line by line from a plain split of the bytes.
#include "fuzz_support.h"
#include "ingest/log_parser.h"
#include "platform/files.h"
#include "records/day_totals.h"
#include "records/node_stats.h"

namespace {

using namespace quillmere;

struct Parsed {
  NodeTable table;
  DayTotals dailyTotals;
  StatisticsFiles statistics;
  LogFold fold;
};

std::string tableBytes(const Parsed& parsed) {
  std::string bytes;
  auto add = [&bytes](const NodeStats& record) {
    RecordBytes encoded = encodeRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  };
  std::vector<MonthTotals> totals;
  std::vector<uint32_t> places;
  size_t tableSize = 0;
  monthTotalsOf(parsed.table, &totals, &places, &tableSize);
  for (const MonthTotals& t : totals) {
    add(t.monthly);
    add(t.yearly);
  }
  const DayTotals& day = parsed.dailyTotals;
  bytes += std::to_string(day.year) + "/" + std::to_string(day.month) + "/" + std::to_string(day.day) + " " +
           std::to_string(day.connects) + " " + std::to_string(day.netTime) + " " + std::to_string(day.kbTotal) + " " +
           std::to_string(day.kbSent) + " " + std::to_string(day.kbRecd) + " " + std::to_string(day.msgsNet) + " " +
           std::to_string(day.rates) + ";";
  for (uint32_t place : places) bytes += std::to_string(place) + ",";
  bytes += std::to_string(tableSize) + ";";
  for (int16_t node : parsed.table.addedNodes) bytes += std::to_string(node) + ",";
  return bytes;
}

void seed(Parsed* parsed, const std::vector<int16_t>& callout, int logNumber, int16_t systemYear) {
  resetNodeTable(&parsed->table, callout);
  parsed->fold.logNumber = logNumber;
  parsed->fold.systemYear = systemYear;
  parsed->fold.table = &parsed->table;
  parsed->fold.dailyTotals = &parsed->dailyTotals;
  parsed->fold.statistics = &parsed->statistics;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Byte 0: the log's number (log 1 feeds the day's totals) and the reader's fill size.
  int logNumber = data[0] % 3;
  size_t fillSize = 1 + (data[0] >> 2) % 61;
  int16_t systemYear = static_cast<int16_t>(1990 + data[1] % 60);
  std::string_view log(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<int16_t> callout = {3021, 1, 3021};
  std::filesystem::path file = quillmere::fuzzing::scratchDir() / "NETDAT1.LOG";
  quillmere::fuzzing::writeBytes(file, log);

  Parsed whole;
  seed(&whole, callout, logNumber, systemYear);
  std::string err;
  FUZZ_CHECK(parseLog(file.string(), &whole.fold, &err));

  Parsed small;
  seed(&small, callout, logNumber, systemYear);
  platform::LineReader reader;
  reader.fillSize = fillSize;
  FUZZ_CHECK(platform::openLines(file.string(), platform::FileRole::input, &reader, &err));
  LogParser parser;
  parser.fold = &small.fold;
  platform::TextLine line;
  bool got = false;
  while (platform::nextLine(&reader, &line, &got, &err) && got) {
    parseLine(&parser, line.text, line.allBlank);
  }
  platform::closeLines(&reader);
  FUZZ_CHECK(finishLog(&parser));

  Parsed plain;
  seed(&plain, callout, logNumber, systemYear);
  LogParser plainParser;
  plainParser.fold = &plain.fold;
  for (const auto& l : quillmere::fuzzing::plainLines(log, platform::LineReader::kKeptBytes)) {
    parseLine(&plainParser, l.text, l.allBlank);
  }
  FUZZ_CHECK(finishLog(&plainParser));

  std::string expected = tableBytes(plain);
  FUZZ_CHECK(tableBytes(whole) == expected);
  FUZZ_CHECK(tableBytes(small) == expected);
  // The day's totals are kept for yesterday's log only.
  if (logNumber != 1) FUZZ_CHECK(whole.dailyTotals.connects == 0);
  return 0;
}

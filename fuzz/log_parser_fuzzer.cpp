// The log parser on arbitrary bytes. The log is written to a file and read three ways, which must
// agree to the byte: by parseLog, by the line reader filling its buffer a few bytes at a time (a
// line then spans many fills), and line by line from a plain split of the bytes.
#include "fuzz_support.h"
#include "ingest/log_parser.h"
#include "platform/files.h"
#include "records/node_stats.h"

namespace {

using namespace quillmere;

struct Parsed {
  NodeTable table;
  NodeStats dailyTotals;
};

std::string tableBytes(const Parsed& parsed) {
  std::string bytes;
  auto add = [&bytes](const NodeStats& record) {
    RecordBytes encoded = encodeRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  };
  for (const NodeStats& element : parsed.table.elements) add(element);
  add(parsed.dailyTotals);
  for (uint32_t place : parsed.table.places) bytes += std::to_string(place) + ",";
  for (int16_t node : parsed.table.addedNodes) bytes += std::to_string(node) + ",";
  return bytes;
}

void seed(Parsed* parsed, const std::vector<int16_t>& callout) { resetNodeTable(&parsed->table, callout); }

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
  seed(&whole, callout);
  std::string err;
  FUZZ_CHECK(parseLog(file.string(), logNumber, systemYear, &whole.table, &whole.dailyTotals, &err));

  Parsed small;
  seed(&small, callout);
  platform::LineReader reader;
  reader.fillSize = fillSize;
  FUZZ_CHECK(platform::openLines(file.string(), &reader, &err));
  LogParser parser;
  parser.logNumber = logNumber;
  parser.systemYear = systemYear;
  platform::TextLine line;
  bool got = false;
  while (platform::nextLine(&reader, &line, &got, &err) && got) {
    parseLine(&parser, line.text, line.allBlank, &small.table, &small.dailyTotals);
  }
  platform::closeLines(&reader);
  finishLog(&parser, &small.table, &small.dailyTotals);

  Parsed plain;
  seed(&plain, callout);
  LogParser plainParser;
  plainParser.logNumber = logNumber;
  plainParser.systemYear = systemYear;
  for (const auto& l : quillmere::fuzzing::plainLines(log, platform::LineReader::kKeptBytes)) {
    parseLine(&plainParser, l.text, l.allBlank, &plain.table, &plain.dailyTotals);
  }
  finishLog(&plainParser, &plain.table, &plain.dailyTotals);

  std::string expected = tableBytes(plain);
  FUZZ_CHECK(tableBytes(whole) == expected);
  FUZZ_CHECK(tableBytes(small) == expected);
  // The day's totals are kept for yesterday's log only.
  if (logNumber != 1) FUZZ_CHECK(whole.dailyTotals.connects == 0);
  return 0;
}

// WWIV 5's net.log on arbitrary bytes: the days a run takes from the whole log held in memory, from
// the log taken back in blocks of any size, and from the file read back from its end must be the
// same, and every connection taken one of the network's, of the two days, in start order.
#include "fuzz_support.h"
#include "ingest/net_log.h"
#include "records/node_stats.h"

namespace {

using namespace quillmere;

std::string daysBytes(const NetLogDays& days) {
  std::string bytes;
  for (const auto* day : {&days.dayBeforeYesterday, &days.yesterday}) {
    for (const LogConnection& c : *day) {
      bytes += std::to_string(c.node) + " " + std::to_string(c.year) + std::string(text8View(c.dateText)) +
               std::string(text8View(c.timeText)) + " " + std::to_string(c.kbSent) + " " + std::to_string(c.kbRecd) +
               " " + std::to_string(c.cps) + " " + std::to_string(c.minutes) + "\n";
    }
    bytes += "|";
  }
  return bytes;
}

void checkDay(const std::vector<LogConnection>& day, const CalendarDay& which) {
  for (size_t i = 0; i < day.size(); ++i) {
    const LogConnection& c = day[i];
    FUZZ_CHECK(c.node >= 1 && c.node <= 32764);
    FUZZ_CHECK(c.kbSent > 0 || c.kbRecd > 0);
    FUZZ_CHECK(c.year == which.year && c.month == which.month && c.day == which.day);
    FUZZ_CHECK(c.msgsTotal == 0 && c.msgsLocal == 0);
    if (i > 0) FUZZ_CHECK(!(c.timeText < day[i - 1].timeText));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Bytes 0 to 3: the block size, the run's day, and the network.
  size_t blockSize = 1 + data[0] % 97;
  CalendarDay today{2000 + data[1] % 40, 1 + data[2] % 12, 1 + data[3] % 28};
  if (data[2] & 0x80) today.day = 1;  // the first of a month, often
  std::string_view network = (data[3] & 0x80) ? "WWIVnet" : "fsxnet";
  int16_t systemYear = static_cast<int16_t>(today.year);
  std::string_view log(reinterpret_cast<const char*>(data) + 4, size - 4);

  NetLogDays whole = netLogDays(log, network, systemYear, today);
  CalendarDay yesterday = dayBefore(today);
  checkDay(whole.yesterday, yesterday);
  checkDay(whole.dayBeforeYesterday, dayBefore(yesterday));
  std::string expected = daysBytes(whole);

  NetLogScan scan;
  startNetLogScan(network, systemYear, today, &scan);
  for (size_t end = log.size(); end > 0;) {
    size_t start = end > blockSize ? end - blockSize : 0;
    if (!takeEarlierBlock(&scan, log.substr(start, end - start))) break;
    end = start;
  }
  NetLogDays blocks;
  finishNetLogScan(&scan, &blocks);
  FUZZ_CHECK(daysBytes(blocks) == expected);

  std::filesystem::path file = quillmere::fuzzing::scratchDir() / "net.log";
  quillmere::fuzzing::writeBytes(file, log);
  NetLogDays read;
  std::string err;
  FUZZ_CHECK(readNetLogDays(file.string(), network, systemYear, today, &read, &err, blockSize));
  FUZZ_CHECK(daysBytes(read) == expected);

  // Every line of the log alone, as the scan reads it.
  NetLogLine line;
  size_t at = 0;
  while (at < log.size()) {
    size_t lf = log.find('\n', at);
    std::string_view text = log.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    if (isOldLayoutConnectionLine(text)) FUZZ_CHECK(text.size() >= 18 && text[0] == '=' && text[9] == ' ');
    if (readNetLogLine(text, systemYear, &line)) {
      FUZZ_CHECK(!line.network.empty());
      FUZZ_CHECK(line.connection.minutes >= 0);
      FUZZ_CHECK(line.startSecond >= 0 && line.startSecond < 86400);
    }
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return 0;
}

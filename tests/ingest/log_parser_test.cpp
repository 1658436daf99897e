#include "ingest/log_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "ingest/node_table.h"
#include "store/statistics_files.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

// A connection line with its fields in their columns: date 2-9, time 11-18, node 23-29,
// kilobytes sent 37-40, kilobytes received 48-52.
std::string connection(const std::string& date, const std::string& time, const std::string& node,
                       const std::string& sent, const std::string& recd) {
  std::string line(52, ' ');
  auto put = [&](size_t column, const std::string& text) { line.replace(column - 1, text.size(), text); };
  line[0] = '=';
  put(2, date);
  put(11, time);
  put(23, node);
  put(37, sent);
  put(48, recd);
  return line;
}

std::string cpsLine(const std::string& value) { return " CPS      " + value; }         // value from column 11
std::string timeLine(const std::string& value) { return " TIME           " + value; }  // value from column 17
std::string totalLine(const std::string& value) { return "!  TOTAL  " + value; }
std::string localLine(const std::string& value) { return "!  LOCAL  " + value; }

struct Parsed {
  NodeTable table;
  DayTotals daily;
  std::vector<NodeStats> elements;  // what NLYEAR.yy takes of each month group: of new files, every connection
};

// What the statistics files take of each month group of the table.
std::vector<MonthTotals> takenOf(const NodeTable& table) {
  std::vector<MonthTotals> totals;
  std::vector<uint32_t> places;
  size_t tableSize = 0;
  monthTotalsOf(table, &totals, &places, &tableSize);
  return totals;
}

Parsed parse(const std::vector<std::string>& lines, std::vector<int16_t> callout = {}, int logNumber = 1) {
  Parsed p;
  resetNodeTable(&p.table, callout);
  // New statistics files of every year a line may name, so that no file is looked for.
  StatisticsFiles statistics;
  for (const char* yy : {"26", "27", "98"}) {
    holdStatisticsFile(&statistics, monthlyFilePath(yy), newMonthFileImage(), false);
    holdStatisticsFile(&statistics, yearlyFilePath(yy), {}, false);
  }
  LogFold fold;
  fold.logNumber = logNumber;
  fold.systemYear = 2026;
  fold.table = &p.table;
  fold.dailyTotals = &p.daily;
  fold.statistics = &statistics;
  LogParser parser;
  parser.fold = &fold;
  for (const auto& line : lines) {
    bool allBlank = line.find_first_not_of(' ') == std::string::npos;
    parseLine(&parser, line, allBlank);
  }
  EXPECT_TRUE(finishLog(&parser)) << fold.err;
  for (const MonthTotals& taken : takenOf(p.table)) p.elements.push_back(taken.yearly);
  return p;
}

const NodeStats* element(const Parsed& p, int16_t node) {
  for (const auto& e : p.elements) {
    if (e.node == node) return &e;
  }
  return nullptr;
}

TEST(LogParser, SumsAConnectionWithItsFollowUpLines) {
  Parsed p = parse({"header", connection("12/21/26", "03:15:22", "3021,", "  12", "  345"), cpsLine("  2400"),
                    timeLine("12.5"), totalLine("     40"), localLine("      7"), "not read any more"});
  ASSERT_EQ(p.elements.size(), 1u);
  const NodeStats& e = p.elements[0];
  EXPECT_EQ(e.node, 3021);
  EXPECT_EQ(e.year, 2026);
  EXPECT_EQ(e.month, 12);
  EXPECT_EQ(e.day, 21);
  EXPECT_EQ(std::string(text8View(e.lastDate)), "12/21/26");
  EXPECT_EQ(std::string(text8View(e.lastTime)), "03:15:22");
  EXPECT_EQ(e.connects, 1);
  EXPECT_EQ(e.netTime, 12.5f);
  EXPECT_EQ(e.kbSent, 12);
  EXPECT_EQ(e.kbRecd, 345);
  EXPECT_EQ(e.kbTotal, 357);
  EXPECT_EQ(e.cpsValue, 2400);
  EXPECT_EQ(e.msgsTotal, 40);
  EXPECT_EQ(e.msgsLocal, 7);
  EXPECT_EQ(e.msgsNet, 33);
  EXPECT_EQ(p.daily.connects, 1);
  EXPECT_EQ(p.daily.rates, 2400);
  EXPECT_EQ(p.daily.kbTotal, 357);
}

TEST(LogParser, TheLookAheadEndsAtLocalAtABlankLineOrAfterAHundredLines) {
  const std::string c1 = connection("12/21/26", "01:00:00", "1001", "1", "1");
  const std::string c2 = connection("12/21/26", "02:00:00", "1002", "1", "1");
  std::vector<std::string> hundred(99, "filler");
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int connections1001;
    int connections1002;
    int32_t cps1001;
  };
  std::vector<std::string> swallowed = {c1};
  swallowed.insert(swallowed.end(), hundred.begin(), hundred.end());
  swallowed.push_back(c2);  // the hundredth line: read by the look-ahead, not a connection
  swallowed.push_back(c2);  // the line after it is one again
  std::vector<std::string> tooFar = {c1};
  tooFar.insert(tooFar.end(), hundred.begin(), hundred.end());
  tooFar.push_back("filler");
  tooFar.push_back(cpsLine("9600"));  // the 101st line: no longer part of the block
  const Case cases[] = {
      {"local ends it", {c1, localLine("1"), cpsLine("9600"), c2}, 1, 1, 0},
      {"blank line ends it", {c1, "", cpsLine("9600"), c2}, 1, 1, 0},
      {"blanks only end it", {c1, "     ", cpsLine("9600"), c2}, 1, 1, 0},
      {"a control character ends it", {c1, "\x1a junk", cpsLine("9600"), c2}, 1, 1, 0},
      {"a line starting with a blank goes on", {c1, "  x", cpsLine("9600"), c2}, 1, 0, 9600},
      {"a later rate replaces an earlier one", {c1, cpsLine("1200"), cpsLine("2400"), ""}, 1, 0, 2400},
      {"connection lines inside are swallowed", {c1, c2, ""}, 1, 0, 0},
      {"a hundred lines", swallowed, 1, 1, 0},
      {"the block ends after a hundred lines", tooFar, 1, 0, 0},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.lines);
    const NodeStats* e1 = element(p, 1001);
    const NodeStats* e2 = element(p, 1002);
    EXPECT_EQ(e1 ? e1->connects : 0, c.connections1001) << c.name;
    EXPECT_EQ(e2 ? e2->connects : 0, c.connections1002) << c.name;
    EXPECT_EQ(e1 ? e1->cpsValue : -1, c.cps1001) << c.name;
  }
}

TEST(LogParser, KeywordsAndFields) {
  const std::string c = connection("12/21/26", "01:00:00", "1001", "1", "0");
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int32_t cps;
    float minutes;
    int32_t total;
  };
  const Case cases[] = {
      {"keywords in any case", {c, " cps      1200", " tImE           3.5", "!  total  9", ""}, 1200, 3.5f, 9},
      {"the bang must stand in column 1", {c, " !  TOTAL  9", ""}, 0, 0, 0},
      {"time keeps digits and points", {c, " TIME           1.2.3 min", ""}, 0, 1.2f, 0},
      {"kilobyte noise is dropped", {connection("12/21/26", "01:00:00", " 1,001", "12k,", "0"), ""}, 0, 0, 0},
      {"a rate that does not fit counts 0", {c, cpsLine("9E+999"), ""}, 0, 0, 0},
  };
  for (const auto& k : cases) {
    Parsed p = parse(k.lines);
    ASSERT_EQ(p.elements.size(), 1u) << k.name;
    EXPECT_EQ(p.elements[0].cpsValue, k.cps) << k.name;
    EXPECT_EQ(p.elements[0].netTime, k.minutes) << k.name;
    EXPECT_EQ(p.elements[0].msgsTotal, k.total) << k.name;
  }
  Parsed noise = parse({connection("12/21/26", "01:00:00", " 1,001", "12k,", "0"), ""});
  EXPECT_EQ(noise.elements[0].node, 1001);
  EXPECT_EQ(noise.elements[0].kbSent, 12);
}

// The example block of docs/file-formats.md, which a sysop writes a log from: its lines under the
// ruler of columns, each as the log holds it.
std::vector<std::string> documentedBlock() {
  std::string text = quillmere::testing::readFile(std::filesystem::path(QUILLMERE_SOURCE_DIR) / "docs/file-formats.md");
  size_t section = text.find("\n## NETDAT0.LOG, NETDAT1.LOG and NETDAT2.LOG\n");
  size_t start = text.find("```\n", section);
  size_t end = text.find("```\n", start + 4);
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  std::vector<std::string> lines;
  for (size_t at = start + 4; at < end; at = text.find('\n', at) + 1)
    lines.push_back(text.substr(at, text.find('\n', at) - at));
  return lines;
}

TEST(LogParser, TheDocumentedBlockReadsAsTheDocumentSays) {
  std::vector<std::string> lines = documentedBlock();
  ASSERT_EQ(lines.size(), 7u) << "no example block of two ruler lines and five log lines";
  EXPECT_EQ(lines[0], "         1         2         3         4         5");
  EXPECT_EQ(lines[1], "12345678901234567890123456789012345678901234567890123");
  std::vector<std::string> block(lines.begin() + 2, lines.end());
  // The fields stand in the columns the tables give.
  EXPECT_EQ(block[0].substr(22, 7), " 3021  ");      // node, 23 to 29
  EXPECT_EQ(block[0].substr(36, 4), " 262");         // sent, 37 to 40
  EXPECT_EQ(block[0].substr(47, 5), "  429");        // received, 48 to 52
  EXPECT_EQ(block[1].substr(10, 6), "  1650");       // rate, 11 to 16
  EXPECT_EQ(block[2].substr(16, 10), "      19.8");  // minutes, 17 to 26
  EXPECT_EQ(block[3].substr(10, 7), "     21");      // messages, 11 to 17
  EXPECT_EQ(block[4].substr(10, 7), "      2");
  Parsed p = parse(block);
  const NodeStats* e = element(p, 3021);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->connects, 1);
  EXPECT_EQ(e->year, 2026);
  EXPECT_EQ(e->month, 12);
  EXPECT_EQ(e->day, 20);
  EXPECT_EQ(std::string(e->lastDate.begin(), e->lastDate.end()), "12/20/26");
  EXPECT_EQ(std::string(e->lastTime.begin(), e->lastTime.end()), "01:09:59");
  EXPECT_EQ(e->kbSent, 262);
  EXPECT_EQ(e->kbRecd, 429);
  EXPECT_EQ(e->cpsValue, 1650);
  EXPECT_FLOAT_EQ(e->netTime, 19.8f);
  EXPECT_EQ(e->msgsTotal, 21);
  EXPECT_EQ(e->msgsLocal, 2);
  EXPECT_EQ(e->msgsNet, 19);
  // It is the block as the network software writes it, which the parser reads at once.
  std::string written;
  for (const std::string& line : block) written += line + "\r\n";
  LogFold fold;
  fold.systemYear = 2026;
  LogParser atOnce;
  atOnce.fold = &fold;
  size_t used = 0;
  EXPECT_EQ(readHeldBlock(&atOnce, written, &used), HeldBlock::counted);
  EXPECT_EQ(used, written.size());
}

TEST(LogParser, WhatIsNotAConnection) {
  struct Case {
    std::string name;
    std::string line;
  };
  const Case cases[] = {
      {"no kilobytes", connection("12/21/26", "01:00:00", "1001", "   0", "    0")},
      {"a node beyond 16 bits", connection("12/21/26", "01:00:00", "99999", "1", "1")},
      {"a year beyond 16 bits", connection("12/21/E9", "01:00:00", "1001", "1", "1")},
      {"a line without the sign", " " + connection("12/21/26", "01:00:00", "1001", "1", "1").substr(1)},
  };
  for (const auto& c : cases) {
    // The follow-up lines of a connection that does not count are ordinary lines.
    Parsed p = parse({c.line, cpsLine("1200"), ""}, {}, 1);
    EXPECT_TRUE(p.elements.empty()) << c.name;
    EXPECT_EQ(p.daily.connects, 0) << c.name;
  }
  Parsed big = parse({connection("12/21/26", "01:00:00", "1001", "9999", "40000"), ""});
  EXPECT_EQ(big.elements[0].kbRecd, 40000);  // no 16-bit wrap within one connection
  EXPECT_EQ(big.elements[0].kbTotal, 49999);
}

TEST(LogParser, EachMonthOfANodeIsAGroupOfItsOwnAndOnlyYesterdaysLogFeedsTheDay) {
  std::vector<std::string> lines = {connection("12/31/26", "23:59:50", "1001", "1", "1"), "",
                                    connection("01/01/27", "00:10:00", "1001", "2", "2"), "",
                                    connection("12/31/26", "23:59:59", "1001", "4", "4"), ""};
  Parsed p = parse(lines, {}, 0);
  ASSERT_EQ(p.elements.size(), 2u);
  EXPECT_EQ(p.elements[0].connects, 2);
  EXPECT_EQ(p.elements[0].year, 2026);
  EXPECT_EQ(p.elements[0].month, 12);
  EXPECT_EQ(std::string(text8View(p.elements[0].lastTime)), "23:59:59");
  EXPECT_EQ(p.elements[0].kbSent, 5);
  EXPECT_EQ(p.elements[1].connects, 1);
  EXPECT_EQ(p.elements[1].year, 2027);
  EXPECT_EQ(p.elements[1].month, 1);
  EXPECT_EQ(p.elements[1].day, 1);
  // Both groups stand at the node's place.
  EXPECT_EQ(p.table.places, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(p.daily.connects, 0);
}

// A block as the network software writes it, and the same block with one change: read in place
// where its fields are well-formed, line by line otherwise, always to the same connection.
constexpr std::string_view kBlock =
    "=12/24/26 07:15:09 To 14787   Sent:   51k, Recd  584k\r\n"
    " CPS :      2400\r\n"
    " TIME online  :        6.1\r\n"
    "!  TOTAL       18\r\n"
    "!  LOCAL       13\r\n";
// The same fields in the same columns in two other layouts: other words, blanks and punctuation,
// longer lines, lines ended by LF alone.
constexpr std::string_view kSpacedBlock =
    "=12/24/26 07:15:09 Fr 14787  S:       51 KB  R:  584 KB  (ok)\r\n"
    " CPS:       2400  chars/sec\r\n"
    " Time:                 6.1 minutes\r\n"
    "!  Total:      18 messages\r\n"
    "!  Local:      13 messages\r\n";
constexpr std::string_view kBracketedBlock =
    "=12/24/26 07:15:09   [14787]  Sent    51k  Rcvd  584k\n"
    " cps  =     2400\n"
    " time online:          6.1min\n"
    "!  total =    18 msgs\n"
    "!  local =    13 msgs\n";

// Lines as the line reader splits them: at LF, one CR before it dropped.
std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    size_t lf = bytes.find('\n');
    std::string line(bytes.substr(0, lf));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

std::string recordBytes(const NodeStats& record) {
  RecordBytes encoded = encodeRecord(record);
  return std::string(encoded.begin(), encoded.end());
}

// Every field of a connection, the texts byte by byte and the minutes bit by bit.
std::string connectionFields(const LogConnection& c) {
  std::string fields;
  for (int32_t v : {int32_t{c.node}, int32_t{c.year}, int32_t{c.month}, int32_t{c.day}, c.kbSent, c.kbRecd, c.cps,
                    std::bit_cast<int32_t>(c.minutes), c.msgsTotal, c.msgsLocal}) {
    fields += std::to_string(v) + ",";
  }
  return fields + std::string(c.dateText.begin(), c.dateText.end()) + std::string(c.timeText.begin(), c.timeText.end());
}

struct BlockChange {
  std::string name;
  size_t at;            // the place in the block
  size_t removed;       // bytes taken out there
  std::string put;      // bytes put in their place
  bool readAtOnce;      // read in place as a counted connection
  int32_t connections;  // what the line parser counts of the block
  std::string_view base = kBlock;
};

class WrittenBlock : public ::testing::TestWithParam<BlockChange> {};

TEST_P(WrittenBlock, ReadAtOnceOrLineByLineToTheSameConnection) {
  const BlockChange& change = GetParam();
  std::string block(change.base);
  block.replace(change.at, change.removed, change.put);
  // In place, on the block and what follows it in the log; by a parser that has read no block, and
  // by one that has read a block of the base's shape before.
  std::string held = block + std::string(change.base);
  LogFold fold;
  fold.systemYear = 2026;
  LogParser atOnce;
  atOnce.fold = &fold;
  size_t used = 0;
  bool taken = readHeldBlock(&atOnce, held, &used) == HeldBlock::counted;
  EXPECT_EQ(taken, change.readAtOnce);
  LogParser warm;
  warm.fold = &fold;
  size_t baseUsed = 0;
  std::string twice = std::string(change.base) + held;
  ASSERT_EQ(readHeldBlock(&warm, twice, &baseUsed), HeldBlock::counted);
  size_t warmUsed = 0;
  EXPECT_EQ(readHeldBlock(&warm, held, &warmUsed) == HeldBlock::counted, taken);
  LogParser byLines;
  byLines.fold = &fold;
  int32_t counted = 0;
  std::vector<std::string> lines = splitLines(block);
  size_t takenLines = taken ? splitLines(held.substr(0, used)).size() : 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool allBlank = lines[i].find_first_not_of(' ') == std::string::npos;
    if (!readLogLine(&byLines, lines[i], allBlank)) continue;
    ++counted;
    if (taken && counted == 1) {
      EXPECT_EQ(i + 1, takenLines);
      EXPECT_EQ(connectionFields(atOnce.connection), connectionFields(byLines.connection));
      EXPECT_EQ(warmUsed, used);
      EXPECT_EQ(connectionFields(warm.connection), connectionFields(byLines.connection));
    }
  }
  if (byLines.lookingAhead) ++counted;
  EXPECT_EQ(counted, change.connections);

  // A whole log of such blocks with the changed one among them, read by parseLog (which takes
  // blocks at once) and line by line, folds to the same table; the changed block also comes last,
  // where the log ends within it.
  for (bool last : {false, true}) {
    std::string base(change.base);
    std::string log = "WWIV network log\r\n\r\n" + base + "\r\n" + block;
    if (!last) log += base + "\r\n" + base;
    quillmere::testing::TempDir dir;
    quillmere::testing::writeFile(dir / "NETDAT1.LOG", log);
    Parsed whole;
    resetNodeTable(&whole.table, {});
    StatisticsFiles statistics;
    for (const char* yy : {"26", "98"}) {
      holdStatisticsFile(&statistics, monthlyFilePath(yy), newMonthFileImage(), false);
      holdStatisticsFile(&statistics, yearlyFilePath(yy), {}, false);
    }
    LogFold logFold;
    logFold.logNumber = 1;
    logFold.systemYear = 2026;
    logFold.table = &whole.table;
    logFold.dailyTotals = &whole.daily;
    logFold.statistics = &statistics;
    std::string err;
    ASSERT_TRUE(parseLog((dir / "NETDAT1.LOG").string(), &logFold, &err)) << err;
    Parsed plain = parse(splitLines(log));
    ASSERT_EQ(whole.table.groups.size(), plain.elements.size()) << (last ? "last" : "among others");
    std::vector<MonthTotals> wholeTaken = takenOf(whole.table);
    std::vector<MonthTotals> plainTaken = takenOf(plain.table);
    for (size_t k = 0; k < plain.elements.size(); ++k) {
      EXPECT_EQ(recordBytes(wholeTaken[k].yearly), recordBytes(plainTaken[k].yearly)) << k;
      EXPECT_EQ(recordBytes(wholeTaken[k].monthly), recordBytes(plainTaken[k].monthly)) << k;
    }
    EXPECT_TRUE(whole.daily == plain.daily);
    EXPECT_EQ(whole.table.places, plain.table.places);
  }
}

// Places in the block: the connection line starts at 0, CPS at 55, TIME at 73, TOTAL at 101,
// LOCAL at 120; the block ends at 139.
INSTANTIATE_TEST_SUITE_P(
    OneChange, WrittenBlock,
    ::testing::Values(
        BlockChange{"AsWritten", 0, 0, "", true, 1}, BlockChange{"AnotherDigit", 24, 1, "9", true, 1},
        BlockChange{"TheYearOfAnotherCentury", 7, 2, "98", true, 1},
        BlockChange{"ANarrowerNumber", 38, 1, " ", true, 1},
        // A number with a blank after it, and a one-digit month, are still well-formed.
        BlockChange{"ADigitToABlank", 39, 1, " ", true, 1}, BlockChange{"ADateDigitToABlank", 2, 1, " ", true, 1},
        BlockChange{"ABlankAmongTheDigits", 50, 1, " ", false, 1},
        // Punctuation where a number has blanks: the digits reader drops it, the number reader
        // takes the minus; in place neither reads as a digit.
        BlockChange{"PunctuationBeforeTheDigits", 37, 1, "#", true, 1},
        BlockChange{"AMinusBeforeTheRate", 66, 1, "-", false, 1},
        BlockChange{"AColonAmongTheDigits", 24, 1, ":", false, 1},
        // Line ends, and bytes in columns no rule reads, are the layout's own.
        BlockChange{"ACrDropped", 53, 1, "", true, 1}, BlockChange{"TheLastCrDropped", 137, 1, "", true, 1},
        BlockChange{"AColonMoved", 12, 2, "0:", true, 1}, BlockChange{"ATab", 9, 1, "\t", true, 1},
        BlockChange{"ALetterInTheNodesColumns", 27, 1, "x", true, 1},
        BlockChange{"APointInTheNodesColumns", 28, 1, ".", false, 1},
        BlockChange{"AFieldWidened", 47, 0, "1", false, 1},
        // A line that is no keyword's and begins with a control character ends the look there.
        BlockChange{"AControlZ", 101, 1, "\x1a", true, 1}, BlockChange{"AnLfWithinALine", 30, 1, "\n", false, 0},
        BlockChange{"ABlankBeforeTheLineEnd", 137, 0, " ", true, 1},
        BlockChange{"AKeywordInSmallLetters", 56, 3, "cps", true, 1},
        BlockChange{"ARateInTheColumnsBefore", 64, 1, "1", true, 1},
        BlockChange{"ATabInTheRate", 66, 1, "\t", false, 1},
        BlockChange{"MinutesInTheColumnsBefore", 88, 1, "1", true, 1},
        BlockChange{"MinutesReachingColumn17", 89, 1, "1", false, 1}, BlockChange{"APointMoved", 96, 2, ".6", true, 1},
        BlockChange{"TwoPoints", 95, 1, ".", false, 1},
        BlockChange{"NoKilobytes", 36, 16, "   0k, Recd    0", false, 0},
        BlockChange{"ANodeBeyond16Bits", 22, 5, "32768", false, 0}, BlockChange{"TheSignMissing", 0, 1, " ", false, 0},
        BlockChange{"ATruncatedLastLine", 130, 9, "", false, 1},
        // A look without one of its lines.
        BlockChange{"NoRateLine", 55, 18, "", true, 1},
        // Other layouts: the same fields in the same columns.
        BlockChange{"SpacedAsWritten", 0, 0, "", true, 1, kSpacedBlock},
        BlockChange{"SpacedToInsteadOfFr", 19, 2, "To", true, 1, kSpacedBlock},
        BlockChange{"SpacedALongerNode", 21, 1, "1", true, 1, kSpacedBlock},
        BlockChange{"SpacedADigitBeforeTheRate", 72, 1, "5", true, 1, kSpacedBlock},
        BlockChange{"SpacedADigitInTheMinutesWord", 119, 1, "9", true, 1, kSpacedBlock},
        BlockChange{"SpacedMinutesApart", 113, 1, "9", false, 1, kSpacedBlock},
        BlockChange{"SpacedAPointInTheMessages", 140, 1, ".", false, 1, kSpacedBlock},
        BlockChange{"SpacedASlashBeforeTheKilobytes", 48, 1, "/", false, 1, kSpacedBlock},
        BlockChange{"SpacedAPlusBeforeTheRate", 74, 1, "+", false, 1, kSpacedBlock},
        BlockChange{"BracketedAsWritten", 0, 0, "", true, 1, kBracketedBlock},
        BlockChange{"BracketedALeftAlignedNode", 22, 6, "3021] ", true, 1, kBracketedBlock},
        BlockChange{"BracketedALetterInTheKilobytes", 39, 1, "k", true, 1, kBracketedBlock},
        BlockChange{"BracketedAnLfAtTheNode", 24, 1, "\n", false, 0, kBracketedBlock},
        // Without its LF the LOCAL line runs on into the next block's connection line.
        BlockChange{"BracketedTheLastLfDropped", 144, 1, "", true, 1, kBracketedBlock}),
    [](const ::testing::TestParamInfo<BlockChange>& info) { return info.param.name; });

TEST(NodeTable, CalloutEntriesSeedEveryLogAndNewNodesFollow) {
  struct Case {
    std::string line;
    bool entry;
    int16_t node;
  };
  const Case cases[] = {{"@2345 &!", true, 2345}, {"@0", false, 0},     {"@-5", false, 0}, {"@abc", false, 0},
                        {" @2345", false, 0},     {"@99999", false, 0}, {"@2.5", true, 2}, {"@1 2 3", true, 123},
                        {"@", false, 0},          {"@&H10", true, 16}};
  for (const auto& c : cases) {
    int16_t node = 0;
    EXPECT_EQ(calloutEntry(c.line, &node), c.entry) << c.line;
    if (c.entry) {
      EXPECT_EQ(node, c.node) << c.line;
    }
  }
  // A node listed twice has two places; its connections go to the first. Only the places whose
  // node connected hold an element, in the order of their first connection.
  std::vector<int16_t> callout = {3021, 3050, 3021};
  Parsed p = parse(
      {connection("12/21/26", "01:00:00", "7", "1", "1"), "", connection("12/21/26", "02:00:00", "3021", "1", "1"), ""},
      callout);
  EXPECT_EQ(tableSize(p.table), 4u);
  ASSERT_EQ(p.elements.size(), 2u);
  EXPECT_EQ(p.elements[0].node, 7);
  EXPECT_EQ(p.elements[1].node, 3021);
  EXPECT_EQ(p.elements[1].connects, 1);
  EXPECT_EQ(p.table.places, (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(enteredNodes(p.table, callout), (std::vector<int16_t>{3021, 3050, 3021, 7}));
}

TEST(NodeTable, MissingCalloutListIsEmpty) {
  quillmere::testing::TempDir dir;
  std::vector<int16_t> nodes = {1};
  std::string err;
  EXPECT_TRUE(loadCalloutList((dir / "CALLOUT.NET").string(), &nodes, &err)) << err;
  EXPECT_TRUE(nodes.empty());
  quillmere::testing::writeFile(dir / "callout.net", "@3021\r\n@1\r\n;x\r\n@4200 junk");
  EXPECT_TRUE(loadCalloutList((dir / "CALLOUT.NET").string(), &nodes, &err)) << err;
  EXPECT_EQ(nodes, (std::vector<int16_t>{3021, 1, 4200}));
}

}  // namespace
}  // namespace quillmere

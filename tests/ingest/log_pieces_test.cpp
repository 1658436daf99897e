#include "ingest/log_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// The table, the day's totals and the order of the nodes, as bytes to compare.
std::string tableBytes(const NodeTable& table, const NodeStats& daily) {
  std::string bytes;
  for (const NodeStats& e : table.elements) {
    RecordBytes r = encodeRecord(e);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  RecordBytes r = encodeRecord(daily);
  bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  for (int16_t node : table.enteredNodes) bytes += std::to_string(node) + ",";
  return bytes;
}

std::string readWhole(const std::string& path, bool inPieces, size_t helpers, const PieceSizes& sizes,
                      bool* wasCut = nullptr) {
  NodeTable table;
  resetNodeTable(&table, {3021, 1, 3021});
  NodeStats daily;
  std::string err;
  bool ok = inPieces ? parseLogInPieces(path, 1, 2026, helpers, sizes, &table, &daily, &err, wasCut)
                     : parseLog(path, 1, 2026, &table, &daily, &err);
  EXPECT_TRUE(ok) << err;
  return tableBytes(table, daily);
}

// A log of connection blocks as the network software writes them, mixed with what a damaged or
// unusual log holds: blocks cut short, keywords in small letters, blank and control lines, lines
// that are no connection, very long lines, LF without CR, and no line end at the very end.
std::string mixedLog(uint32_t seed, size_t blocks) {
  std::mt19937 random(seed);
  std::string log = "WWIV network log for 12/21/26\r\n\r\n";
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (size_t b = 0; b < blocks; ++b) {
    std::string eol = pick(10) == 0 ? "\n" : "\r\n";
    char line[96];
    std::snprintf(line, sizeof line, "=12/21/26 %02zu:%02zu:%02zu To %5zu   Sent: %4zuk, Recd%5zuk", pick(24), pick(60),
                  pick(60), 1000 + pick(40), pick(900), pick(900));
    log += line + eol;
    size_t kind = pick(12);
    if (kind == 0) continue;  // no follow-up lines: the next block's lines follow it
    std::snprintf(line, sizeof line, " %s :%10zu", pick(5) == 0 ? "cps" : "CPS", 1200 + pick(2000));
    log += line + eol;
    if (kind == 1) log += "=12/21/26 00:00:01 To  1001   Sent:   1k, Recd    1k" + eol;  // inside the look-ahead
    std::snprintf(line, sizeof line, " TIME online  :%11.1f", pick(300) / 10.0);
    log += line + eol;
    // Now and then longer than the line reader keeps, and longer than the window that finds a
    // piece's beginning, so that a piece cannot be cut there.
    if (kind == 2 && seed % 4 == 0) log += std::string(4000 + pick(3000), pick(2) ? ' ' : 'x') + eol;
    if (kind == 3) log += "\x1b[0m" + eol;
    std::snprintf(line, sizeof line, "!  TOTAL%9zu", pick(60));
    log += line + eol;
    if (kind == 4) continue;  // the LOCAL line missing
    std::snprintf(line, sizeof line, "!  %s%9zu", pick(6) == 0 ? "local" : "LOCAL", pick(10));
    log += line + eol;
    if (pick(3) == 0) log += eol;
    if (kind == 5) log += " ! connection failed" + eol;
  }
  if (seed % 2 == 0) log += "=12/21/26 23:59:59 To  1001   Sent:   7k, Recd    7k";  // waiting at the end
  return log;
}

TEST(LogPieces, PiecesGiveWhatOnePassGives) {
  TempDir dir;
  std::string path = (dir / "NETDAT1.LOG").string();
  struct Case {
    size_t piece;
    size_t reach;
    size_t inFlight;
    size_t helpers;
  };
  const Case cases[] = {{64, 40, 1, 1}, {1500, 1000, 2, 3}, {1700, 1200, 1, 4}, {2500, 1300, 3, 2}, {4096, 2048, 2, 5}};
  size_t cut = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    writeFile(dir / "NETDAT1.LOG", mixedLog(seed, 150 + seed * 20));
    std::string expected = readWhole(path, false, 0, {});
    for (const Case& c : cases) {
      PieceSizes sizes;
      sizes.piece = c.piece;
      sizes.reach = c.reach;
      sizes.inFlight = c.inFlight;
      bool wasCut = false;
      EXPECT_EQ(readWhole(path, true, c.helpers, sizes, &wasCut), expected) << "seed " << seed << " piece " << c.piece;
      cut += wasCut ? 1 : 0;
    }
  }
  // Most of the logs were read in pieces, not in the one pass that stands in for them.
  EXPECT_GT(cut, 30u);
}

TEST(LogPieces, ALogThatCannotBeCutIsReadInOnePass) {
  TempDir dir;
  std::string path = (dir / "NETDAT1.LOG").string();
  // Connection lines only: no line ends a look-ahead, so no piece can begin anywhere.
  std::string log;
  for (int i = 0; i < 400; ++i) log += "=12/21/26 01:00:00 To  1001   Sent:   5k, Recd    5k\r\n";
  writeFile(dir / "NETDAT1.LOG", log);
  PieceSizes sizes;
  sizes.piece = 500;
  sizes.reach = 200;
  bool wasCut = true;
  EXPECT_EQ(readWhole(path, true, 3, sizes, &wasCut), readWhole(path, false, 0, {}));
  EXPECT_FALSE(wasCut);
  // A missing log fails as the one pass does.
  NodeTable table;
  resetNodeTable(&table, {});
  NodeStats daily;
  std::string err;
  EXPECT_FALSE(parseLogInPieces((dir / "NETDAT0.LOG").string(), 0, 2026, 2, sizes, &table, &daily, &err));
  EXPECT_NE(err.find("NETDAT0.LOG"), std::string::npos) << err;
}

TEST(LogPieces, WhereAPieceBegins) {
  struct Case {
    std::string window;
    bool toEnd;
    size_t expected;
  };
  const size_t none = std::string_view::npos;
  const Case cases[] = {
      {"xx\r\n\r\n=a\r\n", false, 6},               // after the blank line that follows the first line end
      {"\r\n=a\r\n", false, none},                  // the first line may have begun before the window
      {"x\n CPS :  1\n!  local  3\nz", false, 24},  // a LOCAL line in small letters
      {"x\n\x1b[0m\ny", false, 7},                  // a control character first
      {"x\n=12/21/26\n CPS\n", false, none},        // nothing ends a look-ahead
      {"x\n=12/21/26\n CPS\n", true, 17},           // ... up to the end of the log: an empty piece
      {"x\n   ", false, none},                      // a blank line without its line end is not yet whole
  };
  for (const Case& c : cases) EXPECT_EQ(pieceBeginning(c.window, c.toEnd), c.expected) << c.window;
}

}  // namespace
}  // namespace quillmere

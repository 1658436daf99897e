// One big log read by several threads: the log is cut into pieces, each beginning after a line
// that leaves no connection waiting (a blank line, one that begins with a control character, or a
// LOCAL line), so that a piece is parsed as the start of a log is. Helpers parse the pieces side by
// side into lists of connections; the log's own thread folds the lists into the table in file order.
// The table, the day's totals and their order come out exactly as one pass over the log gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ingest/log_parser.h"
#include "ingest/node_table.h"
#include "records/node_stats.h"

namespace quillmere {

struct PieceSizes {
  size_t piece = size_t{64} << 10;  // bytes of the log each piece starts from
  size_t reach = size_t{4} << 10;   // how far past a piece's start its beginning is looked for
  size_t inFlight = 3;              // lists each helper may have ready before the fold takes them
};

/// Where a piece that starts from these bytes (a window of the log from the piece's nominal start)
/// begins: just after the first whole line that leaves no connection waiting, among the lines after
/// the window's first line end. Without one, the end of the window when it runs to the end of the
/// log (`toEnd`: the piece is empty), otherwise npos (the log cannot be cut there).
size_t pieceBeginning(std::string_view window, bool toEnd);

/// parseLog with `helpers` threads parsing pieces. False, with *err set, when the log cannot be
/// read. A log whose pieces cannot be cut (no such line near a cut) is read in one pass; *inPieces,
/// when given, tells which way it went.
bool parseLogInPieces(std::string_view dosPath, int logNumber, int16_t systemYear, size_t helpers,
                      const PieceSizes& sizes, NodeTable* table, NodeStats* dailyTotals, std::string* err,
                      bool* inPieces = nullptr);

}  // namespace quillmere

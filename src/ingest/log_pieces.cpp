#include "ingest/log_pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace quillmere {

namespace {

// One helper's finished lists, taken by the fold in the order of their pieces.
struct HandOver {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<LogConnection>> ready;
  std::vector<std::vector<LogConnection>> spare;  // lists the fold has emptied, for reuse
  bool failed = false;                            // a piece could not be read or cut
};

struct PieceWork {
  const platform::RangeReader* reader = nullptr;
  int logNumber = 0;
  int16_t systemYear = 0;
  PieceSizes sizes;
  size_t pieces = 0;
  size_t helpers = 0;
  std::unique_ptr<HandOver[]> handOvers;
  std::atomic<bool> stop{false};
};

// The bytes of piece k, from its beginning to the next piece's, in *bytes[*begin, *end). The
// beginning is found in the window from the piece's nominal start, the end in the next one's:
// the same window, so neighbouring pieces meet exactly.
bool readPiece(const PieceWork& work, size_t k, std::string* bytes, size_t* begin, size_t* end) {
  uint64_t length = work.reader->length;
  uint64_t offset = static_cast<uint64_t>(k) * work.sizes.piece;
  size_t count = static_cast<size_t>(std::min<uint64_t>(work.sizes.piece + work.sizes.reach, length - offset));
  std::string err;
  if (!platform::readRange(*work.reader, offset, count, bytes, &err) || bytes->size() != count) return false;
  *begin = 0;
  if (k > 0) {
    size_t window = std::min(work.sizes.reach, count);
    *begin = pieceBeginning(std::string_view(bytes->data(), window), offset + work.sizes.reach >= length);
    if (*begin == std::string_view::npos) return false;
  }
  *end = count;
  uint64_t next = offset + work.sizes.piece;
  if (next < length) {
    std::string_view window(bytes->data() + work.sizes.piece, count - work.sizes.piece);
    size_t at = pieceBeginning(window, next + work.sizes.reach >= length);
    if (at == std::string_view::npos) return false;
    *end = work.sizes.piece + at;
  }
  return *begin <= *end;
}

void fail(HandOver* handOver) {
  std::lock_guard<std::mutex> lock(handOver->mutex);
  handOver->failed = true;
  handOver->changed.notify_all();
}

// A helper: the pieces h, h + helpers, ... in turn, each parsed into a list of its own.
void parsePieces(PieceWork* work, size_t h) {
  HandOver& handOver = work->handOvers[h];
  std::string bytes;
  for (size_t k = h; k < work->pieces && !work->stop; k += work->helpers) {
    std::vector<LogConnection> list;
    {
      std::lock_guard<std::mutex> lock(handOver.mutex);
      if (!handOver.spare.empty()) {
        list = std::move(handOver.spare.back());
        handOver.spare.pop_back();
      }
    }
    list.clear();
    size_t begin = 0;
    size_t end = 0;
    if (!readPiece(*work, k, &bytes, &begin, &end)) {
      fail(&handOver);
      return;
    }
    LogParser parser;
    parser.logNumber = work->logNumber;
    parser.systemYear = work->systemYear;
    parser.gathered = &list;
    parseLines(&parser, std::string_view(bytes.data() + begin, end - begin), nullptr, nullptr);
    if (k + 1 == work->pieces) {
      finishLog(&parser, nullptr, nullptr);
    } else if (parser.lookingAhead) {
      // Cannot be after a line that leaves nothing waiting; should it ever be, the log is read in one pass.
      fail(&handOver);
      return;
    }
    std::unique_lock<std::mutex> lock(handOver.mutex);
    while (handOver.ready.size() >= work->sizes.inFlight && !work->stop) handOver.changed.wait(lock);
    handOver.ready.push_back(std::move(list));
    handOver.changed.notify_all();
  }
}

void stopHelpers(PieceWork* work, std::vector<std::thread>* threads) {
  work->stop = true;
  for (size_t h = 0; h < threads->size(); ++h) {
    std::lock_guard<std::mutex> lock(work->handOvers[h].mutex);
    work->handOvers[h].changed.notify_all();
  }
  for (std::thread& thread : *threads) thread.join();
  threads->clear();
}

// The pieces' lists folded in order into the table; false when a helper failed.
bool foldPieces(PieceWork* work, NodeTable* table, NodeStats* dailyTotals) {
  for (size_t k = 0; k < work->pieces; ++k) {
    HandOver& handOver = work->handOvers[k % work->helpers];
    std::vector<LogConnection> list;
    {
      std::unique_lock<std::mutex> lock(handOver.mutex);
      while (handOver.ready.empty() && !handOver.failed) handOver.changed.wait(lock);
      if (handOver.ready.empty()) return false;
      list = std::move(handOver.ready.front());
      handOver.ready.pop_front();
      handOver.changed.notify_all();
    }
    for (const LogConnection& connection : list) foldConnection(connection, work->logNumber, table, dailyTotals);
    std::lock_guard<std::mutex> lock(handOver.mutex);
    handOver.spare.push_back(std::move(list));
  }
  return true;
}

}  // namespace

size_t pieceBeginning(std::string_view window, bool toEnd) {
  size_t firstEnd = window.find('\n');
  if (firstEnd != std::string_view::npos) {
    platform::LineCursor cursor;
    platform::TextLine line;
    std::string_view lines = window.substr(firstEnd + 1);
    // Only lines with their line feed inside the window count: the last one may be cut.
    size_t lastEnd = lines.rfind('\n');
    lines = lastEnd == std::string_view::npos ? std::string_view() : lines.substr(0, lastEnd + 1);
    platform::startLines(lines, &cursor);
    while (platform::takeLine(&cursor, &line)) {
      if (leavesNothingWaiting(line.text, line.allBlank)) return firstEnd + 1 + cursor.next;
    }
  }
  return toEnd ? window.size() : std::string_view::npos;
}

bool parseLogInPieces(std::string_view dosPath, int logNumber, int16_t systemYear, size_t helpers,
                      const PieceSizes& sizes, NodeTable* table, NodeStats* dailyTotals, std::string* err,
                      bool* inPieces) {
  platform::RangeReader reader;
  if (!platform::openRanges(dosPath, &reader, err)) return false;
  PieceWork work;
  work.reader = &reader;
  work.logNumber = logNumber;
  work.systemYear = systemYear;
  work.sizes = sizes;
  work.pieces = static_cast<size_t>((reader.length + sizes.piece - 1) / sizes.piece);
  work.helpers = std::min(helpers, work.pieces);
  bool folded = false;
  if (work.pieces >= 2 && work.helpers >= 1 && sizes.reach < sizes.piece && sizes.inFlight >= 1) {
    work.handOvers = std::make_unique<HandOver[]>(work.helpers);
    std::vector<std::thread> threads;
    bool started = true;
    for (size_t h = 0; h < work.helpers && started; ++h) {
      try {
        threads.emplace_back(parsePieces, &work, h);
      } catch (const std::system_error&) {
        started = false;
      }
    }
    // The fold works on copies, which stay untouched for the one pass should a piece fail.
    NodeTable working = *table;
    NodeStats workingTotals = *dailyTotals;
    folded = started && threads.size() == work.helpers && foldPieces(&work, &working, &workingTotals);
    stopHelpers(&work, &threads);
    if (folded) {
      *table = std::move(working);
      *dailyTotals = workingTotals;
    }
  }
  platform::closeRanges(&reader);
  if (inPieces != nullptr) *inPieces = folded;
  return folded || parseLog(dosPath, logNumber, systemYear, table, dailyTotals, err);
}

}  // namespace quillmere

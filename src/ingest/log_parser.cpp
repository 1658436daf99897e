#include "ingest/log_parser.h"

#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "ingest/log_fields.h"
#include "platform/files.h"
#include "records/dates.h"
#include "records/number_reading.h"

namespace quillmere {

namespace {

void countConnection(LogParser* parser) {
  if (!parser->failed && !foldConnection(parser->connection, parser->fold)) parser->failed = true;
}

// Reads a line beginning with "=" into the parser's connection. False when it is no connection to
// count: no kilobytes either way, or a node, month, day or year that does not fit 16 bits.
bool readConnectionLine(LogParser* parser, std::string_view line) {
  LogConnection* c = &parser->connection;
  *c = LogConnection{};
  c->dateText = text8(columns(line, 2, 9));
  c->timeText = text8(columns(line, 11, 18));
  if (!field16(line, 2, 3, FieldReader::number, &c->month) || !field16(line, 5, 6, FieldReader::number, &c->day) ||
      !connectionYear(columns(line, 8, 9), parser->fold->systemYear, &c->year) ||
      !field16(line, 23, 29, FieldReader::digits, &c->node)) {
    return false;
  }
  c->kbSent = field32(line, 37, 40, FieldReader::digits);
  c->kbRecd = field32(line, 48, 52, FieldReader::digits);
  return c->kbRecd > 0 || c->kbSent > 0;
}

// What a line within a look-ahead is, by its keyword.
enum class LookLine { cps, time, total, local, other };

inline LookLine lookLine(std::string_view line) {
  // Most lines are told apart by their second character (the keywords' first letter) alone.
  char first = line.empty() ? '\0' : line[0];
  char second = line.size() > 1 ? static_cast<char>(line[1] & ~0x20) : '\0';
  if (second == 'C' && capitalsAt(line, 2, "CPS")) return LookLine::cps;
  if (second == 'T' && capitalsAt(line, 2, "TIME")) return LookLine::time;
  if (first == '!' && capitalsAt(line, 4, "TOTA") && capitalsAt(line, 8, "L")) return LookLine::total;
  if (first == '!' && capitalsAt(line, 4, "LOCA") && capitalsAt(line, 8, "L")) return LookLine::local;
  return LookLine::other;
}

// A line that is empty, blanks only, or begins with a control character ends a look-ahead.
inline bool endsLook(std::string_view line, bool allBlank) {
  return allBlank || static_cast<unsigned char>(line.empty() ? '\0' : line[0]) < 32;
}

// readLogLine, kept apart so that the loop over a log's lines takes it in place.
inline bool takeLogLine(LogParser* parser, std::string_view line, bool allBlank) {
  if (parser->lookingAhead) {
    LogConnection& c = parser->connection;
    bool ended = false;
    switch (lookLine(line)) {
      case LookLine::cps:
        c.cps = field32(line, 11, 16, FieldReader::number);
        break;
      case LookLine::time:
        c.minutes = static_cast<float>(minutesField(line));
        break;
      case LookLine::total:
        c.msgsTotal = field32(line, 11, 17, FieldReader::digits);
        break;
      case LookLine::local:
        c.msgsLocal = field32(line, 11, 17, FieldReader::digits);
        ended = true;
        break;
      case LookLine::other:
        ended = endsLook(line, allBlank);
        break;
    }
    if (!ended && --parser->linesLeft > 0) return false;
    parser->lookingAhead = false;
    return true;
  }
  if (line.empty() || line[0] != '=' || !readConnectionLine(parser, line)) return false;
  parser->lookingAhead = true;
  parser->linesLeft = 100;
  return false;
}

constexpr size_t kNoLineEnd = ~size_t{0};

// The line ends (LFs) of held bytes, found one after the other from the start.
#if defined(__SSE2__) || defined(_M_X64)
// With SSE2 (every x86-64 processor has it) 64 bytes are looked at a time, each byte once however
// long the lines are.
struct LineEnds {
  const char* bytes = nullptr;
  size_t size = 0;
  size_t next = 0;    // where the bytes not yet looked at begin
  size_t base = 0;    // where the 64 bytes of mask begin
  uint64_t mask = 0;  // a bit for each LF from base on not yet handed out
};

inline LineEnds lineEnds(std::string_view held, size_t from) { return LineEnds{held.data(), held.size(), from}; }

inline uint64_t lineFeedBits(const char* at) {
  __m128i lf = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    bits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))} << (16 * i);
  }
  return bits;
}

// The place of the next LF, or kNoLineEnd when the held bytes have no more.
inline size_t nextLineEnd(LineEnds* e) {
  while (e->mask == 0) {
    if (e->next >= e->size) return kNoLineEnd;
    e->base = e->next;
    if (e->size - e->next >= 64) {
      e->mask = lineFeedBits(e->bytes + e->next);
      e->next += 64;
    } else {
      for (; e->next < e->size; ++e->next) {
        if (e->bytes[e->next] == '\n') e->mask |= uint64_t{1} << (e->next - e->base);
      }
    }
  }
  size_t at = e->base + static_cast<size_t>(std::countr_zero(e->mask));
  e->mask &= e->mask - 1;
  return at;
}
#else
// Without SSE2 each line end is looked for on its own.
struct LineEnds {
  const char* bytes = nullptr;
  size_t size = 0;
  size_t next = 0;
};

inline LineEnds lineEnds(std::string_view held, size_t from) { return LineEnds{held.data(), held.size(), from}; }

inline size_t nextLineEnd(LineEnds* e) {
  const void* lf = e->next < e->size ? std::memchr(e->bytes + e->next, '\n', e->size - e->next) : nullptr;
  if (lf == nullptr) return kNoLineEnd;
  size_t at = static_cast<size_t>(static_cast<const char*>(lf) - e->bytes);
  e->next = at + 1;
  return at;
}
#endif

// The line of held bytes from start, its LF at lf, without the CR before the LF.
inline std::string_view heldLine(std::string_view held, size_t start, size_t lf) {
  size_t end = lf > start && held[lf - 1] == '\r' ? lf - 1 : lf;
  return std::string_view(held.data() + start, end - start);
}

// The eight bytes of the line that end at column to, or false when they lie beyond the held bytes
// (only a line shorter than the field reaches there).
[[gnu::always_inline]] inline bool heldWord(std::string_view held, std::string_view line, size_t to, uint64_t* w) {
  if (line.size() < to && static_cast<size_t>(line.data() - held.data()) + to > held.size()) return false;
  *w = columnsWord(line.data(), line.size(), to);
  return true;
}

// The year of the year columns' two bytes, by the fold's system year, kept from one block to the
// next while the bytes stay the same.
inline bool heldYear(LogParser* parser, const char* bytes, int16_t* year) {
  uint32_t key = static_cast<uint32_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
  if (key != parser->yearBytes) {
    int16_t y = 0;
    if (!connectionYear(std::string_view(bytes, 2), parser->fold->systemYear, &y)) return false;
    parser->yearBytes = key;
    parser->yearOfBytes = y;
  }
  *year = parser->yearOfBytes;
  return true;
}

// The lines of a block the line-by-line rules took, for learning its shape: where each begins,
// how long it is without its line end, and what the look made of it.
struct BlockLines {
  size_t count = 0;
  size_t start[5] = {};
  size_t length[5] = {};
  LookLine kind[5] = {};
};

constexpr uint64_t kBlankWord = 0x2020202020202020ULL;

// The eight bytes of each field a block is read for, each ending at the field's last column, in
// the order they are converted: the date's (columns 2 to 9: month, day and year), the rate's
// (11 to 16), node (23 to 29), kilobytes sent (37 to 40) and received (48 to 52), the messages
// (11 to 17, all and local) and the minutes (19 to 26). A follow-up line the look did not meet
// leaves blanks, which read as 0, as its missing value does.
struct BlockWords {
  uint64_t date = 0;
  uint64_t rate = kBlankWord;
  uint64_t node = 0;
  uint64_t sent = 0;
  uint64_t recd = 0;
  uint64_t total = kBlankWord;
  uint64_t local = kBlankWord;
  uint64_t minutes = kBlankWord;
};

// The values of the fields of BlockWords when each is well-formed: month and day, then the
// node, kilobytes, rate, messages and the minutes' digits and places after the point.
struct BlockValues {
  uint32_t month = 0;
  uint32_t day = 0;
  uint32_t node = 0;
  uint32_t sent = 0;
  uint32_t recd = 0;
  uint32_t rate = 0;
  uint32_t total = 0;
  uint32_t local = 0;
  uint64_t minutes = 0;
  int afterPoint = 0;
};

#if defined(__SSE2__) || defined(_M_X64)
// The bits of the bytes of each field, one for each byte, first byte lowest.
constexpr uint32_t kMonthBits = 0x03;    // columns 2 and 3 of the date's bytes
constexpr uint32_t kDayBits = 0x18;      // 5 and 6
constexpr uint32_t kRateBits = 0xFC;     // 11 to 16 of the bytes ending at 16
constexpr uint32_t kNodeBits = 0xFE;     // 23 to 29 of those ending at 29
constexpr uint32_t kSentBits = 0xF0;     // 37 to 40 of those ending at 40
constexpr uint32_t kRecdBits = 0xF8;     // 48 to 52 of those ending at 52
constexpr uint32_t kMessageBits = 0xFE;  // 11 to 17 of those ending at 17

// 0xFF in each byte whose bit is set.
struct RunBytes {
  uint64_t of[256] = {};
};
constexpr RunBytes runBytes() {
  RunBytes r;
  for (uint32_t bits = 0; bits < 256; ++bits) {
    for (int b = 0; b < 8; ++b) {
      if ((bits >> b & 1) != 0) r.of[bits] |= uint64_t{0xFF} << (8 * b);
    }
  }
  return r;
}
constexpr RunBytes kRunBytes = runBytes();

// Not zero unless the bits stand together (or there are none).
inline uint32_t apart(uint32_t bits) { return (bits + (bits & (~bits + 1))) & bits; }

// The digits of w in the bytes of the bits, which stand together, moved so that the last is the
// top byte; the bytes in front read as the digit 0.
inline uint64_t alignedRun(uint64_t w, uint32_t bits) {
  return (w & kRunBytes.of[bits]) << (8 * (7 - (31 - std::countl_zero(bits | 1))));
}

// The digit pairs, then quadruples of two aligned runs, multiplied and added in 16-bit lanes: the
// four-digit halves of the first run, then of the second.
inline __m128i runHalves(uint64_t first, uint64_t second) {
  __m128i w =
      _mm_and_si128(_mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first)), _mm_set1_epi8(0x0F));
  __m128i tensAndOnes = _mm_set1_epi32(0x0001000A);
  __m128i pairsOfFirst = _mm_madd_epi16(_mm_unpacklo_epi8(w, _mm_setzero_si128()), tensAndOnes);
  __m128i pairsOfSecond = _mm_madd_epi16(_mm_unpackhi_epi8(w, _mm_setzero_si128()), tensAndOnes);
  return _mm_madd_epi16(_mm_packs_epi32(pairsOfFirst, pairsOfSecond), _mm_set1_epi32(0x00010064));
}
// The values of four aligned runs of at most eight digits (no lane overflows).
inline void fourRunValues(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint32_t* values) {
  __m128i v = _mm_madd_epi16(_mm_packs_epi32(runHalves(a, b), runHalves(c, d)), _mm_set1_epi32(0x00012710));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), v);
}

// The bytes of two words that are digits, digits or points (or slashes), and blanks, a bit each.
struct PairBits {
  uint32_t digit = 0;
  uint32_t digitOrPoint = 0;
  uint32_t blank = 0;
};
inline PairBits pairBits(uint64_t first, uint64_t second) {
  __m128i x = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  __m128i fromPoint = _mm_sub_epi8(x, _mm_set1_epi8('.'));
  PairBits bits;
  bits.digit =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero)));
  bits.digitOrPoint =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromPoint, _mm_set1_epi8(11)), fromPoint)));
  bits.blank = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
  return bits;
}

// The block's fields, all classified with SSE2 two words at a time and converted four at a time.
// Measured on the bench's hub day read this way alone (no shape): 739.6 million instructions a run,
// 928.2 million with each field taken on its own eight bytes at a time.
inline bool blockValues(const BlockWords& w, BlockValues* v) {
  PairBits dateAndRate = pairBits(w.date, w.rate);
  PairBits nodeAndSent = pairBits(w.node, w.sent);
  PairBits recdAndTotal = pairBits(w.recd, w.total);
  PairBits localAndMinutes = pairBits(w.local, w.minutes);
  // A number field is blanks and digits, a digits field holds no point; in both the digits
  // stand together. The minutes' digits and point stand together, with one point at most.
  uint32_t month = dateAndRate.digit & kMonthBits;
  uint32_t day = dateAndRate.digit & kDayBits;
  uint32_t rate = dateAndRate.digit >> 8 & kRateBits;
  uint32_t node = nodeAndSent.digit & kNodeBits;
  uint32_t sent = nodeAndSent.digit >> 8 & kSentBits;
  uint32_t recd = recdAndTotal.digit & kRecdBits;
  uint32_t total = recdAndTotal.digit >> 8 & kMessageBits;
  uint32_t local = localAndMinutes.digit & kMessageBits;
  uint32_t minutes = localAndMinutes.digitOrPoint >> 8;
  uint32_t point = minutes & ~(localAndMinutes.digit >> 8);
  uint32_t padded = (dateAndRate.digit | dateAndRate.blank) & (kMonthBits | kDayBits | kRateBits << 8);
  uint32_t pointed = (nodeAndSent.digitOrPoint & (kNodeBits | kSentBits << 8)) ^ (node | sent << 8);
  pointed |= (recdAndTotal.digitOrPoint & (kRecdBits | kMessageBits << 8)) ^ (recd | total << 8);
  pointed |= (localAndMinutes.digitOrPoint & kMessageBits) ^ local;
  uint32_t wrong = (padded ^ (kMonthBits | kDayBits | kRateBits << 8)) | pointed | (point & (point - 1)) |
                   apart(month) | apart(day) | apart(rate) | apart(node) | apart(sent) | apart(recd) | apart(total) |
                   apart(local) | apart(minutes);
  if (wrong != 0) return false;
  uint64_t minutesRun = alignedRun(w.minutes, minutes);
  v->afterPoint = 0;
  if (point != 0) {
    int at = std::countr_zero(point);
    if (static_cast<uint8_t>(w.minutes >> (8 * at)) != '.') return false;  // a slash
    int last = 31 - std::countl_zero(minutes);
    // The bytes in front of the point move up into its place, and the run to the top byte.
    uint64_t front = (uint64_t{1} << (8 * at)) - 1;
    uint64_t run = w.minutes & kRunBytes.of[minutes];
    minutesRun = ((run & ~front & ~(uint64_t{0xFF} << (8 * at))) | ((run & front) << 8)) << (8 * (7 - last));
    v->afterPoint = last - at;
  }
  alignas(16) uint32_t values[8];
  fourRunValues(alignedRun(w.node, node), alignedRun(w.sent, sent), alignedRun(w.recd, recd), alignedRun(w.rate, rate),
                values);
  fourRunValues(alignedRun(w.total, total), alignedRun(w.local, local), minutesRun,
                alignedRun(w.date, month) | alignedRun(w.date, day) >> 32, values + 4);
  v->node = values[0];
  v->sent = values[1];
  v->recd = values[2];
  v->rate = values[3];
  v->total = values[4];
  v->local = values[5];
  v->minutes = values[6];
  v->month = values[7] % 10000;
  v->day = values[7] / 10000;
  return true;
}

// The classes of BlockShape, each a range of bytes: what is added to the byte, and the most the
// sum may be.
constexpr uint8_t kFreeAdd = 0x100 - ('\n' + 1);  // LF alone goes past the most, to 255
constexpr uint8_t kFreeMost = 0xFE;
constexpr uint8_t kDigitAdd = 0x100 - '0';
constexpr uint8_t kDigitMost = 9;
constexpr uint8_t kNumberAdd = 0x100 - ' ';  // a blank to a "9"
constexpr uint8_t kNumberMost = '9' - ' ';

// Learns the shape of the block of n bytes at p, whose lines are the connection line and the CPS,
// TIME, TOTAL and LOCAL lines, each long enough for its fields (the line-by-line rules took it, so
// its fields are well-formed). False, and no shape, for a block it cannot stand for.
bool learnShape(BlockShape* shape, const char* p, size_t n, const BlockLines& lines) {
  shape->bytes = 0;
  // The five lines with their fields take at least 133 bytes: nine vectors.
  if (n > BlockShape::kMaxBytes || n <= 16 * 8) return false;
  // The bytes past the block, up to its last sixteen, take anything.
  std::memset(shape->add, 0, sizeof shape->add);
  std::memset(shape->most, 0xFF, sizeof shape->most);
  std::memset(shape->add, kFreeAdd, n);
  std::memset(shape->most, kFreeMost, n);
  auto itself = [&](size_t at) {
    shape->add[at] = static_cast<uint8_t>(0x100 - static_cast<uint8_t>(p[at]));
    shape->most[at] = 0;
  };
  auto digit = [&](size_t at) {
    shape->add[at] = kDigitAdd;
    shape->most[at] = kDigitMost;
  };
  auto isDigit = [&](size_t at) { return p[at] >= '0' && p[at] <= '9'; };
  // A number in columns from..to of line k: blanks, then digits, ending at its last digit; the
  // other bytes of its columns stand for themselves.
  auto number = [&](size_t k, size_t from, size_t to, size_t index) {
    size_t first = lines.start[k] + from - 1;
    size_t end = lines.start[k] + to;
    while (end > first && !isDigit(end - 1)) --end;
    if (end == first) return false;
    size_t begin = end - 1;
    while (begin > first && isDigit(begin - 1)) --begin;
    while (begin > first && p[begin - 1] == ' ') --begin;
    for (size_t at = first; at < lines.start[k] + to; ++at) {
      if (at < begin || at >= end) {
        itself(at);
      } else {
        shape->add[at] = kNumberAdd;
        shape->most[at] = kNumberMost;
      }
    }
    // Every number lies past the block's first eight bytes.
    size_t width = end - begin;
    if (width > 8 || end < 8) return false;
    shape->numberAt[index] = static_cast<uint16_t>(end - 8);
    shape->numberKept[index] = ~uint64_t{0} << (8 * (8 - width));
    return true;
  };
  const size_t* start = lines.start;
  // The line ends, the "=" and the keywords.
  for (size_t k = 0; k < 5; ++k) {
    size_t lineEnd = k + 1 < 5 ? start[k + 1] : n;
    for (size_t at = start[k] + lines.length[k]; at < lineEnd; ++at) itself(at);
  }
  itself(start[0]);
  for (size_t at : {start[0] + 1, start[0] + 2, start[0] + 4, start[0] + 5}) {
    if (!isDigit(at)) return false;
    digit(at);
  }
  for (size_t column = 2; column <= 4; ++column) itself(start[1] + column - 1);
  for (size_t column = 2; column <= 5; ++column) itself(start[2] + column - 1);
  for (size_t k = 3; k < 5; ++k) {
    itself(start[k]);
    for (size_t column = 4; column <= 8; ++column) itself(start[k] + column - 1);
  }
  itself(start[2] + 16);
  itself(start[2] + 17);
  if (!number(0, 37, 40, 0) || !number(0, 48, 52, 1) || !number(1, 11, 16, 2) || !number(0, 23, 29, 3) ||
      !number(3, 11, 17, 4) || !number(4, 11, 17, 5)) {
    return false;
  }
  // The minutes: digits, or digits, the point and one digit.
  size_t time = start[2];
  size_t point = 0;
  for (size_t at = time + 18; at < time + 26; ++at) {
    if (p[at] == '.') point = at;
  }
  shape->tenthAt = 0;
  if (point == 0) {
    if (!number(2, 19, 26, 6)) return false;
  } else {
    if (point + 1 >= time + 26 || !isDigit(point + 1) || point == time + 18) return false;
    for (size_t at = point + 2; at < time + 26; ++at) {
      if (isDigit(at)) return false;
    }
    if (!number(2, 19, point - time, 6)) return false;
    for (size_t at = point; at < time + 26; ++at) itself(at);
    digit(point + 1);
    shape->tenthAt = static_cast<uint16_t>(point + 1);
  }
  // The eighth number reads 0.
  shape->numberAt[7] = 0;
  shape->numberKept[7] = 0;
  shape->vectors = (n + 15) / 16;
  shape->bytes = n;
  return true;
}

// The bytes of vector i of the block at p over the most of their classes, or'ed into over: four
// instructions a vector.
[[gnu::always_inline]] inline __m128i overClasses(__m128i over, const BlockShape& s, const char* p, size_t i) {
  __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(s.add + 16 * i)));
  return _mm_or_si128(over, _mm_subs_epu8(sum, _mm_load_si128(reinterpret_cast<const __m128i*>(s.most + 16 * i))));
}

// The block at p fits the shape's classes, a block of the given number of vectors: each number
// has its own readers (see foldShapedBlocks), so that no loop counts the vectors. Measured on the
// bench's hub day, a loop over the shape's vectors cost a run 26.0 million more instructions (33.2
// and 29.0 million more in its spaced and bracketed layouts).
template <size_t vectors>
[[gnu::always_inline]] inline bool inClasses(const BlockShape& s, const char* p) {
  __m128i over = _mm_setzero_si128();
  for (size_t i = 0; i < vectors; ++i) over = overClasses(over, s, p, i);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
}

// The eight bytes of numbers k and k + 1, each with 0xFF in each byte of its number.
[[gnu::always_inline]] inline __m128i numberPair(const BlockShape& s, const char* p, size_t k) {
  __m128i pair = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + s.numberAt[k])),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + s.numberAt[k + 1])));
  return _mm_and_si128(pair, _mm_load_si128(reinterpret_cast<const __m128i*>(s.numberKept + k)));
}

// Not zero unless both numbers of the pair are blanks, then digits, their bytes within the
// numbers' range (a blank to a "9") and 0 in front: a digit is above "/", every byte above one
// of a digit is a digit, and every other byte has no bits in its low half.
[[gnu::always_inline]] inline __m128i pairWrong(__m128i pair, __m128i low) {
  __m128i digits = _mm_cmpgt_epi8(pair, _mm_set1_epi8('/'));
  return _mm_andnot_si128(digits, _mm_or_si128(_mm_slli_epi64(digits, 8), low));
}

// The four-digit halves of the two numbers of a pair in 16-bit lanes, from their digits' values
// (low): the digit pairs, then quadruples, multiplied and added.
[[gnu::always_inline]] inline __m128i pairHalves(__m128i low) {
  __m128i tensAndOnes = _mm_set1_epi32(0x0001000A);
  __m128i pairsOfFirst = _mm_madd_epi16(_mm_unpacklo_epi8(low, _mm_setzero_si128()), tensAndOnes);
  __m128i pairsOfSecond = _mm_madd_epi16(_mm_unpackhi_epi8(low, _mm_setzero_si128()), tensAndOnes);
  return _mm_madd_epi16(_mm_packs_epi32(pairsOfFirst, pairsOfSecond), _mm_set1_epi32(0x00010064));
}

// Reads the block at p in place when it has the parser's shape and its connection counts; the held
// bytes from p must be at least the shape's vectors. False leaves the block to readBlockAt. The
// bytes are tested against their classes, then the numbers two at a time (the test and the values
// from the same eight bytes of each), then converted four at a time. Measured on the bench's hub
// day: 392.3 million instructions a run with it, 826.7 million with every block read by
// readBlockAt (400.2 and 394.4 million with it in the spaced and bracketed layouts). The shape as
// first written, which tested each byte for its class with eight operations a vector in a loop
// and took the numbers one by one, cost 532.1, 566.1 and 550.8 million.
template <size_t vectors>
[[gnu::always_inline]] inline bool readShapedBlock(LogParser* parser, const char* p) {
  const BlockShape& s = parser->shape;
  if (!inClasses<vectors>(s, p)) return false;
  __m128i lowNibbles = _mm_set1_epi8(0x0F);
  __m128i kilobytes = numberPair(s, p, 0);
  __m128i rateAndNode = numberPair(s, p, 2);
  __m128i messages = numberPair(s, p, 4);
  // The eighth number is none: its bytes are not loaded.
  __m128i minutesAndNone = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + s.numberAt[6])),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(s.numberKept + 6)));
  __m128i low0 = _mm_and_si128(kilobytes, lowNibbles);
  __m128i low1 = _mm_and_si128(rateAndNode, lowNibbles);
  __m128i low2 = _mm_and_si128(messages, lowNibbles);
  __m128i low3 = _mm_and_si128(minutesAndNone, lowNibbles);
  __m128i wrong = _mm_or_si128(_mm_or_si128(pairWrong(kilobytes, low0), pairWrong(rateAndNode, low1)),
                               _mm_or_si128(pairWrong(messages, low2), pairWrong(minutesAndNone, low3)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, _mm_setzero_si128())) != 0xFFFF) return false;
  __m128i tenThousands = _mm_set1_epi32(0x00012710);
  // Sent, received, rate and node; messages all and local, the minutes' whole part and 0.
  __m128i first = _mm_madd_epi16(_mm_packs_epi32(pairHalves(low0), pairHalves(low1)), tenThousands);
  __m128i second = _mm_madd_epi16(_mm_packs_epi32(pairHalves(low2), pairHalves(low3)), tenThousands);
  uint32_t node = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(first, 3)));
  bool noKilobytes = (_mm_movemask_epi8(_mm_cmpeq_epi32(first, _mm_setzero_si128())) & 0xFF) == 0xFF;
  LogConnection& c = parser->connection;
  if (node > 32767 || noKilobytes || !heldYear(parser, p + 7, &c.year)) return false;
  c.node = static_cast<int16_t>(node);
  c.month = static_cast<int16_t>((p[1] - '0') * 10 + (p[2] - '0'));
  c.day = static_cast<int16_t>((p[4] - '0') * 10 + (p[5] - '0'));
  c.dateText = text8(std::string_view(p + 1, 8));
  c.timeText = text8(std::string_view(p + 10, 8));
  // The kilobytes and the rate stored where they stand in the connection, the node for the moment
  // in the minutes' place; the messages likewise. Measured on the bench's hub day, each value
  // taken out of the vectors on its own cost a run 4.7 million more instructions (4.1 and 4.7
  // million in the spaced and bracketed layouts).
  static_assert(offsetof(LogConnection, kbRecd) == offsetof(LogConnection, kbSent) + 4 &&
                offsetof(LogConnection, cps) == offsetof(LogConnection, kbSent) + 8 &&
                offsetof(LogConnection, minutes) == offsetof(LogConnection, kbSent) + 12 && sizeof(float) == 4 &&
                offsetof(LogConnection, msgsLocal) == offsetof(LogConnection, msgsTotal) + 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&c.kbSent), first);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&c.msgsTotal), second);
  uint32_t minutes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(second, 2)));
  // The tenths over ten, the one division exactQuotient makes for one place after the point.
  c.minutes =
      s.tenthAt != 0
          ? static_cast<float>(static_cast<double>(minutes * 10 + static_cast<uint32_t>(p[s.tenthAt] - '0')) / 10.0)
          : static_cast<float>(minutes);
  return true;
}

// Folds the blocks of the parser's shape, of the given number of vectors, from held[used] on, one
// after the other and with the empty lines between them, and gives where the first byte that
// begins no such block stands. A function of its own, so that the blocks' vectors and numbers
// keep to registers, which within the loop over a log's lines they did not: measured on the
// bench's hub day, the blocks read there cost a run 23.5 million more instructions (27.1 and 25.3
// million in the spaced and bracketed layouts).
template <size_t vectors>
[[gnu::noinline]] size_t foldShapedBlocksOf(LogParser* parser, std::string_view held, size_t used) {
  const BlockShape& s = parser->shape;
  // A block's connection is folded once the next block is read, and its node's group is fetched
  // meanwhile: the fold's wait for the group's bytes (a hub's groups outgrow the nearer caches, and
  // its nodes come in no order) overlaps the reading of the next block. Measured on the bench's hub
  // day, the least CPU of 40 interleaved runs: 37.3 ms so, 40.1 ms folding each block at once;
  // waiting two blocks gained nothing more (37.9 ms).
  LogConnection waiting;
  bool isWaiting = false;
  while (held.size() - used >= 16 * vectors && held[used] == '=' &&
         readShapedBlock<vectors>(parser, held.data() + used)) {
    used += s.bytes;
    parser->shape.misses = 0;
    prefetchGroupOf(*parser->fold->table, parser->connection.node);
    if (isWaiting && !foldConnection(waiting, parser->fold)) {
      parser->failed = true;
      return used;
    }
    waiting = parser->connection;
    isWaiting = true;
    // The empty line after a block, with its CR or without (taken here, a log whose lines end with
    // LF alone costs 18.8 million instructions less in the bench's bracketed layout).
    size_t left = held.size() - used;
    if (left >= 2 && held[used] == '\r' && held[used + 1] == '\n') {
      used += 2;
    } else if (left >= 1 && held[used] == '\n') {
      used += 1;
    }
  }
  if (isWaiting && !foldConnection(waiting, parser->fold)) parser->failed = true;
  return used;
}

// foldShapedBlocksOf for the shape's number of vectors, chosen once for the blocks in a row instead
// of once a block: measured on the bench's hub day, the choice made for each block cost a run 7.2
// million more instructions (7.7 and 8.1 million in the spaced and bracketed layouts).
inline size_t foldShapedBlocks(LogParser* parser, std::string_view held, size_t used) {
  switch (parser->shape.vectors) {
    case 9:
      return foldShapedBlocksOf<9>(parser, held, used);
    case 10:
      return foldShapedBlocksOf<10>(parser, held, used);
    case 11:
      return foldShapedBlocksOf<11>(parser, held, used);
    case 12:
      return foldShapedBlocksOf<12>(parser, held, used);
    case 13:
      return foldShapedBlocksOf<13>(parser, held, used);
    case 14:
      return foldShapedBlocksOf<14>(parser, held, used);
    case 15:
      return foldShapedBlocksOf<15>(parser, held, used);
    case 16:
      return foldShapedBlocksOf<16>(parser, held, used);
    default:
      return used;  // learnShape learns no other size
  }
}

// readShapedBlock for the shape's number of vectors, for one block.
inline bool readOneShapedBlock(LogParser* parser, const char* p) {
  switch (parser->shape.vectors) {
    case 9:
      return readShapedBlock<9>(parser, p);
    case 10:
      return readShapedBlock<10>(parser, p);
    case 11:
      return readShapedBlock<11>(parser, p);
    case 12:
      return readShapedBlock<12>(parser, p);
    case 13:
      return readShapedBlock<13>(parser, p);
    case 14:
      return readShapedBlock<14>(parser, p);
    case 15:
      return readShapedBlock<15>(parser, p);
    case 16:
      return readShapedBlock<16>(parser, p);
    default:
      return false;
  }
}
#else
// Without SSE2, each field on its own, eight bytes at a time.
constexpr uint64_t kMonthBytes = 0x8080;             // columns 2 and 3 of the date's bytes
constexpr uint64_t kDayBytes = 0x8080ULL << 24;      // 5 and 6
constexpr uint64_t kRateBytes = 0x8080808080800000;  // 11 to 16 of the bytes ending at 16
constexpr uint64_t kNodeBytes = 0x8080808080808000;  // 23 to 29 of those ending at 29
constexpr uint64_t kSentBytes = 0x8080808000000000;  // 37 to 40 of those ending at 40
constexpr uint64_t kRecdBytes = 0x8080808080000000;  // 48 to 52 of those ending at 52
constexpr uint64_t kMessageBytes = 0x8080808080808000;

inline bool blockValues(const BlockWords& w, BlockValues* v) {
  uint64_t dateBlanks = blankBytes(w.date);
  return paddedRunValue(w.date, dateBlanks, kMonthBytes, &v->month) &&
         paddedRunValue(w.date, dateBlanks, kDayBytes, &v->day) && digitRunValue(w.node, kNodeBytes, &v->node) &&
         digitRunValue(w.sent, kSentBytes, &v->sent) && digitRunValue(w.recd, kRecdBytes, &v->recd) &&
         paddedRunValue(w.rate, blankBytes(w.rate), kRateBytes, &v->rate) &&
         digitRunValue(w.total, kMessageBytes, &v->total) && digitRunValue(w.local, kMessageBytes, &v->local) &&
         decimalRunValue(w.minutes, &v->minutes, &v->afterPoint);
}
#endif

// A block the line-by-line rules took gives the parser its shape when it has none, or when the
// blocks have not had its shape for a while (the log's layout changed).
inline void learnFrom(LogParser* parser, const char* p, size_t n, const BlockLines& lines) {
#if defined(__SSE2__) || defined(_M_X64)
  BlockShape& shape = parser->shape;
  if (shape.bytes != 0 && ++shape.misses < 8) return;
  shape.misses = 0;
  if (lines.count != 5 || lines.kind[1] != LookLine::cps || lines.kind[2] != LookLine::time ||
      lines.kind[3] != LookLine::total || lines.kind[4] != LookLine::local || lines.length[0] < 52 ||
      lines.length[1] < 16 || lines.length[2] < 26 || lines.length[3] < 17 || lines.length[4] < 17) {
    shape.bytes = 0;
    return;
  }
  learnShape(&shape, p, n, lines);
#else
  (void)parser, (void)p, (void)n, (void)lines;
#endif
}

// readHeldBlock at held[start], the line ends found by ends from there on; *next where the bytes
// after what it took begin.
[[gnu::always_inline]] inline HeldBlock readBlockAt(LogParser* parser, LineEnds* ends, std::string_view held,
                                                    size_t start, size_t* next) {
  size_t lf = nextLineEnd(ends);
  if (lf == kNoLineEnd) return HeldBlock::lineByLine;
  std::string_view line = heldLine(held, start, lf);
  // The texts of date and time, and the date's numbers, are there whole in every layout.
  if (line.size() < 18) return HeldBlock::lineByLine;
  BlockWords words;
  std::memcpy(&words.date, line.data() + 1, 8);
  if (!heldWord(held, line, 29, &words.node) || !heldWord(held, line, 40, &words.sent) ||
      !heldWord(held, line, 52, &words.recd)) {
    return HeldBlock::lineByLine;
  }
  const char* connection = line.data();
  size_t connectionEnd = lf;
  BlockLines lines;
  lines.count = 1;
  lines.length[0] = line.size();
  // The look-ahead, line by line as the line parser takes it; of lines of the same keyword the
  // last one counts.
  bool looked = false;
  for (int examined = 0; examined < 100; ++examined) {
    size_t from = lf + 1;
    lf = nextLineEnd(ends);
    if (lf == kNoLineEnd) break;
    line = heldLine(held, from, lf);
    LookLine kind = lookLine(line);
    if (lines.count < 5) {
      lines.start[lines.count] = from - start;
      lines.length[lines.count] = line.size();
      lines.kind[lines.count] = kind;
    }
    ++lines.count;
    bool fits = true;
    if (kind == LookLine::cps) {
      fits = heldWord(held, line, 16, &words.rate);
    } else if (kind == LookLine::time) {
      // The eight columns from 19 on, when 17 and 18 hold no digit and no point.
      for (size_t column = 17; column <= 18 && column <= line.size(); ++column) {
        char b = line[column - 1];
        if ((b >= '0' && b <= '9') || b == '.') fits = false;
      }
      fits = fits && heldWord(held, line, 26, &words.minutes);
    } else if (kind == LookLine::total) {
      fits = heldWord(held, line, 17, &words.total);
    } else if (kind == LookLine::local) {
      fits = heldWord(held, line, 17, &words.local);
      looked = fits;
      break;
    } else if (endsLook(line, line.find_first_not_of(' ') == std::string_view::npos)) {
      looked = true;
      break;
    }
    if (!fits) break;
    looked = examined == 99;
  }
  BlockValues v;
  if (!blockValues(words, &v)) return HeldBlock::lineByLine;
  LogConnection& c = parser->connection;
  // A node beyond 16 bits, a year that does not fit, or no kilobytes either way: no connection,
  // and the line parser passes over the line.
  if (v.node > 32767 || (v.sent == 0 && v.recd == 0) || !heldYear(parser, connection + 7, &c.year)) {
    *next = connectionEnd + 1;
    // The lines after it are the loop's again.
    *ends = lineEnds(held, *next);
    return HeldBlock::notCounted;
  }
  if (!looked) return HeldBlock::lineByLine;
  c.node = static_cast<int16_t>(v.node);
  c.month = static_cast<int16_t>(v.month);
  c.day = static_cast<int16_t>(v.day);
  c.dateText = text8(std::string_view(connection + 1, 8));
  c.timeText = text8(std::string_view(connection + 10, 8));
  c.kbSent = static_cast<int32_t>(v.sent);
  c.kbRecd = static_cast<int32_t>(v.recd);
  c.cps = static_cast<int32_t>(v.rate);
  c.minutes = static_cast<float>(exactQuotient(v.minutes, v.afterPoint));
  c.msgsTotal = static_cast<int32_t>(v.total);
  c.msgsLocal = static_cast<int32_t>(v.local);
  *next = lf + 1;
  learnFrom(parser, held.data() + start, *next - start, lines);
  return HeldBlock::counted;
}

}  // namespace

bool readLogLine(LogParser* parser, std::string_view line, bool allBlank) {
  return takeLogLine(parser, line, allBlank);
}

void parseLine(LogParser* parser, std::string_view line, bool allBlank) {
  if (takeLogLine(parser, line, allBlank)) countConnection(parser);
}

bool finishLog(LogParser* parser) {
  if (parser->lookingAhead) {
    parser->lookingAhead = false;
    countConnection(parser);
  }
  return !parser->failed;
}

HeldBlock readHeldBlock(LogParser* parser, std::string_view bytes, size_t* used) {
  if (bytes.empty() || bytes[0] != '=') return HeldBlock::lineByLine;
#if defined(__SSE2__) || defined(_M_X64)
  const BlockShape& shape = parser->shape;
  if (shape.bytes != 0 && bytes.size() >= 16 * shape.vectors && readOneShapedBlock(parser, bytes.data())) {
    *used = shape.bytes;
    return HeldBlock::counted;
  }
#endif
  LineEnds ends = lineEnds(bytes, 0);
  return readBlockAt(parser, &ends, bytes, 0, used);
}

bool parseLog(std::string_view dosPath, LogFold* fold, std::string* err) {
  LogParser parser;
  parser.fold = fold;
  platform::LineReader reader;
  if (!platform::openLines(dosPath, platform::FileRole::input, &reader, err)) return false;
  platform::TextLine line;
  bool got = false;
  bool ok = true;
  while (!parser.failed) {
    if (!parser.lookingAhead) {
      // The lines the buffer holds whole are read in place: a line that does not begin with "="
      // passed over, a connection block taken at once when its fields are well-formed; the line
      // parser takes the line it stops at, and the lines the buffer does not hold whole.
      // Measured on the bench's hub day in its two other layouts, where the fixed shape of the
      // benchmark's blocks never fitted: a run took 1,075.3 and 1,255.2 million instructions with
      // every block parsed line by line, 400.2 and 394.4 million with this (392.3 million in the
      // benchmark's layout, 438.2 million with the fixed shape). Guarded by the WrittenBlock tests
      // and the written_block fuzz target.
      std::string_view held = platform::heldBytes(reader);
      LineEnds ends = lineEnds(held, 0);
      size_t used = 0;
      bool endsBehind = false;  // blocks of the shape were passed without the line ends
      for (;;) {
        if (used < held.size() && held[used] == '=') {
#if defined(__SSE2__) || defined(_M_X64)
          if (parser.shape.bytes != 0) {
            size_t after = foldShapedBlocks(&parser, held, used);
            if (parser.failed) break;
            if (after != used) {
              used = after;
              endsBehind = true;
              continue;
            }
          }
#endif
          if (endsBehind) ends = lineEnds(held, used);
          endsBehind = false;
          size_t next = 0;
          HeldBlock block = readBlockAt(&parser, &ends, held, used, &next);
          if (block == HeldBlock::lineByLine) break;
          used = next;
          if (block == HeldBlock::counted) {
            countConnection(&parser);
            if (parser.failed) break;
          }
        } else if (held.size() - used >= 2 && held[used] == '\r' && held[used + 1] == '\n') {
          used += 2;  // the empty line between blocks
          endsBehind = true;
        } else if (used < held.size() && held[used] == '\n') {
          used += 1;  // the same, in a log whose lines end with LF alone
          endsBehind = true;
        } else {
          if (endsBehind) ends = lineEnds(held, used);
          endsBehind = false;
          size_t lf = nextLineEnd(&ends);
          if (lf == kNoLineEnd) break;
          used = lf + 1;
        }
      }
      platform::passHeldBytes(&reader, used);
      if (parser.failed) break;
    }
    if (!(ok = platform::nextLine(&reader, &line, &got, err)) || !got) break;
    if (takeLogLine(&parser, line.text, line.allBlank)) countConnection(&parser);
  }
  platform::closeLines(&reader);
  if (!ok) return false;
  if (!finishLog(&parser)) {
    *err = fold->err;
    return false;
  }
  return true;
}

}  // namespace quillmere

#include "ingest/log_parser.h"

#include <array>
#include <bit>
#include <utility>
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

// readLogLine, kept apart so that the loop over a log's lines takes it in place.
inline bool takeLogLine(LogParser* parser, std::string_view line, bool allBlank) {
  if (parser->lookingAhead) {
    LogConnection& c = parser->connection;
    bool ended = false;
    // Most lines are told apart by their second character (the keywords' first letter) alone.
    char first = line.empty() ? '\0' : line[0];
    char second = line.size() > 1 ? static_cast<char>(line[1] & ~0x20) : '\0';
    if (second == 'C' && capitalsAt(line, 2, "CPS")) {
      c.cps = field32(line, 11, 16, FieldReader::number);
    } else if (second == 'T' && capitalsAt(line, 2, "TIME")) {
      c.minutes = static_cast<float>(minutesField(line));
    } else if (first == '!' && capitalsAt(line, 4, "TOTA") && capitalsAt(line, 8, "L")) {
      c.msgsTotal = field32(line, 11, 17, FieldReader::digits);
    } else if (first == '!' && capitalsAt(line, 4, "LOCA") && capitalsAt(line, 8, "L")) {
      c.msgsLocal = field32(line, 11, 17, FieldReader::digits);
      ended = true;
    }
    // A line that is empty, blanks only, or begins with a control character ends the block.
    if (!ended && (allBlank || static_cast<unsigned char>(first) < 32)) ended = true;
    if (!ended && --parser->linesLeft > 0) return false;
    parser->lookingAhead = false;
    return true;
  }
  if (line.empty() || line[0] != '=' || !readConnectionLine(parser, line)) return false;
  parser->lookingAhead = true;
  parser->linesLeft = 100;
  return false;
}

// The block as the network software writes it: '#' stands for a digit, '@' for a byte of a
// right-aligned number field (blanks, then digits), every other byte for itself. The fields the
// lines are read for stand in the columns the line parser reads them from.
constexpr std::string_view kWrittenBlock =
    "=##/##/## ##:##:## To @@@@@   Sent: @@@@k, Recd@@@@@k\r\n"
    " CPS :    @@@@@@\r\n"
    " TIME online  :   @@@@@@.#\r\n"
    "!  TOTAL  @@@@@@@\r\n"
    "!  LOCAL  @@@@@@@\r\n";
static_assert(kWrittenBlock.size() == kWrittenBlockBytes);
// Where the lines after the connection line start.
constexpr size_t kCpsLine = 55;
constexpr size_t kTimeLine = 73;
constexpr size_t kTotalLine = 101;
constexpr size_t kLocalLine = 120;

// The shape is read in words of eight bytes, each XORed with what the shape puts there: a byte
// that stands for itself then reads 0, a digit its value 0 to 9 and, in a number field, a blank
// 0x10. A number field is then read at once as the line parser reads padded digits.
constexpr uint64_t kBlankBits = 0x1010101010101010ULL;

inline uint64_t loadWord(const char* at) {
  uint64_t w = 0;
  std::memcpy(&w, at, 8);
  return w;
}

struct BlockWord {
  uint64_t flip = 0;    // the byte that stands for itself; '0' for a digit or a field byte
  uint64_t itself = 0;  // 0xFF in each byte that stands for itself
  uint64_t digit = 0;   // 0xFF in each byte that must be a digit
};
// The eight bytes of the shape from `at`.
constexpr BlockWord blockWord(size_t at) {
  BlockWord word;
  for (size_t b = 0; b < 8; ++b) {
    char c = kWrittenBlock[at + b];
    bool stands = c != '#' && c != '@';
    word.flip |= uint64_t{static_cast<uint8_t>(stands ? c : '0')} << (8 * b);
    if (stands) word.itself |= uint64_t{0xFF} << (8 * b);
    if (c == '#') word.digit |= uint64_t{0xFF} << (8 * b);
  }
  return word;
}

// The number field of the `width` bytes before the place `end` of the block, as the eight bytes
// that end there, XORed so that the bytes before the field, which stand for themselves, read as
// blanks (0x10), the field's blanks 0x10 and its digits their values.
template <size_t end, size_t width>
inline uint64_t fieldWord(const char* bytes) {
  constexpr BlockWord shape = blockWord(end - 8);
  static_assert(
      (shape.itself >> (8 * (8 - width))) == 0 && (shape.itself | ~(~uint64_t{0} >> (8 * width))) == ~uint64_t{0},
      "a field follows bytes that stand for themselves");
  return loadWord(bytes + end - 8) ^ shape.flip ^ (shape.itself & kBlankBits);
}

#if defined(__SSE2__) || defined(_M_X64)
// With SSE2 (every x86-64 processor has it) the shape is tested sixteen bytes at a time, the last
// sixteen ending with the block: each byte XORed with what the shape puts there must then be at
// most 0 (a byte that stands for itself) or 9 (a digit, or a byte of a number field), or be a
// field's blank (0x10). The blanks' bits, one for each byte of the block, then tell whether each
// field is blanks, then digits. Measured on the bench's hub day: readWrittenBlock cost 262.0
// million instructions with the words of eight bytes, 166.9 million with these and the fields
// converted four at a time.
constexpr size_t kBlockVectors = (kWrittenBlockBytes + 15) / 16;
constexpr size_t blockVectorOffset(size_t i) { return i + 1 < kBlockVectors ? 16 * i : kWrittenBlockBytes - 16; }
struct BlockVectors {
  alignas(16) uint8_t flip[kBlockVectors][16] = {};
  alignas(16) uint8_t most[kBlockVectors][16] = {};   // 0 or 9
  alignas(16) uint8_t field[kBlockVectors][16] = {};  // 0xFF in each byte of a number field
};
constexpr BlockVectors blockVectors() {
  BlockVectors v;
  for (size_t i = 0; i < kBlockVectors; ++i) {
    for (size_t b = 0; b < 16; ++b) {
      char c = kWrittenBlock[blockVectorOffset(i) + b];
      bool stands = c != '#' && c != '@';
      v.flip[i][b] = static_cast<uint8_t>(stands ? c : '0');
      v.most[i][b] = stands ? 0 : 9;
      v.field[i][b] = c == '@' ? 0xFF : 0;
    }
  }
  return v;
}
constexpr BlockVectors kBlockVectorTable = blockVectors();

// Not zero unless the field of the bits from..to-1 of the blanks' bits is blanks, then digits.
template <size_t from, size_t to>
inline uint64_t blanksFirst(uint64_t blanks) {
  static_assert(from / 64 == (to - 1) / 64, "a field lies in one word of the blanks' bits");
  constexpr uint64_t mask = ((uint64_t{1} << (to - from)) - 1) << (from % 64);
  uint64_t b = blanks & mask;
  return (b + (uint64_t{1} << (from % 64))) & b;
}

// Not zero unless the block has the shape.
inline uint64_t blockDiffersAtOnce(const char* bytes) {
  const BlockVectors& t = kBlockVectorTable;
  __m128i allOk = _mm_set1_epi8(-1);
  __m128i blankByte = _mm_set1_epi8(0x10);
  uint32_t blankBits[kBlockVectors];
  for (size_t i = 0; i < kBlockVectors; ++i) {
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + blockVectorOffset(i))),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(t.flip[i])));
    __m128i small = _mm_cmpeq_epi8(_mm_subs_epu8(x, _mm_load_si128(reinterpret_cast<const __m128i*>(t.most[i]))),
                                   _mm_setzero_si128());
    __m128i blank =
        _mm_and_si128(_mm_cmpeq_epi8(x, blankByte), _mm_load_si128(reinterpret_cast<const __m128i*>(t.field[i])));
    allOk = _mm_and_si128(allOk, _mm_or_si128(small, blank));
    blankBits[i] = static_cast<uint32_t>(_mm_movemask_epi8(blank));
  }
  static_assert(kBlockVectors == 9 && blockVectorOffset(8) == 123);
  uint64_t low =
      blankBits[0] | uint64_t{blankBits[1]} << 16 | uint64_t{blankBits[2]} << 32 | uint64_t{blankBits[3]} << 48;
  uint64_t middle =
      blankBits[4] | uint64_t{blankBits[5]} << 16 | uint64_t{blankBits[6]} << 32 | uint64_t{blankBits[7]} << 48;
  uint64_t high = blankBits[8] >> 5;
  uint64_t differs = static_cast<uint32_t>(_mm_movemask_epi8(allOk)) ^ 0xFFFFu;
  differs |= blanksFirst<22, 27>(low) | blanksFirst<36, 40>(low) | blanksFirst<47, 52>(low) |
             blanksFirst<kCpsLine + 10, kCpsLine + 16>(middle) | blanksFirst<kTimeLine + 18, kTimeLine + 24>(middle) |
             blanksFirst<kTotalLine + 10, kTotalLine + 17>(middle) |
             blanksFirst<kLocalLine + 10 - 128, kLocalLine + 17 - 128>(high);
  return differs;
}

// The digit pairs, then quadruples of two eight-byte fields (fieldWord), multiplied and added in
// 16-bit lanes: the four-digit halves of the first field, then of the second.
inline __m128i fieldHalves(uint64_t first, uint64_t second) {
  __m128i w =
      _mm_and_si128(_mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first)), _mm_set1_epi8(0x0F));
  __m128i tensAndOnes = _mm_set1_epi32(0x0001000A);
  __m128i pairsOfFirst = _mm_madd_epi16(_mm_unpacklo_epi8(w, _mm_setzero_si128()), tensAndOnes);
  __m128i pairsOfSecond = _mm_madd_epi16(_mm_unpackhi_epi8(w, _mm_setzero_si128()), tensAndOnes);
  return _mm_madd_epi16(_mm_packs_epi32(pairsOfFirst, pairsOfSecond), _mm_set1_epi32(0x00010064));
}
// The values of four fields that passed (at most eight digits each, so no lane overflows).
inline void fourFieldValues(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint32_t* values) {
  __m128i v = _mm_madd_epi16(_mm_packs_epi32(fieldHalves(a, b), fieldHalves(c, d)), _mm_set1_epi32(0x00012710));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), v);
}
#else
// Without SSE2 the words of eight bytes are tested one by one.
constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
constexpr uint64_t kSixes = 0x0606060606060606ULL;
constexpr size_t kBlockWords = (kWrittenBlockBytes + 7) / 8;
// The last word ends with the block.
constexpr size_t blockWordOffset(size_t i) { return i + 1 < kBlockWords ? 8 * i : kWrittenBlockBytes - 8; }

template <size_t I>
inline uint64_t wordDiffers(const char* bytes) {
  constexpr BlockWord shape = blockWord(blockWordOffset(I));
  uint64_t x = loadWord(bytes + blockWordOffset(I)) ^ shape.flip;
  uint64_t differs = x & shape.itself;
  // A digit reads 0 to 9, and adding 6 leaves its high nibble clear; no carry reaches a byte from
  // below before a lower byte differed (only digit bytes are added to).
  if constexpr (shape.digit != 0) differs |= ((x + (kSixes & shape.digit)) | x) & kHighNibbles & shape.digit;
  return differs;
}

template <size_t... I>
inline uint64_t blockDiffers(const char* bytes, std::index_sequence<I...>) {
  return (wordDiffers<I>(bytes) | ...);
}

// Not zero unless the field is blanks, then digits to its end. The first digit's blank bit
// (0x10) is the lowest one clear: every byte below it must be a blank exactly, none above it one,
// and each of those a digit (below 0x10, and below it still with 6 added).
template <size_t end, size_t width>
inline uint64_t fieldDiffers(const char* bytes) {
  uint64_t x = fieldWord<end, width>(bytes);
  uint64_t firstDigit = (x & kBlankBits) ^ kBlankBits;
  firstDigit &= ~firstDigit + 1;
  uint64_t blankBytes = (firstDigit >> 4) - 1;
  uint64_t digits = x & ~blankBytes;
  return ((x ^ kBlankBits) & blankBytes) | ((digits | (digits + kSixes)) & kHighNibbles);
}
// The value of a field that fieldDiffers passed.
template <size_t end, size_t width>
inline uint32_t fieldValue(const char* bytes) {
  return static_cast<uint32_t>(eightDigitsValue(fieldWord<end, width>(bytes)));
}
#endif

inline int16_t twoDigits(const char* bytes) { return static_cast<int16_t>((bytes[0] - '0') * 10 + (bytes[1] - '0')); }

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

namespace {

// Each field the block is read for stands where the line parser reads it, in a form its readers
// take at once and read to the same value: two digits of the date, padded digits right-aligned in
// their columns, and the minutes with one decimal after the point. The line parser looks at no byte
// the shape leaves open, and its keywords and line ends lead the parser through the five lines.
// The loop over a log's lines takes it in place: measured on the bench's hub day, the call cost a
// run 12.8 million more instructions (459.0 million in place).
[[gnu::always_inline]] inline bool readBlockInPlace(LogParser* parser, const char* bytes) {
  if constexpr (std::endian::native != std::endian::little) return false;
    // The block is checked whole before any field is converted: the words are loaded again for the
    // values, which keeps the checks' constants and the values out of each other's registers.
#if defined(__SSE2__) || defined(_M_X64)
  if (blockDiffersAtOnce(bytes) != 0) return false;
  uint32_t values[8];
  fourFieldValues(fieldWord<27, 5>(bytes), fieldWord<40, 4>(bytes), fieldWord<52, 5>(bytes),
                  fieldWord<kCpsLine + 16, 6>(bytes), values);
  fourFieldValues(fieldWord<kTimeLine + 24, 6>(bytes), fieldWord<kTotalLine + 17, 7>(bytes),
                  fieldWord<kLocalLine + 17, 7>(bytes), 0, values + 4);
#else
  uint64_t differs = blockDiffers(bytes, std::make_index_sequence<kBlockWords>{}) | fieldDiffers<27, 5>(bytes) |
                     fieldDiffers<40, 4>(bytes) | fieldDiffers<52, 5>(bytes) | fieldDiffers<kCpsLine + 16, 6>(bytes) |
                     fieldDiffers<kTimeLine + 24, 6>(bytes) | fieldDiffers<kTotalLine + 17, 7>(bytes) |
                     fieldDiffers<kLocalLine + 17, 7>(bytes);
  if (differs != 0) return false;
  uint32_t values[8] = {fieldValue<27, 5>(bytes),
                        fieldValue<40, 4>(bytes),
                        fieldValue<52, 5>(bytes),
                        fieldValue<kCpsLine + 16, 6>(bytes),
                        fieldValue<kTimeLine + 24, 6>(bytes),
                        fieldValue<kTotalLine + 17, 7>(bytes),
                        fieldValue<kLocalLine + 17, 7>(bytes),
                        0};
#endif
  uint32_t node = values[0];
  uint32_t sent = values[1];
  uint32_t recd = values[2];
  // A node beyond 16 bits, or no kilobytes either way: no connection, which the lines tell.
  if (node > 32767 || (sent == 0 && recd == 0)) return false;
  uint16_t yearDigits = static_cast<uint16_t>(static_cast<uint8_t>(bytes[7]) | static_cast<uint8_t>(bytes[8]) << 8);
  if (yearDigits != parser->yearDigits) {
    int16_t year = 0;
    if (!connectionYear(std::string_view(bytes + 7, 2), parser->fold->systemYear, &year)) return false;
    parser->yearDigits = yearDigits;
    parser->yearOfDigits = year;
  }
  LogConnection& c = parser->connection;
  c.node = static_cast<int16_t>(node);
  c.year = parser->yearOfDigits;
  c.month = twoDigits(bytes + 1);
  c.day = twoDigits(bytes + 4);
  c.dateText = text8(std::string_view(bytes + 1, 8));
  c.timeText = text8(std::string_view(bytes + 10, 8));
  c.kbSent = static_cast<int32_t>(sent);
  c.kbRecd = static_cast<int32_t>(recd);
  c.cps = static_cast<int32_t>(values[3]);
  // The tenths over ten, the one division exactQuotient makes for one place after the point.
  uint32_t tenths = values[4] * 10 + static_cast<uint32_t>(bytes[kTimeLine + 25] - '0');
  c.minutes = static_cast<float>(static_cast<double>(tenths) / 10.0);
  c.msgsTotal = static_cast<int32_t>(values[5]);
  c.msgsLocal = static_cast<int32_t>(values[6]);
  return true;
}

}  // namespace

bool readWrittenBlock(LogParser* parser, const char* bytes) { return readBlockInPlace(parser, bytes); }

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
      // Blocks as the network software writes them are read in place while the buffer holds them
      // whole, and the empty lines between them passed over; every other line is parsed alone.
      // Measured on the bench's hub day (600,000 blocks), a run takes 606 million instructions
      // with this, 1,018 million with every line parsed alone. Guarded by the WrittenBlock tests
      // and the written_block fuzz target.
      std::string_view held = platform::heldBytes(reader);
      size_t used = 0;
      for (;;) {
        size_t left = held.size() - used;
        if (left >= 2 && held[used] == '\r' && held[used + 1] == '\n') {
          used += 2;
        } else if (left >= kWrittenBlockBytes && held[used] == '=' && readBlockInPlace(&parser, held.data() + used)) {
          used += kWrittenBlockBytes;
          countConnection(&parser);
          if (parser.failed) break;
        } else {
          break;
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

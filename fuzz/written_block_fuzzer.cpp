// A connection block read in place and line by line: whenever it is read in place as a counted
// connection, the line parser, given the lines it took, must count a connection at the last of
// them and none before, and the two connections must agree in every field and every byte of their
// texts; when it is read in place as a connection line that counts nothing, the line parser must
// take no connection at that line. Read by a parser that has read no block before, and by one that
// read a block of the base's layout (and learned its shape), alike. The input changes a block of
// one of several layouts: byte 0 gives the system year, byte 1 the block and the way; then either
// bytes that replace the block's first bytes, or pairs of a place in the block and the byte put
// there.
#include <bit>

#include "fuzz_support.h"
#include "ingest/log_parser.h"
#include "platform/files.h"

namespace {

using namespace quillmere;

constexpr std::string_view kBlocks[] = {
    "=12/24/26 00:00:00 To 14787   Sent:   51k, Recd  584k\r\n"
    " CPS :      2400\r\n"
    " TIME online  :        6.1\r\n"
    "!  TOTAL       18\r\n"
    "!  LOCAL       13\r\n",
    "=01/09/99 23:59:59 To 32767   Sent: 9999k, Recd99999k\r\n"
    " CPS :    999999\r\n"
    " TIME online  :   999999.9\r\n"
    "!  TOTAL  9999999\r\n"
    "!  LOCAL        0\r\n",
    "=12/24/26 07:15:09 Fr 14787  S:       51 KB  R:  584 KB  (ok)\r\n"
    " CPS:       2400  chars/sec\r\n"
    " Time:                 6.1 minutes\r\n"
    "!  Total:      18 messages\r\n"
    "!  Local:      13 messages\r\n",
    "=12/24/26 07:15:09   [14787]  Sent    51k  Rcvd  584k\n"
    " cps  =     2400\n"
    " time online:          6.1min\n"
    "!  total =    18 msgs\n"
    "!  local =    13 msgs\n",
};

bool sameConnection(const LogConnection& a, const LogConnection& b) {
  return a.node == b.node && a.year == b.year && a.month == b.month && a.day == b.day && a.dateText == b.dateText &&
         a.timeText == b.timeText && a.kbSent == b.kbSent && a.kbRecd == b.kbRecd && a.cps == b.cps &&
         std::bit_cast<uint32_t>(a.minutes) == std::bit_cast<uint32_t>(b.minutes) && a.msgsTotal == b.msgsTotal &&
         a.msgsLocal == b.msgsLocal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  LogFold fold;
  fold.systemYear = static_cast<int16_t>(1990 + data[0] % 60);
  std::string_view base = kBlocks[(data[1] >> 1) % 4];
  std::string block(base);
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[1] & 1) == 0) {
    block.replace(0, std::min(rest.size(), block.size()), rest.substr(0, block.size()));
  } else {
    for (size_t i = 0; i + 1 < rest.size(); i += 2) block[static_cast<uint8_t>(rest[i]) % block.size()] = rest[i + 1];
  }
  // What follows the block in the log: another block, or nothing.
  std::string held = block + ((data[1] & 8) == 0 ? std::string(base) : std::string());

  LogParser fresh;
  fresh.fold = &fold;
  size_t used = 0;
  HeldBlock taken = readHeldBlock(&fresh, held, &used);
  // A parser that read a block of the base's layout before gives the same.
  LogParser warm;
  warm.fold = &fold;
  std::string twice = std::string(base) + std::string(base);
  size_t baseUsed = 0;
  FUZZ_CHECK(readHeldBlock(&warm, twice, &baseUsed) == HeldBlock::counted && baseUsed == base.size());
  size_t warmUsed = 0;
  FUZZ_CHECK(readHeldBlock(&warm, held, &warmUsed) == taken);
  if (taken == HeldBlock::lineByLine) return 0;
  FUZZ_CHECK(warmUsed == used && used <= held.size());

  LogParser general;
  general.fold = &fold;
  auto lines = quillmere::fuzzing::plainLines(std::string_view(held).substr(0, used), platform::LineReader::kKeptBytes);
  FUZZ_CHECK(!lines.empty() && held[used - 1] == '\n');
  size_t counted = lines.size();
  for (size_t i = 0; i < lines.size() && counted == lines.size(); ++i) {
    if (readLogLine(&general, lines[i].text, lines[i].allBlank)) counted = i;
  }
  if (taken == HeldBlock::notCounted) {
    FUZZ_CHECK(lines.size() == 1 && counted == 1 && !general.lookingAhead);
    return 0;
  }
  FUZZ_CHECK(counted + 1 == lines.size());
  FUZZ_CHECK(sameConnection(fresh.connection, general.connection));
  FUZZ_CHECK(sameConnection(warm.connection, general.connection));
  return 0;
}

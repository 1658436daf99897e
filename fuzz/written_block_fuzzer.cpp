// The connection block as the network software writes it, read in place at once and line by line:
// whenever the block is read at once, the line parser, given the block's lines, must count a
// connection at its last line and none before, and the two connections must agree in every field
// and every byte of their texts. The input changes a block of that shape: byte 0 gives the system
// year, byte 1 the block and the way; then either bytes that replace the block's first bytes, or
// pairs of a place in the block and the byte put there.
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
  std::string_view base = kBlocks[(data[1] >> 1) % 2];
  std::string block(base);
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[1] & 1) == 0) {
    block.replace(0, std::min(rest.size(), block.size()), rest.substr(0, block.size()));
  } else {
    for (size_t i = 0; i + 1 < rest.size(); i += 2) block[static_cast<uint8_t>(rest[i]) % block.size()] = rest[i + 1];
  }
  FUZZ_CHECK(block.size() == kWrittenBlockBytes);

  LogParser fresh;
  fresh.fold = &fold;
  bool taken = readWrittenBlock(&fresh, block.data());
  // A parser that read another block before gives the same.
  LogParser warm;
  warm.fold = &fold;
  FUZZ_CHECK(readWrittenBlock(&warm, base.data()));
  FUZZ_CHECK(readWrittenBlock(&warm, block.data()) == taken);

  LogParser general;
  general.fold = &fold;
  auto lines = quillmere::fuzzing::plainLines(block, platform::LineReader::kKeptBytes);
  size_t counted = lines.size();
  for (size_t i = 0; i < lines.size() && counted == lines.size(); ++i) {
    if (readLogLine(&general, lines[i].text, lines[i].allBlank)) counted = i;
  }
  if (taken) {
    FUZZ_CHECK(lines.size() == 5 && counted == 4);
    FUZZ_CHECK(sameConnection(fresh.connection, general.connection));
    FUZZ_CHECK(sameConnection(warm.connection, general.connection));
  }
  return 0;
}

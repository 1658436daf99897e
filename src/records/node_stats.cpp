/*
 * Turns a NodeStats into its 58 stored bytes and back, field by field at fixed offsets, so neither
 * the host's byte order nor padding in the struct affects the layout. encodeRecord and
 * decodeRecord mirror each other: an offset or width changed in one must change in the other.
 */
#include "records/node_stats.h"

#include <bit>
#include <cstring>

namespace quillmere {

namespace {

// The unsigned cast keeps the two's complement bits, so -2 (0xFFFE) becomes the bytes FE FF.
void put16(uint8_t* out, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  out[0] = static_cast<uint8_t>(u);
  out[1] = static_cast<uint8_t>(u >> 8);
}

void put32(uint8_t* out, uint32_t u) {
  out[0] = static_cast<uint8_t>(u);
  out[1] = static_cast<uint8_t>(u >> 8);
  out[2] = static_cast<uint8_t>(u >> 16);
  out[3] = static_cast<uint8_t>(u >> 24);
}

int16_t get16(const uint8_t* in) { return static_cast<int16_t>(littleEndian16(in)); }

}  // namespace

RecordBytes encodeRecord(const NodeStats& r) {
  RecordBytes b{};
  put16(&b[0], r.node);
  put16(&b[2], r.year);
  put16(&b[4], r.month);
  put16(&b[6], r.day);
  std::memcpy(&b[8], r.lastDate.data(), 8);
  std::memcpy(&b[16], r.lastTime.data(), 8);
  put16(&b[24], r.connects);
  // The float's bits are stored, not its value converted to an integer: 1.0 goes out as
  // 0x3F800000.
  put32(&b[26], std::bit_cast<uint32_t>(r.netTime));
  put32(&b[30], static_cast<uint32_t>(r.msgsTotal));
  put32(&b[34], static_cast<uint32_t>(r.kbTotal));
  put32(&b[38], static_cast<uint32_t>(r.cpsValue));
  put32(&b[42], static_cast<uint32_t>(r.kbSent));
  put32(&b[46], static_cast<uint32_t>(r.kbRecd));
  put32(&b[50], static_cast<uint32_t>(r.msgsLocal));
  put32(&b[54], static_cast<uint32_t>(r.msgsNet));
  return b;
}

// The pointer carries no length, so the caller must supply 58 readable bytes.
NodeStats decodeRecord(const uint8_t* b) {
  NodeStats r;
  r.node = get16(&b[0]);
  r.year = get16(&b[2]);
  r.month = get16(&b[4]);
  r.day = get16(&b[6]);
  std::memcpy(r.lastDate.data(), &b[8], 8);
  std::memcpy(r.lastTime.data(), &b[16], 8);
  r.connects = get16(&b[24]);
  r.netTime = std::bit_cast<float>(littleEndian32(&b[26]));
  r.msgsTotal = static_cast<int32_t>(littleEndian32(&b[30]));
  r.kbTotal = static_cast<int32_t>(littleEndian32(&b[34]));
  r.cpsValue = static_cast<int32_t>(littleEndian32(&b[38]));
  r.kbSent = static_cast<int32_t>(littleEndian32(&b[42]));
  r.kbRecd = static_cast<int32_t>(littleEndian32(&b[46]));
  r.msgsLocal = static_cast<int32_t>(littleEndian32(&b[50]));
  r.msgsNet = static_cast<int32_t>(littleEndian32(&b[54]));
  return r;
}

NodeStats clearedRecord() {
  NodeStats r;
  // The texts default to zero bytes, which would compare below blanks, hence the fill.
  r.lastDate.fill(' ');
  r.lastTime.fill(' ');
  return r;
}

// The view points into the given text and must not outlive it.
std::string_view text8View(const Text8& text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

int compareText8(const Text8& a, const Text8& b) { return std::memcmp(a.data(), b.data(), 8); }

}  // namespace quillmere

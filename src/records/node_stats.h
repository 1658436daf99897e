// NodeStats: the one record of the system, the traffic counters of a node (or of all nodes) for a
// period with the date and time of the last connection folded into it. 58 bytes on disk, no gaps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillmere {

// The record as stored in NLMONTH.yy and NLYEAR.yy, little-endian, in storage order:
//
//   offset width field      type
//        0     2 node       int16
//        2     2 year       int16   four-digit year of the last connection
//        4     2 month      int16   1 to 12
//        6     2 day        int16
//        8     8 lastDate   text    mm/dd/yy as the log writes it, blank-filled, no terminator
//       16     8 lastTime   text    hh:mm:ss
//       24     2 connects   int16
//       26     4 netTime    float   IEEE single, minutes held to one decimal
//       30     4 msgsTotal  int32
//       34     4 kbTotal    int32   kbSent + kbRecd
//       38     4 cpsValue   int32   a sum of rates in the node table, an average in the files
//       42     4 kbSent     int32
//       46     4 kbRecd     int32
//       50     4 msgsLocal  int32
//       54     4 msgsNet    int32   msgsTotal - msgsLocal, summed per connection
constexpr size_t kRecordSize = 58;

/// A 16-bit little-endian number of a file's bytes, as the BBS's and the program's files hold them.
inline uint16_t littleEndian16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }
/// A 32-bit little-endian number of a file's bytes.
inline uint32_t littleEndian32(const uint8_t* in) {
  return static_cast<uint32_t>(littleEndian16(in)) | (static_cast<uint32_t>(littleEndian16(in + 2)) << 16);
}

using Text8 = std::array<uint8_t, 8>;

struct NodeStats {
  int16_t node = 0;
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  Text8 lastDate{};
  Text8 lastTime{};
  int16_t connects = 0;
  float netTime = 0;
  int32_t msgsTotal = 0;
  int32_t kbTotal = 0;
  int32_t cpsValue = 0;
  int32_t kbSent = 0;
  int32_t kbRecd = 0;
  int32_t msgsLocal = 0;
  int32_t msgsNet = 0;
};

using RecordBytes = std::array<uint8_t, kRecordSize>;

/// The 58 bytes of a record, field by field.
RecordBytes encodeRecord(const NodeStats& record);
/// A record from 58 bytes; no byte is interpreted beyond its field (netTime keeps its bit pattern).
NodeStats decodeRecord(const uint8_t* bytes);

/// The cleared record: numbers 0, both texts eight blanks.
NodeStats clearedRecord();

/// A text field: the first 8 bytes of text, blank-filled on the right.
inline Text8 text8(std::string_view text) {
  Text8 t;
  if (text.size() >= 8) {
    std::memcpy(t.data(), text.data(), 8);
    return t;
  }
  t.fill(' ');
  if (!text.empty()) std::memcpy(t.data(), text.data(), text.size());
  return t;
}
/// The 8 bytes of a text field as they stand, trailing blanks included.
std::string_view text8View(const Text8& text);
/// Byte-by-byte unsigned comparison of two text fields: <0, 0 or >0.
int compareText8(const Text8& a, const Text8& b);

}  // namespace quillmere

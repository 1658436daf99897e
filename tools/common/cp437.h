// Code page 437, the character set of every bulletin, as Unicode: the box glyphs of the frame, the
// accented letters, and the pictures DOS shows for the control bytes, so each byte is one glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/utf8.h"

namespace quillmere {

/// The Unicode code point a DOS screen shows for the byte; 0x00 shows as a blank.
char32_t cp437ToUnicode(uint8_t byte);
/// The UTF-8 text of code page 437 bytes, byte by byte through cp437ToUnicode.
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace quillmere

/*
 * Turns a whole JSON text into a tree of JsonValue by recursive descent: takeValue looks at the
 * first character and hands over to the function for that kind of value, and arrays and objects
 * call it again for what they hold, one level deeper. They share one JsonReader, whose position
 * moves on as text is taken, and the first fault ends the reading. The fault's line and column are
 * worked out from that position, so code that wants a fault shown elsewhere moves the position
 * before it calls fail. After a failure the tree may be partly filled.
 */
#include "bbs/json_value.h"

#include <charconv>
#include <cstdint>

#include "records/utf8.h"

namespace quillmere {

namespace {

// Deeper nesting than this is no configuration file; the limit keeps the reader off the stack's end.
constexpr int kDeepestNesting = 64;

// The text is a view, so the caller's bytes must outlive the reader. Position at may equal
// text.size() but never pass it: substr would throw beyond the end, and indexing needs a check
// first.
struct JsonReader {
  std::string_view text;
  size_t at = 0;
  std::string* err = nullptr;
};

bool fail(JsonReader* reader, const std::string& what) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < reader->at && i < reader->text.size(); ++i) {
    if (reader->text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  *reader->err = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  return false;
}

// Blanks, control bytes and bytes above 0x7E are shown in hex, a tab as byte 0x09, so that no part
// of a UTF-8 character lands in a message.
std::string shown(char c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + c + "'";
  constexpr char kHex[] = "0123456789ABCDEF";
  // Where char is signed, a byte from 0x80 up is negative and would index before the start of
  // kHex.
  unsigned char b = static_cast<unsigned char>(c);
  return std::string("byte 0x") + kHex[b >> 4] + kHex[b & 15];
}

// At the end of the text there is no character to show, so that case has its own wording.
bool unexpected(JsonReader* reader, const std::string& expected) {
  if (reader->at >= reader->text.size()) return fail(reader, "the text ends where " + expected + " should follow");
  return fail(reader, "expected " + expected + ", found " + shown(reader->text[reader->at]));
}

void skipWhitespace(JsonReader* reader) {
  while (reader->at < reader->text.size()) {
    char c = reader->text[reader->at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++reader->at;
  }
}

// Takes the next character when it is c.
bool takeChar(JsonReader* reader, char c) {
  if (reader->at >= reader->text.size() || reader->text[reader->at] != c) return false;
  ++reader->at;
  return true;
}

// Near the end substr gives a shorter piece, which simply does not match. What follows the word is
// left to the caller: "truex" takes true and then fails at the x.
bool takeLiteral(JsonReader* reader, std::string_view word) {
  if (reader->text.substr(reader->at, word.size()) != word)
    return fail(reader, "expected the value " + std::string(word));
  reader->at += word.size();
  return true;
}

// The position moves with each digit, so a fault points at the wrong character itself. For 00E9
// the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
bool takeHex4(JsonReader* reader, uint32_t* code) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i, ++reader->at) {
    if (reader->at >= reader->text.size()) return unexpected(reader, "four hexadecimal digits after \\u");
    char c = reader->text[reader->at];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return unexpected(reader, "four hexadecimal digits after \\u");
    }
    v = v * 16 + digit;
  }
  *code = v;
  return true;
}

// A "\u" escape, with the second half of a surrogate pair when the first asks for one.
// Its faults are shown at the escape's backslash.
bool takeUnicodeEscape(JsonReader* reader, std::string* out) {
  // The backslash and the u are already taken, so the escape began two bytes back.
  size_t start = reader->at - 2;
  uint32_t code = 0;
  if (!takeHex4(reader, &code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) {
    reader->at = start;
    return fail(reader, "a \\u escape of a lone second half of a surrogate pair");
  }
  if (code >= 0xD800 && code <= 0xDBFF) {
    uint32_t low = 0;
    // Without a second escape low stays 0, which the range check below refuses with the same
    // message as a wrong second half.
    if (reader->text.substr(reader->at, 2) == "\\u") {
      reader->at += 2;
      if (!takeHex4(reader, &low)) return false;
    }
    if (low < 0xDC00 || low > 0xDFFF) {
      reader->at = start;
      return fail(reader, "a \\u escape of a first half of a surrogate pair without its second half");
    }
    // Each half carries ten bits. For D83D and DE00, 0x3D shifted by ten is 0xF400, and with 0x200
    // and 0x10000 that makes 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(out, code);
  return true;
}

// The caller has already seen the opening quote. Bytes from 0x80 up are copied as they are,
// without a check that they form UTF-8.
bool takeString(JsonReader* reader, std::string* out) {
  ++reader->at;  // the opening quote
  out->clear();
  for (;;) {
    if (reader->at >= reader->text.size()) return fail(reader, "the text ends inside a string");
    char c = reader->text[reader->at];
    if (c == '"') {
      ++reader->at;
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x20) return fail(reader, "a control character inside a string");
    if (c != '\\') {
      out->push_back(c);
      ++reader->at;
      continue;
    }
    ++reader->at;
    if (reader->at >= reader->text.size()) return fail(reader, "the text ends inside a string");
    char e = reader->text[reader->at++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out->push_back(e);
        break;
      case 'b':
        out->push_back('\b');
        break;
      case 'f':
        out->push_back('\f');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'u':
        if (!takeUnicodeEscape(reader, out)) return false;
        break;
      default:
        // One step back, so that the fault is shown at the letter after the backslash.
        --reader->at;
        return fail(reader, "an unknown escape \\" + std::string(1, e) + " inside a string");
    }
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The JSON grammar is walked first and from_chars gets just that span, since by itself it would
// also take 01, 1. or inf.
bool takeNumber(JsonReader* reader, double* number) {
  std::string_view t = reader->text;
  size_t start = reader->at;
  size_t i = start;
  if (i < t.size() && t[i] == '-') ++i;
  // A leading zero ends the whole part: in 012 only the 0 is taken, and the caller then fails at
  // the 1.
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (i < t.size() && isDigit(t[i])) {
    while (i < t.size() && isDigit(t[i])) ++i;
  } else {
    reader->at = i;
    return unexpected(reader, "a digit");
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (i >= t.size() || !isDigit(t[i])) {
      reader->at = i;
      return unexpected(reader, "a digit after the decimal point");
    }
    while (i < t.size() && isDigit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= t.size() || !isDigit(t[i])) {
      reader->at = i;
      return unexpected(reader, "a digit of the exponent");
    }
    while (i < t.size() && isDigit(t[i])) ++i;
  }
  auto result = std::from_chars(t.data() + start, t.data() + i, *number);
  // The position has not moved yet, so a number such as 1e999 is reported at its first character.
  if (result.ec != std::errc()) return fail(reader, "a number out of range");
  reader->at = i;
  return true;
}

bool takeValue(JsonReader* reader, JsonValue* value, int depth);

bool takeArray(JsonReader* reader, JsonValue* value, int depth) {
  value->kind = JsonKind::array;
  ++reader->at;
  skipWhitespace(reader);
  if (takeChar(reader, ']')) return true;
  for (;;) {
    // The element is filled in place, which spares copying a subtree. The pointer stays good
    // because items does not grow again until takeValue returns.
    value->items.emplace_back();
    if (!takeValue(reader, &value->items.back(), depth + 1)) return false;
    skipWhitespace(reader);
    // A comma demands another value, so [1,] fails with ']' found where a value was expected.
    if (takeChar(reader, ',')) continue;
    if (takeChar(reader, ']')) return true;
    return unexpected(reader, "',' or ']'");
  }
}

// Each name is followed by its value, so names[i] belongs to items[i] in a finished object.
// Repeated names are all kept.
bool takeObject(JsonReader* reader, JsonValue* value, int depth) {
  value->kind = JsonKind::object;
  ++reader->at;
  skipWhitespace(reader);
  if (takeChar(reader, '}')) return true;
  for (;;) {
    skipWhitespace(reader);
    if (reader->at >= reader->text.size() || reader->text[reader->at] != '"') {
      return unexpected(reader, "a member name in double quotes");
    }
    value->names.emplace_back();
    if (!takeString(reader, &value->names.back())) return false;
    skipWhitespace(reader);
    if (!takeChar(reader, ':')) return unexpected(reader, "':'");
    value->items.emplace_back();
    if (!takeValue(reader, &value->items.back(), depth + 1)) return false;
    skipWhitespace(reader);
    if (takeChar(reader, ',')) continue;
    if (takeChar(reader, '}')) return true;
    return unexpected(reader, "',' or '}'");
  }
}

// The outermost value has depth 0, so 65 brackets one inside another still pass and a 66th is
// refused. Simple values count as a level too.
bool takeValue(JsonReader* reader, JsonValue* value, int depth) {
  if (depth > kDeepestNesting) return fail(reader, "nested deeper than " + std::to_string(kDeepestNesting));
  skipWhitespace(reader);
  if (reader->at >= reader->text.size()) return unexpected(reader, "a value");
  char c = reader->text[reader->at];
  switch (c) {
    case '{':
      return takeObject(reader, value, depth);
    case '[':
      return takeArray(reader, value, depth);
    case '"':
      value->kind = JsonKind::string;
      return takeString(reader, &value->text);
    case 't':
      value->kind = JsonKind::boolean;
      value->boolean = true;
      return takeLiteral(reader, "true");
    case 'f':
      // The value is fresh, so its boolean is already false.
      value->kind = JsonKind::boolean;
      return takeLiteral(reader, "false");
    case 'n':
      value->kind = JsonKind::null;
      return takeLiteral(reader, "null");
    default:
      if (c == '-' || isDigit(c)) {
        value->kind = JsonKind::number;
        return takeNumber(reader, &value->number);
      }
      return unexpected(reader, "a value");
  }
}

}  // namespace

bool parseJson(std::string_view text, JsonValue* value, std::string* err) {
  *value = JsonValue{};
  JsonReader reader{text, 0, err};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") reader.at = 3;
  if (!takeValue(&reader, value, 0)) return false;
  skipWhitespace(&reader);
  // Only whitespace may follow the value, so two values in a row are refused.
  if (reader.at < text.size()) return fail(&reader, "more text after the value: " + shown(text[reader.at]));
  return true;
}

// The pointer leads into object, so it is good only while object lives unchanged.
const JsonValue* jsonMember(const JsonValue& object, std::string_view name) {
  if (object.kind != JsonKind::object) return nullptr;
  for (size_t i = 0; i < object.names.size(); ++i) {
    if (object.names[i] == name) return &object.items[i];
  }
  return nullptr;
}

}  // namespace quillmere

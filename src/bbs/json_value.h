// A small reader of JSON text for the BBS's own configuration files (config.json, networks.json):
// the whole text into a tree of values, strict enough that a damaged file is refused with its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

enum class JsonKind { null, boolean, number, string, array, object };

// One value of a JSON text.
struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  double number = 0;
  std::string text;                // a string's bytes, UTF-8, escapes resolved
  std::vector<std::string> names;  // an object's member names, in order
  std::vector<JsonValue> items;    // an array's elements, or the values of an object's members
};

/// Reads a whole JSON text (a UTF-8 byte order mark before it is allowed). False, with *err as
/// "line L, column C: " and what is wrong, for text that is not exactly one JSON value.
bool parseJson(std::string_view text, JsonValue* value, std::string* err);
/// The value of an object's first member of that name; null when there is none or the value is
/// no object.
const JsonValue* jsonMember(const JsonValue& object, std::string_view name);

}  // namespace quillmere

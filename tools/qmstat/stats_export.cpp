/*
 * Turns decoded records into CSV or JSON text. Both writers take their columns from fieldsOf,
 * which yields names and ready-made values in one fixed order, so a field added there appears in
 * both formats. The writers add only punctuation, quoting and, for JSON, the null that stands for
 * a non-finite number.
 */
#include "qmstat/stats_export.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "common/cp437.h"

namespace quillmere {

namespace {

// The shortest text that reads back as the same single-precision value: 12.5 stays "12.5",
// not the "12.500000" of a fixed format or the seventeen digits of a double.
std::string floatText(float v) {
  // Room enough for the shortest form of any float. No terminating zero is written by to_chars, so
  // the end comes from the returned pointer.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// Quotes a field only when it holds a comma or a quote, and doubles the quotes inside.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0x0F];
      out += kHex[c & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The fields after record, in storage order, as (name, text) for both writers.
struct Field {
  std::string_view name;
  std::string value;
  // Tells jsonOf which values to quote; csvOf ignores it and decides by content.
  bool isText;
};

// The order here is the CSV column order, and the names are the JSON keys, so renaming or moving
// one changes what readers of the output see.
std::vector<Field> fieldsOf(int64_t number, const NodeStats& r) {
  return {
      {"record", std::to_string(number), false},
      {"node", std::to_string(r.node), false},
      {"year", std::to_string(r.year), false},
      {"month", std::to_string(r.month), false},
      {"day", std::to_string(r.day), false},
      {"lastDate", fieldText(r.lastDate), true},
      {"lastTime", fieldText(r.lastTime), true},
      {"connects", std::to_string(r.connects), false},
      {"netTime", floatText(r.netTime), false},
      {"msgsTotal", std::to_string(r.msgsTotal), false},
      {"kbTotal", std::to_string(r.kbTotal), false},
      {"cpsValue", std::to_string(r.cpsValue), false},
      {"kbSent", std::to_string(r.kbSent), false},
      {"kbRecd", std::to_string(r.kbRecd), false},
      {"msgsLocal", std::to_string(r.msgsLocal), false},
      {"msgsNet", std::to_string(r.msgsNet), false},
  };
}

}  // namespace

std::string fieldText(const Text8& text) {
  std::string_view bytes = text8View(text);
  // With no zero byte, find returns npos and substr keeps the whole field. Blanks are trimmed
  // after this cut, so those just before the zero go too.
  bytes = bytes.substr(0, bytes.find('\0'));
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return cp437ToUtf8(bytes);
}

std::string csvOf(const std::vector<NodeStats>& records) {
  std::string out;
  const char* separator = "";
  // A default record is expanded just for its field names, which keeps the header in step with the
  // rows; an empty list still gets this header.
  for (const Field& field : fieldsOf(0, NodeStats{})) {
    out += separator;
    out += field.name;
    separator = ",";
  }
  out += '\n';
  for (size_t i = 0; i < records.size(); ++i) {
    separator = "";
    for (const Field& field : fieldsOf(static_cast<int64_t>(i + 1), records[i])) {
      out += separator;
      out += csvField(field.value);
      separator = ",";
    }
    out += '\n';
  }
  return out;
}

std::string jsonOf(const std::vector<NodeStats>& records) {
  // Without this, an empty list would come out as brackets on two lines.
  if (records.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < records.size(); ++i) {
    out += "  {";
    const char* separator = "";
    for (const Field& field : fieldsOf(static_cast<int64_t>(i + 1), records[i])) {
      out += separator;
      out += jsonString(std::string(field.name)) + ": ";
      if (field.isText) {
        out += jsonString(field.value);
      } else if (field.name == "netTime" && !std::isfinite(records[i].netTime)) {
        // JSON has no infinity or NaN. The CSV writer has no such case and prints the text that
        // to_chars gives.
        out += "null";
      } else {
        out += field.value;
      }
      separator = ", ";
    }
    // JSON allows no comma after the last object.
    out += i + 1 < records.size() ? "},\n" : "}\n";
  }
  return out + "]\n";
}

}  // namespace quillmere

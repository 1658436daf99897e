/*
 * Feeds texts to parseJson and looks at what comes back: the tree of values for a text it accepts,
 * the message for one it refuses. Values are reached by name through jsonMember or by index
 * through items. The messages are compared whole, so a change to the parser's wording or to its
 * count of lines and columns shows here, and also in the configuration tests, which expect the
 * same messages behind a file name.
 */
#include "bbs/json_value.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

TEST(JsonValue, ReadsObjectsArraysAndTheirValues) {
  // The text opens with the three bytes of a UTF-8 byte order mark, which must be skipped. The
  // name "config" stands twice, and the later text value must not hide the object before it.
  std::string text =
      "\xEF\xBB\xBF {\n"
      "  \"config\": {\"gfilesdir\": \"C:\\\\wwiv\\\\gfiles\\\\\", \"n\": -12.5e1, \"zero\": -0,\n"
      "    \"flags\": [true, false, null, [], {}], \"esc\": \"\\\"\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"},\n"
      "  \"config\": \"the first of a name counts\"\n"
      "}\n";
  JsonValue root;
  std::string err;
  ASSERT_TRUE(parseJson(text, &root, &err)) << err;
  ASSERT_EQ(root.kind, JsonKind::object);
  const JsonValue* config = jsonMember(root, "config");
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->kind, JsonKind::object);
  EXPECT_EQ(config->names, (std::vector<std::string>{"gfilesdir", "n", "zero", "flags", "esc"}));
  EXPECT_EQ(jsonMember(*config, "gfilesdir")->text, "C:\\wwiv\\gfiles\\");
  // -12.5e1 is -125, which a double holds exactly, so a plain comparison will do.
  EXPECT_EQ(jsonMember(*config, "n")->number, -125.0);
  EXPECT_EQ(jsonMember(*config, "zero")->kind, JsonKind::number);
  const JsonValue* flags = jsonMember(*config, "flags");
  ASSERT_EQ(flags->items.size(), 5u);
  EXPECT_EQ(flags->items[0].kind, JsonKind::boolean);
  EXPECT_TRUE(flags->items[0].boolean);
  EXPECT_FALSE(flags->items[1].boolean);
  EXPECT_EQ(flags->items[2].kind, JsonKind::null);
  EXPECT_EQ(flags->items[3].kind, JsonKind::array);
  EXPECT_EQ(flags->items[4].kind, JsonKind::object);
  EXPECT_EQ(jsonMember(*config, "esc")->text, "\"/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(jsonMember(*config, "missing"), nullptr);
  EXPECT_EQ(jsonMember(*flags, "0"), nullptr);  // an array has no members
  // A whole text need not be an object or an array, and blanks around the value are allowed.
  for (const char* scalar : {"0", "\"text\"", "true", "null", " [1, 2.5, -3e-2] "}) {
    EXPECT_TRUE(parseJson(scalar, &root, &err)) << scalar << ": " << err;
  }
}

TEST(JsonValue, RefusesDamagedTextSayingWhere) {
  struct Case {
    std::string text;
    std::string err;
  };
  // Columns count from 1. Where the text ends too early, the column is one past its last
  // character: "[1" gives column 3. A number out of range is placed at its first character
  // instead, and a broken surrogate pair at its backslash. In the last case 65 arrays are already
  // open around column 66, one more than the limit.
  const Case cases[] = {
      {"", "line 1, column 1: the text ends where a value should follow"},
      {"   \n  ", "line 2, column 3: the text ends where a value should follow"},
      {"{", "line 1, column 2: the text ends where a member name in double quotes should follow"},
      {"{\"a\":}", "line 1, column 6: expected a value, found '}'"},
      {"{\"a\" 1}", "line 1, column 6: expected ':', found '1'"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "line 3, column 3: expected ',' or '}', found '\"'"},
      {"{\"a\":1,}", "line 1, column 8: expected a member name in double quotes, found '}'"},
      {"{a:1}", "line 1, column 2: expected a member name in double quotes, found 'a'"},
      {"[1,]", "line 1, column 4: expected a value, found ']'"},
      {"[1 2]", "line 1, column 4: expected ',' or ']', found '2'"},
      {"[1", "line 1, column 3: the text ends where ',' or ']' should follow"},
      {"tru", "line 1, column 1: expected the value true"},
      {"nul", "line 1, column 1: expected the value null"},
      {"01", "line 1, column 2: more text after the value: '1'"},
      {"1.", "line 1, column 3: the text ends where a digit after the decimal point should follow"},
      {"-", "line 1, column 2: the text ends where a digit should follow"},
      {"1e", "line 1, column 3: the text ends where a digit of the exponent should follow"},
      {"1e999", "line 1, column 1: a number out of range"},
      {"+1", "line 1, column 1: expected a value, found '+'"},
      {"'a'", "line 1, column 1: expected a value, found '''"},
      {"\"abc", "line 1, column 5: the text ends inside a string"},
      {"\"a\nb\"", "line 1, column 3: a control character inside a string"},
      {"\"\\x\"", "line 1, column 3: an unknown escape \\x inside a string"},
      {"\"\\u12\"", "line 1, column 6: expected four hexadecimal digits after \\u, found '\"'"},
      {"\"\\ud800\"", "line 1, column 2: a \\u escape of a first half of a surrogate pair without its second half"},
      {"\"\\udc00\"", "line 1, column 2: a \\u escape of a lone second half of a surrogate pair"},
      {"{} x", "line 1, column 4: more text after the value: 'x'"},
      {"{}\x1a", "line 1, column 3: more text after the value: byte 0x1A"},
      {std::string(100, '['), "line 1, column 66: nested deeper than 64"},
  };
  for (const auto& c : cases) {
    JsonValue value;
    std::string err;
    EXPECT_FALSE(parseJson(c.text, &value, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
}

}  // namespace
}  // namespace quillmere

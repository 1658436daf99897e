#include "qmview/bulletin_view.h"

#include <gtest/gtest.h>

#include "common/stats_records.h"
#include "common/year_chart.h"
#include "tools/fixture_files.h"

namespace quillmere {
namespace {

// "{code[bytes]...}" per line, so a whole split reads as one text.
std::string described(const std::vector<BulletinLine>& lines) {
  std::string out;
  for (const BulletinLine& line : lines) {
    out += "{";
    for (const ColourRun& run : line.runs) out += std::to_string(run.code) + "[" + run.bytes + "]";
    out += "}";
  }
  return out;
}

TEST(SplitBulletin, LinesRunsAndCodes) {
  struct Case {
    std::string_view bulletin;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {"\r\n", "{}"},
      {"ab", "{0[ab]}"},
      {"\x03"
       "1ab\r\ncd\r\n",
       "{1[ab]}{1[cd]}"},  // the colour carries over the line end
      {"a\x03"
       "1\x03"
       "2b",
       "{0[a]2[b]}"},  // a code right after a code colours nothing
      {"\x03"
       "7a\x03"
       "7b",
       "{7[ab]}"},                // the same code again does not split
      {"a\x03x", "{0[a\x03x]}"},  // no digit: the byte is text
      {"a\x03", "{0[a\x03]}"},
      {"a\rb\r\n", "{0[a\rb]}"},  // only the CR before LF ends the line
      {"a\r", "{0[a\r]}"},
      {"a\n\nb", "{0[a]}{}{0[b]}"},
      {"\x03"
       "4 Head \x03"
       "0\r\n",
       "{4[ Head ]}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(described(splitBulletin(c.bulletin)), c.expected) << "bulletin " << testing::PrintToString(c.bulletin);
  }
}

TEST(AnsiView, ColourChangesOnly) {
  struct Case {
    std::string_view bulletin;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {"\r\n", "\n"},
      {"Hi", "\x1b[0;37;40mHi\n\x1b[0m"},
      {"\x03"
       "4Hi\x03"
       "0\r\n",
       "\x1b[0;97;44mHi\x1b[0m\n"},  // a background is never carried to the next line
      {"\x03"
       "7\xB3\xCD\r\n\xB3",
       "\x1b[0;94;40m\xE2\x94\x82\xE2\x95\x90\n\xE2\x94\x82\n\x1b[0m"},
      {"\x03"
       "1a\x03"
       "2b\x03"
       "3c\x03"
       "5d\x03"
       "6e\x03"
       "8f\x03"
       "9g",
       "\x1b[0;96;40ma\x1b[0;93;40mb\x1b[0;95;40mc\x1b[0;92;40md\x1b[0;91;40me\x1b[0;35;40mf\x1b[0;36;40mg\n\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansiView(c.bulletin, defaultColours()), c.expected) << "bulletin " << testing::PrintToString(c.bulletin);
  }
}

// The DAYSTAT.* expected files are derived from DAYSTAT.DOC by make_fixtures.py, which splits
// and colours the bulletin by the same rules without this code.
TEST(AnsiView, FixtureBulletin) {
  EXPECT_EQ(ansiView(fixtureText("DAYSTAT.DOC"), defaultColours()), fixtureText("DAYSTAT.ansi"));
}

TEST(AnsiView, FixtureBulletinInTheSysopsColours) {
  ColourTable colours;
  std::string err;
  ASSERT_TRUE(parseColourTable(fixtureText("colours.txt"), &colours, &err)) << err;
  EXPECT_EQ(ansiView(fixtureText("DAYSTAT.DOC"), colours), fixtureText("DAYSTAT.remapped.ansi"));
}

TEST(HtmlPage, FixtureBulletin) {
  EXPECT_EQ(htmlPage(fixtureText("DAYSTAT.DOC"), defaultColours(), "DAYSTAT.DOC", ""), fixtureText("DAYSTAT.html"));
}

TEST(HtmlPage, FixtureBulletinWithTheYearsChart) {
  std::string chart = fileChartSvg(wholeRecords(fixtureImage("NLYEAR.26")), "NLYEAR.26");
  EXPECT_EQ(htmlPage(fixtureText("DAYSTAT.DOC"), defaultColours(), "DAYSTAT.DOC", chart),
            fixtureText("DAYSTAT.chart.html"));
}

TEST(HtmlPage, EscapesTextAndTitle) {
  std::string page = htmlPage(
      "\x03"
      "2<b>&\"'\r\n",
      defaultColours(), "a<b>&\"'.DOC", "");
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;&quot;&#39;.DOC</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"c2\">&lt;b&gt;&amp;&quot;&#39;</span>\n</pre>"), std::string::npos);
}

TEST(ColourTable, Defaults) {
  const uint8_t expected[] = {0x07, 0x0B, 0x0E, 0x0D, 0x1F, 0x0A, 0x0C, 0x09, 0x05, 0x03};
  ColourTable table = defaultColours();
  for (size_t code = 0; code < 10; ++code) EXPECT_EQ(table.attributes[code], expected[code]) << code;
  EXPECT_EQ(foregroundOf(0x1F), 15);
  EXPECT_EQ(backgroundOf(0x1F), 1);
  EXPECT_EQ(backgroundOf(0x9F), 1);  // blink is not shown
  EXPECT_EQ(vgaHex(9), "#5555FF");
  EXPECT_EQ(vgaHex(1), "#0000AA");
}

TEST(ColourTable, ParsesWhatASysopWrites) {
  struct Case {
    std::string_view text;
    size_t code;
    uint8_t expected;
  };
  const Case cases[] = {
      {"", 4, 0x1F},           {"# only a comment\n", 7, 0x09}, {"4 31\n", 4, 31}, {"7\t0x0e\r\n", 7, 0x0E},
      {"  9   255  ", 9, 255}, {"0 0x4F\n0 1\n", 0, 1},  // the last line for a code wins
      {"4 78\n", 7, 0x09},                               // the codes not named keep their default
  };
  for (const Case& c : cases) {
    ColourTable table;
    std::string err;
    ASSERT_TRUE(parseColourTable(c.text, &table, &err)) << c.text << ": " << err;
    EXPECT_EQ(table.attributes[c.code], c.expected) << c.text;
  }
}

TEST(ColourTable, RejectsWithTheLineNumber) {
  struct Case {
    std::string_view text;
    std::string_view lineNumber;
  };
  const Case cases[] = {
      {"10 3", "line 1:"},   {"\n4\n", "line 2:"}, {"4 256", "line 1:"}, {"x 3", "line 1:"},
      {"4 31 7", "line 1:"}, {"-1 3", "line 1:"},  {"4 0x", "line 1:"},  {"# ok\n\n3 +5", "line 3:"},
  };
  for (const Case& c : cases) {
    ColourTable table = defaultColours();
    table.attributes[0] = 99;
    std::string err;
    EXPECT_FALSE(parseColourTable(c.text, &table, &err)) << c.text;
    EXPECT_TRUE(err.starts_with(c.lineNumber)) << c.text << ": " << err;
    EXPECT_EQ(table.attributes[0], 99) << "the table is left alone on failure";
  }
}

}  // namespace
}  // namespace quillmere

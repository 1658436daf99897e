/*
 * Checks the text handling of DOS paths on literal strings, without touching a disk: joining,
 * taking the drive, walking the names and comparing them. Slash and backslash both separate names,
 * and a walk keeps its position in a variable of the caller's, which is passed back in until an
 * empty name comes out.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::platform {
namespace {

TEST(DosPath, JoinsADirectoryAndAName) {
  EXPECT_EQ(joinDosPath("C:\\WWIV\\GFILES", "NETDAT0.LOG"), "C:\\WWIV\\GFILES\\NETDAT0.LOG");
  EXPECT_EQ(joinDosPath("C:\\WWIV\\DATA\\", "CALLOUT.NET"), "C:\\WWIV\\DATA\\CALLOUT.NET");
  EXPECT_EQ(joinDosPath("gfiles/", "net.log"), "gfiles/net.log");
  EXPECT_EQ(joinDosPath("D:", "NETDAT1.LOG"), "D:NETDAT1.LOG");
  EXPECT_EQ(joinDosPath("", "CHAIN.TXT"), "CHAIN.TXT");
}

TEST(DosPath, TheDriveAndTheNamesOfAPath) {
  EXPECT_EQ(pathDrive("C:\\WWIV"), 'C');
  EXPECT_EQ(pathDrive("d:net.log"), 'D');
  EXPECT_EQ(pathDrive("z:"), 'Z');
  // The characters just outside A-Z and a-z are tried because a range check that is off by one
  // would take them for drives.
  for (const char* none : {"", "C", "1:\\WWIV", "@:", "[:", "`:", "{:", "\\C:", "CC:"})
    EXPECT_EQ(pathDrive(none), 0) << none;
  struct Case {
    std::string path;
    std::string names;  // each followed by "|"
  };
  const Case cases[] = {{"", ""},
                        {"\\", ""},
                        {"NETLOG\\NLYEAR.26", "NETLOG|NLYEAR.26|"},
                        {"\\WWIV//GFILES\\", "WWIV|GFILES|"},
                        {"/a\\b/c", "a|b|c|"},
                        {"a b\\c.d ", "a b|c.d |"}};
  for (const auto& c : cases) {
    std::string names;
    size_t at = 0;
    for (std::string_view name = nextPathName(c.path, &at); !name.empty(); name = nextPathName(c.path, &at)) {
      names += std::string(name) + "|";
    }
    EXPECT_EQ(names, c.names) << c.path;
    // The position must reach the end even after trailing separators: "\\WWIV//GFILES\\" gives two
    // names, and the last call skips the final backslash.
    EXPECT_EQ(at, c.path.size()) << c.path;
  }
}

TEST(DosPath, NamesCompareWithLettersAToZTakenAsCapitals) {
  // "`" and "@" (0x60 and 0x40) differ only in bit 0x20, as "a" and "A" do, so folding by clearing
  // that bit would wrongly make them equal.
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  // Only a-z fold: accented letters of code page 437 and the bytes around the letters stay apart.
  const Case cases[] = {{"net.log", "NET.LOG", true},
                        {"WWIVnet", "wwivNET", true},
                        {"", "", true},
                        {"net.log", "net.lo", false},
                        {"@[`{", "@[`{", true},
                        {"`", "@", false},
                        {"{", "[", false},
                        {"\x84", "\x8E", false},
                        {"a\xE1", "A\xE1", true},
                        {"NETDAT0", "NETDAT1", false}};
  for (const auto& c : cases) EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace quillmere::platform

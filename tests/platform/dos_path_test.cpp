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

TEST(DosPath, NamesCompareWithLettersAToZTakenAsCapitals) {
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

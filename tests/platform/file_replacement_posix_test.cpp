// The replacement with links and other kinds planted about it, as POSIX systems have them: the
// completion of a commit record follows no link and renames nothing that is not a temporary of the
// program's own, and only a killed run's temporary files are removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "support/temp_dir.h"

namespace quillmere::platform {
namespace {

using quillmere::testing::readFile;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;
namespace fs = std::filesystem;

// Every name in a directory: a link as its target's text, a file as its bytes.
std::map<std::string, std::string> namesIn(const fs::path& dir) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    names[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                  : entry.is_regular_file() ? readFile(entry.path())
                                            : "<other>";
  }
  return names;
}

const std::vector<std::string> kTargets = {"NLMONTH.26", "NLYEAR.26"};
const std::string kRecord = "quillmere commit\nNLYEAR.26 .NLYEAR.26.Qw34Er\nend\n";

TEST(CompleteLeftCommitPosix, LinksPlantedAboutTheRecordMakeItRenameNothing) {
  struct Case {
    std::string name;
    std::string says;
  };
  const Case cases[] = {
      {"the record is a link to a record elsewhere", ": is a symbolic link; it is no commit record"},
      {"the record is a FIFO", ": is a FIFO; it is no commit record"},
      {"the temporary is a link to a file outside", "it names .NLYEAR.26.Qw34Er, which is a symbolic link"},
      {"the temporary has a second name outside", "it names .NLYEAR.26.Qw34Er, which is a file with 2 names"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "NETLOG/NLYEAR.26", "old year");
    writeFile(dir / "SECRET", "root's");
    writeFile(dir / "ELSEWHERE", kRecord);
    if (c.name.find("record is a link") != std::string::npos) {
      fs::create_symlink(dir / "ELSEWHERE", dir / "NETLOG/.quillmere-commit");
      writeFile(dir / "NETLOG/.NLYEAR.26.Qw34Er", "new year");
    } else if (c.name.find("FIFO") != std::string::npos) {
      ASSERT_EQ(::mkfifo((dir / "NETLOG/.quillmere-commit").c_str(), 0644), 0);
    } else {
      writeFile(dir / "NETLOG/.quillmere-commit", kRecord);
      if (c.name.find("link to a file") != std::string::npos) {
        fs::create_symlink(dir / "SECRET", dir / "NETLOG/.NLYEAR.26.Qw34Er");
      } else {
        fs::create_hard_link(dir / "SECRET", dir / "NETLOG/.NLYEAR.26.Qw34Er");
      }
    }
    auto netlog = namesIn(dir / "NETLOG");
    auto outside = namesIn(dir.path());
    std::string err;
    EXPECT_FALSE(completeLeftCommit((dir / "NETLOG/.quillmere-commit").string(), kTargets, &err)) << c.name;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find("nothing was renamed or deleted"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(namesIn(dir / "NETLOG"), netlog) << c.name;
    EXPECT_EQ(namesIn(dir.path()), outside) << c.name;
  }
}

TEST(WriteFileAtomicallyPosix, OnlyLeftoversThatAreRegularFilesAreRemoved) {
  // Names of a temporary's form planted in the directory: a link goes neither itself nor through to
  // what it leads to, and a directory stays; a killed run's temporary file goes.
  TempDir dir;
  writeFile(dir / "SECRET", "root's");
  writeFile(dir / "NETLOG/NLYEAR.26", "old year");
  writeFile(dir / "NETLOG/.NLYEAR.26.k1LLed", "left by a killed run");
  fs::create_symlink(dir / "SECRET", dir / "NETLOG/.NLYEAR.26.L1nked");
  fs::create_directory(dir / "NETLOG/.NLYEAR.26.d1rect");
  std::string err;
  ASSERT_TRUE(writeFileAtomically((dir / "NETLOG/NLYEAR.26").string(), "new year", &err)) << err;
  EXPECT_EQ(namesIn(dir / "NETLOG"),
            (std::map<std::string, std::string>{{".NLYEAR.26.L1nked", "-> " + (dir / "SECRET").string()},
                                                {".NLYEAR.26.d1rect", "<other>"},
                                                {"NLYEAR.26", "new year"}}));
  EXPECT_EQ(readFile(dir / "SECRET"), "root's");
}

}  // namespace
}  // namespace quillmere::platform

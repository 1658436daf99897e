// The command line as sysops type it, and as the README and the manual page tell them to: the
// switches are found anywhere in the command tail, inside a /P value too.
#include "control/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere {
namespace {

const char* const kOtherSwitches[] = {"/N", "/L", "/Y", "CONFIG"};

// The switches besides /P that a command line holds.
std::vector<std::string> otherSwitches(const std::string& typed) {
  std::string tail = normalizedTail(typed);
  std::vector<std::string> found;
  for (const char* name : kOtherSwitches) {
    if (switchPosition(tail, name) > 0) found.emplace_back(name);
  }
  return found;
}

TEST(CommandLine, ADirectoryWrittenWithSlashesHoldsOtherSwitches) {
  struct Case {
    std::string typed;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"/P/srv/bbs/news/", {"/N"}},   {"/P/usr/lib/bbs/", {"/L"}}, {"/P/home/bbs/yearly/", {"/Y"}},
      {"/P/srv/config/", {"CONFIG"}}, {"/PC:/BBS/GFILES/", {}},  // harmless here, by luck of the names
      {"/PC:\\SRV\\BBS\\NEWS\\", {}}, {"/PGFILES\\", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(otherSwitches(c.typed), c.found) << c.typed;
}

TEST(CommandLine, TheWordThatHoldsConfigIsKeptAsTyped) {
  // For the message of a run that cannot ask: the word around the first CONFIG, up to blanks.
  struct Case {
    std::string typed;
    std::string word;
  };
  const Case cases[] = {
      {"CONFIG", "CONFIG"},
      {"  config", "config"},
      {"/L /P/srv/config/ /N3021", "/P/srv/config/"},
      {"/PC:\\Configs\\", "/PC:\\Configs\\"},
      {"xconfig/?", "xconfig/?"},
      {"/L CONFIG config", "CONFIG"},
      {"/L/Y1994", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsForTail(c.typed).switches.configWord, c.word) << c.typed;
}

// Every /P value that a document shows, as the shell hands it to the program: from the character
// after "/P" to a blank, a quote, a backtick or the end of the line. The manual page's "\e" is a
// backslash.
std::vector<std::string> slashPValues(std::string text) {
  for (size_t at = text.find("\\e"); at != std::string::npos; at = text.find("\\e", at + 1))
    text.replace(at, 2, 1, '\\');
  std::vector<std::string> values;
  for (size_t at = text.find("/P"); at != std::string::npos; at = text.find("/P", at + 2)) {
    size_t end = text.find_first_of(" '`\"\n)", at + 2);
    std::string value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (value.size() > 2) values.push_back(value);
  }
  return values;
}

TEST(CommandLine, TheReadmeAndTheManualWriteSlashPWithBackslashes) {
  // A value with slashes stands only where the text warns against it, and then holds a switch;
  // every value offered for use is written with backslashes and holds none.
  size_t advised = 0;
  for (const char* document : {"README.md", "docs/quillmere.1"}) {
    std::string text = testing::readFile(std::filesystem::path(QUILLMERE_SOURCE_DIR) / document);
    ASSERT_FALSE(text.empty()) << document;
    for (const std::string& value : slashPValues(text)) {
      bool slashes = value.find('/', 2) != std::string::npos;
      if (slashes) {
        EXPECT_FALSE(otherSwitches(value).empty()) << document << ": " << value << " is offered with slashes";
      } else {
        EXPECT_TRUE(otherSwitches(value).empty()) << document << ": " << value;
        ++advised;
      }
    }
  }
  EXPECT_GE(advised, 4u);
}

}  // namespace
}  // namespace quillmere

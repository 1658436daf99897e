// Whole files against expected bytes: each case under tests/golden is a small BBS directory, the
// logs that lie in it before each run, the runs, and every file of NETLOG the last run must leave.
// The expected files come from the reference model of tests/reference (tests/golden/make_golden.py
// says how), written independently of the program and read through line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::isLockFile;
using quillmere::testing::readFile;
using quillmere::testing::runQuillmere;
using quillmere::testing::TempDir;

fs::path goldenDir() { return fs::path(QUILLMERE_SOURCE_DIR) / "tests/golden"; }

// A missing source is skipped, so a step without files of its own is allowed. The copy merges:
// files already in the target stay unless the source has the same name.
void copyOver(const fs::path& from, const fs::path& to) {
  if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Every file under dir, relative to it, but for the lock file.
std::vector<std::string> filesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && !isLockFile(entry.path()))
      names.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The ASSERT leaves only this helper, so the caller goes on to its next file. Comparing inside
// EXPECT_TRUE keeps whole file contents out of the failure message.
void expectSameFile(const fs::path& expected, const fs::path& actual, const std::string& what) {
  ASSERT_TRUE(fs::exists(actual)) << what << ": missing";
  EXPECT_TRUE(readFile(expected) == readFile(actual)) << what << ": differs from " << expected;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, RunsLeaveTheExpectedFiles) {
  fs::path cases = goldenDir() / GetParam();
  TempDir dir;
  fs::path bbs = dir / "bbs";
  fs::copy(cases / "base", bbs, fs::copy_options::recursive);
  fs::create_directories(bbs / "GFILES");
  std::ifstream steps(cases / "steps.txt");
  std::string step;
  int number = 0;
  while (std::getline(steps, step)) {
    ++number;
    // A step line is the run's date and time, a bar, then the arguments. The bar is needed even
    // without arguments: with none, both parts would be the whole line.
    std::string when = step.substr(0, step.find('|'));
    std::string tail = step.substr(step.find('|') + 1);
    std::vector<std::string> args;
    // Splits at spaces: "/L /Y25" gives "/L" (0 to 2), then "/Y25" (3 to 7). Doubled spaces yield
    // empty pieces, which are dropped.
    for (size_t start = 0; start < tail.size();) {
      size_t end = tail.find(' ', start);
      if (end == std::string::npos) end = tail.size();
      if (end > start) args.push_back(tail.substr(start, end - start));
      start = end + 1;
    }
    // copyOver deletes nothing, so a log from the step before would otherwise be read again.
    // Removing an absent file is no error.
    for (int n = 0; n < 3; ++n) fs::remove(bbs / ("GFILES/NETDAT" + std::to_string(n) + ".LOG"));
    copyOver(cases / ("step" + std::to_string(number)), bbs);
    auto run = runQuillmere(bbs, args, when);
    ASSERT_EQ(run.status, 0) << "step " << number << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "");
    fs::path each = cases / "expected" / ("step" + std::to_string(number));
    for (const auto& name : filesUnder(each))
      expectSameFile(each / name, bbs / name, "step " + std::to_string(number) + " " + name);
  }
  std::vector<std::string> written;
  for (const auto& name : filesUnder(bbs / "NETLOG")) {
    // NETLOG.CFG is left out of the list; any other file there, even one from base, must be
    // expected.
    if (name != "NETLOG.CFG") written.push_back("NETLOG/" + name);
  }
  std::vector<std::string> expected;
  for (const auto& name : filesUnder(cases / "expected")) {
    // Keeps paths that begin with NETLOG/, which passes over the per-step directories.
    if (name.rfind("NETLOG/", 0) == 0) expected.push_back(name);
  }
  EXPECT_EQ(written, expected);
  for (const auto& name : expected) expectSameFile(cases / "expected" / name, bbs / name, name);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenCase,
                         ::testing::Values("ordinary-day", "ninth-and-tenth", "january-with-last-year",
                                           "january-without-last-year", "reports", "wwiv5-config-json",
                                           "wwiv5-config-dat"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names may not contain dashes: "ninth-and-tenth" becomes
                           // "ninthandtenth". Names must stay distinct without them.
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace quillmere

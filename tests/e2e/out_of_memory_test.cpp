// Memory as a run meets it in a small address space (RLIMIT_AS): a callout list takes two bytes an
// entry, so a long one runs in little memory; and where memory runs out all the same, the run ends
// with one line naming the file it was reading, and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;

// AddressSanitizer reserves terabytes of address space for itself, so no small limit can hold.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kMegabyte = size_t{1} << 20;

// A callout list of so many entries, over few distinct nodes.
std::string calloutList(size_t entries, const std::string& form) {
  std::string list;
  list.reserve(entries * (form.size() + 8));
  for (size_t k = 0; k < entries; ++k) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "@" + a temporary.
    list += '@';
    list += std::to_string(1000 + k % 50);
    list += form;
  }
  return list;
}

// The NETLOG directory's files, names and lengths, without reading a file that may be huge.
std::vector<std::pair<std::string, uintmax_t>> netlogListing(const fs::path& bbs) {
  std::vector<std::pair<std::string, uintmax_t>> files;
  for (const auto& entry : fs::directory_iterator(bbs / "NETLOG")) {
    files.emplace_back(entry.path().filename().string(), entry.file_size());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "built with AddressSanitizer, which cannot run in a small address space";
    copySampleBbs(bbs());
  }
  fs::path bbs() const { return dir_ / "bbs"; }
  TempDir dir_;
};

TEST_F(OutOfMemory, AMillionLineCalloutListRunsInLittleMemory) {
  // Three million entries in 96 MB: at two bytes an entry the list takes a few megabytes.
  writeFile(bbs() / "DATA/CALLOUT.NET", calloutList(3000000, " &\r\n"));
  copySampleBbs(dir_ / "short");
  writeFile(dir_ / "short/DATA/CALLOUT.NET", calloutList(50, " &\r\n"));
  RunLimits small;
  small.addressSpaceBytes = 96 * kMegabyte;
  auto run = runQuillmereWith(bbs(), {}, small);
  ASSERT_EQ(run.status, 0) << run.err;
  // The same nodes listed once each give the same statistics and bulletin.
  ASSERT_EQ(runQuillmere(dir_ / "short", {}).status, 0);
  for (std::string name : {"NETLOG/NLYEAR.26", "NETLOG/NLMONTH.26", "NETLOG/DAYSTAT.DOC"}) {
    EXPECT_EQ(readFile(bbs() / name), readFile(dir_ / "short" / name)) << name;
  }
}

TEST_F(OutOfMemory, MemoryThatRunsOutEndsTheRunNamingTheFile) {
  struct Case {
    std::string name;
    size_t limit;
    std::string message;
  };
  const Case cases[] = {
      // Twelve million entries need 24 MB and more as the list grows.
      {"a callout list of twelve million entries", 32 * kMegabyte,
       "quillmere: out of memory while reading DATA\\CALLOUT.NET\n"},
      // A yearly file of a gigabyte (sparse: it takes no room on the disk).
      {"a yearly file of a gigabyte", 128 * kMegabyte, "quillmere: out of memory while reading NETLOG\\NLYEAR.26\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "bbs");
    ASSERT_EQ(runQuillmere(dir / "bbs", {}).status, 0);
    if (c.message.find("CALLOUT") != std::string::npos) {
      writeFile(dir / "bbs/DATA/CALLOUT.NET", calloutList(12000000, "\n"));
    } else {
      fs::resize_file(dir / "bbs/NETLOG/NLYEAR.26", 1024 * kMegabyte);
    }
    // A new connection, so that a run that got through would change the statistics.
    writeFile(dir / "bbs/GFILES/NETDAT0.LOG", readFile(dir / "bbs/GFILES/NETDAT0.LOG") +
                                                  "=12/22/26 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
    auto before = netlogListing(dir / "bbs");
    std::string month = readFile(dir / "bbs/NETLOG/NLMONTH.26");
    std::string bulletin = readFile(dir / "bbs/NETLOG/DAYSTAT.DOC");
    RunLimits small;
    small.addressSpaceBytes = c.limit;
    auto run = runQuillmereWith(dir / "bbs", {"/L"}, small);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, c.message) << c.name;
    EXPECT_EQ(netlogListing(dir / "bbs"), before) << c.name;
    EXPECT_EQ(readFile(dir / "bbs/NETLOG/NLMONTH.26"), month) << c.name;
    EXPECT_EQ(readFile(dir / "bbs/NETLOG/DAYSTAT.DOC"), bulletin) << c.name;
  }
}

}  // namespace
}  // namespace quillmere

// Damaged and hostile input, run as a sysop runs the program: each case says what the sysop gets
// (a normal run, the documented lenient reading, or a message and its exit status) and checks that
// nothing stored is lost: the statistics files stay as they were or are extended correctly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "records/node_stats.h"
#include "support/record_images.h"
#include "support/run_program.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

Files statisticsOf(const fs::path& bbs) {
  Files files;
  for (auto& file : snapshot(bbs)) {
    if (file.first.rfind("NETLOG/NL", 0) == 0) files.push_back(file);
  }
  return files;
}

// Temporary files of the atomic writes start with a point (the lock file too, which is none).
std::vector<std::string> temporaryFilesIn(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename().string()[0] == '.' && !isLockFile(entry.path())) found.push_back(entry.path().string());
  }
  return found;
}

// Each line of text for which the test holds, in order; the line ends are kept.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string withoutAll(std::string text, char c) {
  std::erase(text, c);
  return text;
}

const char* const kLogs[] = {"GFILES/NETDAT0.LOG", "GFILES/NETDAT1.LOG", "GFILES/NETDAT2.LOG"};

class DamagedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    copySampleBbs(clean());
    ASSERT_EQ(runQuillmere(clean(), {}).status, 0);
    copySampleBbs(bbs());
  }
  fs::path clean() const { return dir_ / "clean"; }
  fs::path bbs() const { return dir_ / "bbs"; }
  std::string read(const std::string& name) const { return readFile(bbs() / name); }
  void write(const std::string& name, const std::string& bytes) const { writeFile(bbs() / name, bytes); }
  TempDir dir_;
};

TEST_F(DamagedInput, JunkBetweenAndAroundTheFieldsCountsAsTheCleanLogs) {
  // Each case damages every log only where the parser reads nothing: the statistics and the
  // bulletin come out as from the clean logs.
  enum Damage { wordsBetweenFields, nulLines, highByteLines, tenMegabyteLine, junkHeading };
  struct Case {
    std::string name;
    Damage damage;
  };
  const Case cases[] = {
      {"NUL bytes and bytes above 127 in the words between the fields", wordsBetweenFields},
      {"a line of NUL bytes after each connection", nulLines},
      {"a line of bytes above 127 after each connection", highByteLines},
      {"a 10 MB line after the first connection", tenMegabyteLine},
      {"a heading of binary junk", junkHeading},
  };
  std::string highBytes;
  for (int b = 128; b < 256; ++b) highBytes += static_cast<char>(b);
  for (const auto& c : cases) {
    TempDir dir;
    copySampleBbs(dir / "bbs");
    for (const char* log : kLogs) {
      std::string damaged;
      bool first = true;
      for (std::string line : linesOf(readFile(dir / "bbs" / log))) {
        bool heading = damaged.empty();
        bool connection = line[0] == '=';
        if (c.damage == wordsBetweenFields && connection) {
          // "To" stands in columns 20-21, "Sent:" in 31-35 and "Recd" in 44-47.
          line.replace(19, 2, std::string("\0\xFE", 2));
          line.replace(30, 5, std::string("\x80\0\xB3\0\xFF", 5));
          line.replace(43, 4, std::string("\xCD\0\0\xB8", 4));
        }
        if (c.damage == junkHeading && heading) line = std::string("\x01\xFF\0junk\xB3\0\r\n", 11);
        damaged += line;
        if (line.find("LOCAL") == std::string::npos) continue;
        if (c.damage == nulLines) damaged += std::string(40, '\0') + "\r\n";
        if (c.damage == highByteLines) damaged += highBytes + "\r\n";
        if (c.damage == tenMegabyteLine && first) damaged += std::string(10 << 20, '\xDB') + "\r\n";
        first = false;
      }
      writeFile(dir / "bbs" / log, damaged);
    }
    auto run = runQuillmere(dir / "bbs", {});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(statisticsOf(dir / "bbs"), statisticsOf(clean())) << c.name;
    EXPECT_EQ(readFile(dir / "bbs/NETLOG/DAYSTAT.DOC"), readFile(clean() / "NETLOG/DAYSTAT.DOC")) << c.name;
  }
}

TEST_F(DamagedInput, ALogWhoseLinesDoNotEndIsOneLine) {
  // A log with only CR line ends, or none at all, is one long line. It begins with its heading, so
  // nothing of it counts and the statistics kept so far stay as they are.
  struct Case {
    std::string name;
    char removed;
  };
  const Case cases[] = {{"only CR line ends", '\n'}, {"no line ends at all", '\r'}};
  for (const auto& c : cases) {
    TempDir dir;
    fs::copy(clean(), dir / "bbs", fs::copy_options::recursive);
    for (const char* log : kLogs) {
      std::string text = withoutAll(readFile(dir / "bbs" / log), '\n');
      if (c.removed == '\r') text = withoutAll(text, '\r');
      writeFile(dir / "bbs" / log, text);
    }
    auto run = runQuillmere(dir / "bbs", {});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(statisticsOf(dir / "bbs"), statisticsOf(clean())) << c.name;
  }
  // Without its heading such a log counts its first connection alone, with no rate, time or
  // messages: the fields of the first line are all there is.
  fs::remove(bbs() / "GFILES/NETDAT1.LOG");
  fs::remove(bbs() / "GFILES/NETDAT2.LOG");
  std::string today = read("GFILES/NETDAT0.LOG");
  write("GFILES/NETDAT0.LOG", withoutAll(today.substr(today.find('=')), '\n'));
  ASSERT_EQ(runQuillmere(bbs(), {}).status, 0);
  auto records = recordsOf(read("NETLOG/NLYEAR.26"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].node, 3050);
  EXPECT_EQ(records[0].connects, 1);
  EXPECT_EQ(records[0].kbSent, 56);
  EXPECT_EQ(records[0].kbRecd, 349);
  EXPECT_EQ(records[0].cpsValue, 0);
  EXPECT_EQ(records[0].netTime, 0.0f);
  EXPECT_EQ(records[0].msgsTotal, 0);
}

TEST_F(DamagedInput, AChainFileOfBinaryJunk) {
  std::mt19937 random(9);
  auto junkLine = [&random](size_t length) {
    std::string line;
    while (line.size() < length) {
      char c = static_cast<char>(random());
      if (c != '\n') line += c;
    }
    // Not a drive, nor a path from the root: the directories it names are simply not there.
    line[0] = 'J';
    line[1] = 'K';
    return line;
  };
  // Fewer than 18 lines: no directories to read, so the run stops before any log.
  std::string oneLine = junkLine(3000);
  write("CHAIN.TXT", oneLine);
  auto before = snapshot(bbs());
  auto shortChain = runQuillmere(bbs(), {});
  EXPECT_EQ(shortChain.status, 2);
  EXPECT_EQ(shortChain.err.rfind("quillmere: CHAIN.TXT: has 1 lines", 0), 0u) << shortChain.err;
  EXPECT_EQ(snapshot(bbs()), before);
  // Eighteen lines or more: lines 17 and 18 name directories that do not exist. Nothing could be
  // counted, so the run says so and leaves everything as it was.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  std::string chain;
  for (int n = 0; n < 20; ++n) chain += junkLine(1 + random() % 200) + "\r\n";
  write("CHAIN.TXT", chain);
  before = snapshot(bbs());
  auto longChain = runQuillmere(bbs(), {});
  EXPECT_EQ(longChain.status, 2);
  EXPECT_EQ(longChain.err.rfind("quillmere: CHAIN.TXT line 17: there is no directory JK", 0), 0u) << longChain.err;
  EXPECT_EQ(longChain.err.find('\n'), longChain.err.size() - 1) << longChain.err;
  EXPECT_EQ(snapshot(bbs()), before);
}

TEST_F(DamagedInput, AChainFileThatNamesNoDirectory) {
  // Each of these used to count nothing and say nothing, night after night: the bulletin showed
  // zeros. Now the run stops before it writes anything, naming the line and the directory.
  std::string chain = read("CHAIN.TXT");
  std::string head = chain.substr(0, chain.find("GFILES\\"));
  std::string utf16 = "\xFF\xFE";
  for (char c : chain) utf16 += std::string{c, '\0'};
  std::string cutDirectory;
  for (int i = 0; i < 2046; ++i) cutDirectory += ".\\";
  struct Case {
    std::string name;
    std::string chain;
    std::string message;
  };
  const Case cases[] = {
      {"a typing error on line 17", head + "GFILEZ\\\r\nDATA\\\r\n",
       "CHAIN.TXT line 17: there is no directory GFILEZ\\ (the BBS's text-files directory, which holds the NETDAT "
       "logs); nothing was counted or written\n"},
      {"a typing error on line 18", head + "GFILES\\\r\nDAT\\\r\n",
       "CHAIN.TXT line 18: there is no directory DAT\\ (the BBS's data directory, which holds CALLOUT.NET); nothing "
       "was counted or written\n"},
      {"line 17 names a file", head + "CHAIN.TXT\r\nDATA\\\r\n",
       "CHAIN.TXT line 17: there is no directory CHAIN.TXT (the BBS's text-files directory, which holds the NETDAT "
       "logs); nothing was counted or written\n"},
      {"a CHAIN.TXT in UTF-16", utf16,
       "CHAIN.TXT line 17: there is no directory <00>G<00>F<00>I<00>L<00>E<00>S<00>\\<00><0D><00> (the BBS's "
       "text-files "
       "directory, which holds the NETDAT logs); nothing was counted or written\n"},
      // The line reader keeps the first 4096 bytes of a line, which cut this one inside "GFILES".
      {"a line 17 cut at the line reader's limit", head + cutDirectory + "GFILES\\\r\nDATA\\\r\n",
       "CHAIN.TXT line 17: there is no directory " + cutDirectory.substr(0, 200) +
           "... (the BBS's text-files directory, which holds the NETDAT logs); nothing was counted or written\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::copy(clean(), dir / "bbs", fs::copy_options::recursive);
    writeFile(dir / "bbs/CHAIN.TXT", c.chain);
    auto before = snapshot(dir / "bbs");
    auto run = runQuillmere(dir / "bbs", {});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, "quillmere: " + c.message) << c.name;
    EXPECT_EQ(snapshot(dir / "bbs"), before) << c.name;
  }
  // Directories that are there but hold no logs and no callout list are a quiet day, as before.
  fs::remove(bbs() / "GFILES/NETDAT0.LOG");
  fs::remove(bbs() / "GFILES/NETDAT1.LOG");
  fs::remove(bbs() / "GFILES/NETDAT2.LOG");
  fs::remove(bbs() / "DATA/CALLOUT.NET");
  auto quiet = runQuillmere(bbs(), {});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_NE(read("NETLOG/DAYSTAT.DOC").find("Daily Totals"), std::string::npos);
}

TEST_F(DamagedInput, StatisticsFilesOfAWrongLength) {
  // A statistics file cut inside a record is read as every file is: the record count rounds, half
  // to even, and a short last record is padded with zero bytes. The run goes on; what the file holds
  // stays, and it grows by whole records from where its records end.
  std::string year = readFile(clean() / "NETLOG/NLYEAR.26");
  std::string month = readFile(clean() / "NETLOG/NLMONTH.26");
  ASSERT_GT(year.size(), 3 * kRecordSize);
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    std::vector<std::string> args;
    std::string expected;  // the file after the run over the same logs
  };
  const Case cases[] = {
      // 100 bytes: record 2 is cut after 42 bytes, its mark intact, so the logs add nothing to it;
      // the records after it come again, the first at offset 116, and the cut part reads as zeros.
      {"this year's yearly file cut inside a record",
       "NETLOG/NLYEAR.26",
       year.substr(0, 100),
       {},
       year.substr(0, 100) + std::string(16, '\0') + year.substr(2 * kRecordSize)},
      // 697 bytes count as 12 records; the marks hold, nothing changes, the stray byte stays.
      {"this year's monthly file one byte long", "NETLOG/NLMONTH.26", month + "x", {}, month + "x"},
      {"last year's monthly file cut inside a record",
       "NETLOG/NLMONTH.25",
       month.substr(0, 300),
       {},
       month.substr(0, 300)},
      {"last year's yearly file for /Y25", "NETLOG/NLYEAR.25", year.substr(0, 87), {"/Y25", "/L"}, year.substr(0, 87)},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::copy(clean(), dir / "bbs", fs::copy_options::recursive);
    writeFile(dir / "bbs" / c.file, c.bytes);
    auto run = runQuillmere(dir / "bbs", c.args);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(readFile(dir / "bbs" / c.file), c.expected) << c.name;
    EXPECT_TRUE(temporaryFilesIn(dir / "bbs").empty()) << c.name;
  }
}

TEST_F(DamagedInput, EmptyStatisticsFilesHoldNoRecords) {
  write("NETLOG/NLYEAR.26", "");
  write("NETLOG/NLMONTH.26", "");
  auto run = runQuillmere(bbs(), {});
  EXPECT_EQ(run.status, 0) << run.err;
  // The yearly file fills as a new one does; the monthly file gets its December record at its
  // place, the months before it as zero bytes (an empty file has no cleared records to keep).
  EXPECT_EQ(read("NETLOG/NLYEAR.26"), readFile(clean() / "NETLOG/NLYEAR.26"));
  std::string month = read("NETLOG/NLMONTH.26");
  std::string cleanMonth = readFile(clean() / "NETLOG/NLMONTH.26");
  ASSERT_EQ(month.size(), 12 * kRecordSize);
  EXPECT_EQ(month.substr(0, 11 * kRecordSize), std::string(11 * kRecordSize, '\0'));
  EXPECT_EQ(month.substr(11 * kRecordSize), cleanMonth.substr(11 * kRecordSize));
  EXPECT_EQ(read("NETLOG/DAYSTAT.DOC"), readFile(clean() / "NETLOG/DAYSTAT.DOC"));
}

TEST_F(DamagedInput, MonthsOutOfRange) {
  // Records of months 0, 13, -1 and 99 in the yearly file stay where they are; the reports count
  // them in the yearly summaries only.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  std::string year = read("NETLOG/NLYEAR.26");
  std::string odd;
  for (int16_t month : {0, 13, -1, 99}) {
    NodeStats record = recordsOf(year)[0];
    record.month = month;
    odd += recordBytes(record);
  }
  write("NETLOG/NLYEAR.26", year + odd);
  // A log line dated in month 13 adds nothing to the monthly file and a month-13 record to the
  // yearly file.
  write("GFILES/NETDAT0.LOG", read("GFILES/NETDAT0.LOG") +
                                  "=13/45/26 23:59:00 To  7777   Sent:    5k, Recd    7k\r\n CPS :      2400\r\n\r\n");
  auto run = runQuillmere(bbs(), {"/Y", "/L"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read("NETLOG/NLMONTH.26"), readFile(clean() / "NETLOG/NLMONTH.26"));
  std::string after = read("NETLOG/NLYEAR.26");
  ASSERT_EQ(after.size(), year.size() + odd.size() + kRecordSize);
  EXPECT_EQ(after.substr(0, year.size() + odd.size()), year + odd);
  NodeStats added = recordsOf(after).back();
  EXPECT_EQ(added.node, 7777);
  EXPECT_EQ(added.month, 13);
  EXPECT_EQ(added.kbTotal, 12);
  std::string breakdown = read("NETLOG/YRSTAT.26");
  EXPECT_NE(breakdown.find("Monthly Statistics for Dec"), std::string::npos);
  EXPECT_EQ(breakdown.find("Monthly Statistics for ,"), std::string::npos);
  EXPECT_TRUE(fs::exists(bbs() / "NETLOG/LOCALST.26"));
}

TEST_F(DamagedInput, AReadOnlyNetlogDirectory) {
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  write("GFILES/NETDAT0.LOG",
        read("GFILES/NETDAT0.LOG") + "=12/22/26 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
  Mount readOnly;
  std::string expected;
  if (::geteuid() == 0) {
    // Root writes whatever the permissions say; a read-only bind mount holds even for root.
    std::string point = (bbs() / "NETLOG").string();
    if (std::system(("mount --bind '" + point + "' '" + point + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "running as root, where permissions do not stop writes, and bind mounts are not allowed";
    }
    readOnly.point = point;
    readOnly.mounted = true;
    ASSERT_EQ(std::system(("mount -o remount,bind,ro '" + point + "' 2>/dev/null").c_str()), 0);
    expected = "Read-only file system";
  } else {
    for (const auto& entry : fs::directory_iterator(bbs() / "NETLOG")) ::chmod(entry.path().c_str(), 0444);
    ::chmod((bbs() / "NETLOG").c_str(), 0555);
    expected = "Permission denied";
  }
  auto before = snapshot(bbs());
  auto run = runQuillmere(bbs(), {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("quillmere: NETLOG\\NLMONTH.26: cannot write: " + expected, 0), 0u) << run.err;
  EXPECT_EQ(snapshot(bbs()), before);
  ::chmod((bbs() / "NETLOG").c_str(), 0755);
}

TEST_F(DamagedInput, APathThatNamesAFile) {
  auto before = snapshot(bbs());
  auto run = runQuillmere(bbs(), {"/PCHAIN.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "The path you specified at the command line  CHAIN.TXT\\\r\ncannot be located??\r\n\r\n");
  EXPECT_EQ(snapshot(bbs()), before);
}

TEST_F(DamagedInput, AMissingOrUnreadableCalloutList) {
  // Missing: the list is empty, and the run goes on as usual.
  fs::remove(bbs() / "DATA/CALLOUT.NET");
  auto missing = runQuillmere(bbs(), {});
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(statisticsOf(bbs()), statisticsOf(clean()));
  // There but not readable (a directory of that name, which no permission hides from root): the
  // run stops before any statistics file is touched.
  TempDir dir;
  copySampleBbs(dir / "bbs");
  fs::remove(dir / "bbs/DATA/CALLOUT.NET");
  fs::create_directory(dir / "bbs/DATA/CALLOUT.NET");
  auto before = snapshot(dir / "bbs");
  auto unreadable = runQuillmere(dir / "bbs", {});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "quillmere: DATA\\CALLOUT.NET: cannot be read: it is a directory\n");
  EXPECT_EQ(snapshot(dir / "bbs"), before);
}

// Yesterday's logs again, and today's with eight nodes the yearly file has not seen.
std::string newNodesLog() {
  std::string log = "WWIV network log for 12/22/26\r\n\r\n";
  for (int i = 0; i < 8; ++i) {
    log += "=12/22/26 0" + std::to_string(i) + ":10:00 To  " + std::to_string(5000 + i) +
           "   Sent:  100k, Recd  200k\r\n CPS :      1200\r\n TIME online  :        3.1\r\n!  TOTAL        5\r\n"
           "!  LOCAL        1\r\n";
  }
  return log;
}

TEST_F(DamagedInput, ADiskThatFillsUpWhileTheYearlyFileGrows) {
  // One page is left free: room for the monthly file's update, none for the yearly file's. That
  // file ends close to a page boundary, so its first new record would be cut in two.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  std::string year = read("NETLOG/NLYEAR.26");
  NodeStats filler = recordsOf(year)[0];
  for (int node = 9000; (year.size() % 4096) < 4096 - 115 || (year.size() % 4096) > 4096 - 59; ++node) {
    filler.node = static_cast<int16_t>(node);
    filler.month = 1;
    year += recordBytes(filler);
  }
  write("NETLOG/NLYEAR.26", year);
  write("GFILES/NETDAT0.LOG", newNodesLog());
  fs::copy(bbs(), dir_ / "roomy", fs::copy_options::recursive);
  Mount disk;
  std::string why;
  if (!mountSmallDisk(bbs() / "NETLOG", "64k", &disk, &why)) GTEST_SKIP() << why;
  fillDisk(bbs() / "NETLOG", 1);
  auto full = runQuillmere(bbs(), {}, "2026-12-22 07:00:00");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "quillmere: NETLOG\\NLYEAR.26: cannot write: No space left on device\n");
  // Whole records only: what was stored is still there, and the file can be updated again.
  std::string after = read("NETLOG/NLYEAR.26");
  EXPECT_EQ(after.size() % kRecordSize, 0u);
  EXPECT_EQ(after.substr(0, year.size()), year);
  EXPECT_TRUE(temporaryFilesIn(bbs()).empty());
  // With room again, the next run gives what one run on a roomy disk gives.
  fs::remove(bbs() / "NETLOG/FILLER");
  auto again = runQuillmere(bbs(), {}, "2026-12-22 07:00:00");
  EXPECT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(runQuillmere(dir_ / "roomy", {}, "2026-12-22 07:00:00").status, 0);
  EXPECT_EQ(statisticsOf(bbs()), statisticsOf(dir_ / "roomy"));
}

// A temporary file that a run killed while it saved the yearly file left behind: as big as the file.
void leaveTemporary(const fs::path& file, const std::string& name) {
  writeFile(file.parent_path() / name, readFile(file));
}

// The free pages of the disk that holds dir.
uintmax_t freePages(const fs::path& dir) { return fs::space(dir).available / 4096; }

TEST_F(DamagedInput, AKilledRunsTemporaryFileOnANearlyFullDisk) {
  // Room for the new copies of the statistics, but not also for the copy a killed run left: the
  // leftover goes first, so the run goes through, and every night after it.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  std::string year = read("NETLOG/NLYEAR.26");
  NodeStats filler = recordsOf(year)[0];
  for (int node = 9000; year.size() < 40000; ++node) {
    filler.node = static_cast<int16_t>(node);
    filler.month = 1;
    year += recordBytes(filler);
  }
  write("NETLOG/NLYEAR.26", year);
  write("GFILES/NETDAT0.LOG", newNodesLog());
  fs::copy(bbs(), dir_ / "roomy", fs::copy_options::recursive);
  Mount disk;
  std::string why;
  if (!mountSmallDisk(bbs() / "NETLOG", "256k", &disk, &why)) GTEST_SKIP() << why;
  // Free: the new monthly and yearly files and a page to spare, less than the leftover takes.
  uintmax_t needed = 1 + (year.size() + 8 * kRecordSize + 4095) / 4096 + 1;
  fillDisk(bbs() / "NETLOG", needed);
  leaveTemporary(bbs() / "NETLOG/NLYEAR.26", ".NLYEAR.26.k1LLed");
  ASSERT_LT(freePages(bbs() / "NETLOG"), needed);
  auto run = runQuillmere(bbs(), {}, "2026-12-22 07:00:00");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(temporaryFilesIn(bbs()).empty());
  ASSERT_EQ(runQuillmere(dir_ / "roomy", {}, "2026-12-22 07:00:00").status, 0);
  EXPECT_EQ(statisticsOf(bbs()), statisticsOf(dir_ / "roomy"));
}

TEST_F(DamagedInput, ANoSpaceMessageNamesTheTemporaryFilesLeftBehind) {
  // Leftovers of files this run does not write stay where they are, but the message names them.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  write("GFILES/NETDAT0.LOG", newNodesLog());
  Mount disk;
  std::string why;
  if (!mountSmallDisk(bbs() / "NETLOG", "64k", &disk, &why)) GTEST_SKIP() << why;
  leaveTemporary(bbs() / "NETLOG/NLYEAR.26", ".YRSTAT.26.AbC123");
  leaveTemporary(bbs() / "NETLOG/NLYEAR.26", ".NLYEAR.25.x9Y8z7");
  fillDisk(bbs() / "NETLOG");
  auto before = snapshot(bbs());
  auto full = runQuillmere(bbs(), {}, "2026-12-22 07:00:00");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err,
            "quillmere: NETLOG\\NLMONTH.26: cannot write: No space left on device; temporary files that a stopped "
            "run left take room in NETLOG\\ (delete them): .NLYEAR.25.x9Y8z7 .YRSTAT.26.AbC123\n");
  EXPECT_EQ(snapshot(bbs()), before);
}

TEST_F(DamagedInput, ADiskTooFullForTheBulletin) {
  // The statistics need no new room (the same logs again); the new bulletin does not fit.
  fs::copy(clean() / "NETLOG", bbs() / "NETLOG", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  Mount disk;
  std::string why;
  if (!mountSmallDisk(bbs() / "NETLOG", "64k", &disk, &why)) GTEST_SKIP() << why;
  fillDisk(bbs() / "NETLOG");
  auto full = runQuillmere(bbs(), {}, "2026-12-23 06:00:00");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "quillmere: NETLOG\\DAYSTAT.DOC: cannot write: No space left on device\n");
  // The old bulletin stays whole, and no part of the new one is left lying about.
  EXPECT_EQ(read("NETLOG/DAYSTAT.DOC"), readFile(clean() / "NETLOG/DAYSTAT.DOC"));
  EXPECT_EQ(statisticsOf(bbs()), statisticsOf(clean()));
  EXPECT_TRUE(temporaryFilesIn(bbs()).empty());
}

}  // namespace
}  // namespace quillmere

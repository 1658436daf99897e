// A whole run in a BBS directory made from the input: the three logs, CALLOUT.NET, NETLOG.CFG,
// CHAIN.TXT, this and last year's statistics files and the command line each come from a section of
// the input (see splitSections). The run must end in one of its three ways and keep its promises
// about what is stored: every statistics file keeps its records' places and grows by whole
// records, no temporary file is left, and running again on the same logs adds nothing (the
// high-water marks).
#include <map>

#include "control/command_line.h"
#include "control/maillog.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/files.h"
#include "records/dates.h"
#include "records/node_stats.h"
#include "records/number_reading.h"

namespace {

using namespace quillmere;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

Files filesUnder(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().lexically_relative(dir).string()] = fuzzing::readBytes(entry.path());
  }
  return files;
}

bool isStatsFile(const std::string& name) {
  return name.rfind("NETLOG/NLMONTH.", 0) == 0 || name.rfind("NETLOG/NLYEAR.", 0) == 0;
}

// The node and month of each record: the key by which the yearly file finds it.
std::vector<std::pair<int16_t, int16_t>> recordKeys(const std::string& bytes) {
  std::vector<std::pair<int16_t, int16_t>> keys;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    NodeStats r = decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    keys.emplace_back(r.node, r.month);
  }
  return keys;
}

// Lines 17 and 18 name the directories of the logs and of CALLOUT.NET; the run stays inside the
// scratch directory only when neither is absolute nor climbs out of it.
bool chainStaysInside(std::string_view chain) {
  auto lines = fuzzing::plainLines(chain, platform::LineReader::kKeptBytes);
  for (size_t n = 16; n < 18 && n < lines.size(); ++n) {
    const std::string& dir = lines[n].text;
    if (!dir.empty() && (dir[0] == '\\' || dir[0] == '/')) return false;
    if (dir.find("..") != std::string::npos) return false;
  }
  return true;
}

// The command tail without CONFIG (the set-up dialogue is the terminal's business) and without a
// /P of its own: a /P, when asked for, names the directory OUT of the scratch directory.
std::string commandTail(const fuzzing::Section& args, const fuzzing::Section& output) {
  std::string tail = normalizedTail(args.present ? args.bytes : std::string_view());
  for (size_t at; (at = tail.find("CONFIG")) != std::string::npos;) tail[at + 4] = 'X';
  for (size_t at; (at = tail.find("/P")) != std::string::npos;) tail[at + 1] = 'X';
  if (output.present) tail = "/POUT\\ " + tail;
  return tail;
}

RunEnd runOnce(const std::string& tail) {
  fs::path saved = fs::current_path();
  fs::current_path(fuzzing::scratchDir());
  RunSettings settings = settingsForTail(tail);
  RunEnd end;
  bool ok = runSequence(&settings, &end);
  fs::current_path(saved);
  FUZZ_CHECK(ok == (end.status == 0));
  FUZZ_CHECK(end.status >= 0 && end.status <= 2);
  FUZZ_CHECK(end.status != 1 || !end.consoleLines.empty());
  FUZZ_CHECK(end.status != 2 || !end.failure.empty());
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enum { log2, log1, log0, callout, config, chain, month, lastMonth, year, lastYear, args, output, kTags };
  const char tags[kTags + 1] = "210CGHMmYyAP";
  fuzzing::Section sections[kTags];
  fuzzing::splitSections(std::string_view(reinterpret_cast<const char*>(data), size), sections, kTags, tags);

  fuzzing::emptyScratchDir();
  const fs::path& dir = fuzzing::scratchDir();
  fs::create_directories(dir / "NETLOG");
  if (sections[log2].present) fuzzing::writeBytes(dir / "GFILES/NETDAT2.LOG", sections[log2].bytes);
  if (sections[log1].present) fuzzing::writeBytes(dir / "GFILES/NETDAT1.LOG", sections[log1].bytes);
  if (sections[log0].present) fuzzing::writeBytes(dir / "GFILES/NETDAT0.LOG", sections[log0].bytes);
  if (sections[callout].present) fuzzing::writeBytes(dir / "DATA/CALLOUT.NET", sections[callout].bytes);
  bool ownConfig = sections[config].present &&
                   fuzzing::plainLines(sections[config].bytes, platform::LineReader::kKeptBytes).size() >= 3;
  fuzzing::writeBytes(dir / "NETLOG/NETLOG.CFG", ownConfig ? sections[config].bytes : "303\r\n3000\r\n3099\r\n");
  std::string defaultChain;
  for (int n = 1; n <= 16; ++n) defaultChain += "x\r\n";
  defaultChain += "GFILES\\\r\nDATA\\\r\n";
  bool ownChain = sections[chain].present && chainStaysInside(sections[chain].bytes);
  fuzzing::writeBytes(dir / "CHAIN.TXT", ownChain ? sections[chain].bytes : defaultChain);
  int32_t thisYear = static_cast<int32_t>(textToNumber(platform::todayText().substr(6, 4)));
  std::string yy = twoDigitYear(thisYear);
  std::string lastYy = twoDigitYear(thisYear - 1);
  if (sections[month].present) fuzzing::writeBytes(dir / ("NETLOG/NLMONTH." + yy), sections[month].bytes);
  if (sections[lastMonth].present) fuzzing::writeBytes(dir / ("NETLOG/NLMONTH." + lastYy), sections[lastMonth].bytes);
  if (sections[year].present) fuzzing::writeBytes(dir / ("NETLOG/NLYEAR." + yy), sections[year].bytes);
  if (sections[lastYear].present) fuzzing::writeBytes(dir / ("NETLOG/NLYEAR." + lastYy), sections[lastYear].bytes);
  if (sections[output].present && !sections[output].bytes.empty() && (sections[output].bytes[0] & 1)) {
    fs::create_directories(dir / "OUT");
  }
  std::string tail = commandTail(sections[args], sections[output]);

  Files before = filesUnder(dir);
  runOnce(tail);
  Files after = filesUnder(dir);

  for (const auto& [name, bytes] : after) {
    // Temporary files start with a point, as the lock file does, which stays empty; TST.TST is
    // deleted as soon as it has proved the directory.
    std::string leaf = fs::path(name).filename().string();
    FUZZ_CHECK(leaf[0] != '.' || (leaf == ".quillmere-lock" && bytes.empty()));
    FUZZ_CHECK(leaf != "TST.TST");
    if (!isStatsFile(name)) continue;
    auto old = before.find(name);
    if (old == before.end()) {
      // A new monthly file has its 12 records; a new yearly file only whole records.
      FUZZ_CHECK(bytes.size() % kRecordSize == 0);
      if (name.rfind("NETLOG/NLMONTH.", 0) == 0) FUZZ_CHECK(bytes.size() == 12 * kRecordSize);
    } else if (old->second.size() % kRecordSize != 0) {
      // A file cut inside a record keeps its length, or grows to whole records past it.
      FUZZ_CHECK(bytes.size() == old->second.size() ||
                 (bytes.size() % kRecordSize == 0 && bytes.size() > old->second.size()));
    } else {
      FUZZ_CHECK(bytes.size() % kRecordSize == 0);
      FUZZ_CHECK(bytes.size() >= old->second.size());
      if (name.rfind("NETLOG/NLYEAR.", 0) == 0) {
        auto oldKeys = recordKeys(old->second);
        auto newKeys = recordKeys(bytes);
        newKeys.resize(oldKeys.size());
        FUZZ_CHECK(newKeys == oldKeys);  // records keep their places; new ones are appended
      }
    }
  }
  for (const auto& [name, bytes] : before) {
    // Inputs stay as they were; statistics files may change but never disappear.
    FUZZ_CHECK(after.count(name) == 1);
    if (!isStatsFile(name)) FUZZ_CHECK(after[name] == bytes);
  }

  // The same logs again: every node is at or below its marks now, so nothing stored changes.
  runOnce(tail);
  Files again = filesUnder(dir);
  for (const auto& [name, bytes] : after) {
    if (isStatsFile(name)) FUZZ_CHECK(again.count(name) == 1 && again[name] == bytes);
  }
  for (const auto& [name, bytes] : again) {
    if (isStatsFile(name)) FUZZ_CHECK(after.count(name) == 1);
  }
  return 0;
}

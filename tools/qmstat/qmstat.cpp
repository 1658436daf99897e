// qmstat: gets a statistics file's records out for a spreadsheet (CSV, JSON, a chart of the year)
// and checks a file for damage. Only ever reads the file; writes standard output.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/stats_records.h"
#include "common/tool_files.h"
#include "common/year_chart.h"
#include "platform/console.h"
#include "qmstat/stats_check.h"
#include "qmstat/stats_export.h"

namespace {

using quillmere::platform::writeStandardOutput;

// Turns the command line into one mode and one path, loads the file whole, builds the full result
// as a single string and writes it last. Errors and warnings go to standard error, so redirected
// CSV, JSON or SVG stays free of them. In check mode the raw bytes are examined; the other modes
// first cut them into records.
constexpr int kSound = 0;
constexpr int kDamaged = 1;
constexpr int kFailed = 2;

constexpr std::string_view kUsage =
    "usage: qmstat [--json | --svg] FILE\n"
    "       qmstat --check FILE\n"
    "       qmstat --help | --version\n"
    "Reads a statistics file (NETLOG/NLYEAR.yy or NETLOG/NLMONTH.yy) and never changes it.\n"
    "  (default)  the records as CSV with a header row\n"
    "  --json     the records as a JSON array\n"
    "  --svg      an SVG bar chart of megabytes and connections per month\n"
    "  --check    report damage with record numbers\n"
    "Exit status: 0 done (--check: no damage), 1 damage found (--check only),\n"
    "2 bad command line or unreadable file.\n";

enum class Mode { csv, json, svg, check };

// A command line qmstat cannot take: one line on what is wrong with it, then the usage.
int refuse(const std::string& message) {
  // The promise in this message holds because main calls refuse only while parsing arguments,
  // before the file is opened.
  std::cerr << "qmstat: " << message << "; nothing was read or written\n" << kUsage;
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::csv;
  bool modeGiven = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Acts as soon as it is met, so an earlier mistake wins: --json --svg --help is refused at
    // --svg.
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      std::cout << kUsage;
      return kSound;
    }
    if (arg == "--version" || arg == "-V") {
      std::cout << "qmstat " QUILLMERE_VERSION "\n";
      return kSound;
    }
    // Has no initial value: each branch below either sets it, returns, or continues past its use.
    Mode chosen;
    if (arg == "--json") {
      chosen = Mode::json;
    } else if (arg == "--svg") {
      chosen = Mode::svg;
    } else if (arg == "--check") {
      chosen = Mode::check;
    } else if (arg.starts_with("-")) {
      // A file whose name starts with a dash has to be given as ./-name to get past this test.
      return refuse("unknown option " + std::string(arg));
    } else if (!path.empty()) {
      return refuse("one file at a time (" + path + " and " + std::string(arg) + ")");
    } else {
      path = arg;
      continue;
    }
    // Repeating one option counts as well: --json --json is refused.
    if (modeGiven) return refuse("one of --json, --svg and --check at a time");
    mode = chosen;
    modeGiven = true;
  }
  if (path.empty()) return refuse("no statistics file given");

  std::vector<uint8_t> image;
  std::string err;
  if (!quillmere::readStatsImage(path, &image, &err)) {
    std::cerr << "qmstat: " << err << "\n";
    return kFailed;
  }

  std::string out;
  int status = kSound;
  if (mode == Mode::check) {
    bool damaged = false;
    // Takes the image rather than the records, since wholeRecords would already have dropped the
    // cut-off tail that the check has to report.
    out = quillmere::checkReport(path, image, quillmere::kindFromName(path), &damaged);
    status = damaged ? kDamaged : kSound;
  } else {
    std::vector<quillmere::NodeStats> records = quillmere::wholeRecords(image);
    // With 58-byte records, 130 bytes give two records and 14 bytes over. This only warns; the
    // exit status stays 0.
    if (size_t over = image.size() % quillmere::kRecordSize; over != 0) {
      std::cerr << "qmstat: " << path << ": the last " << over
                << " bytes are not a whole record and are left out (see qmstat --check)\n";
    }
    if (mode == Mode::csv) out = quillmere::csvOf(records);
    if (mode == Mode::json) out = quillmere::jsonOf(records);
    if (mode == Mode::svg) {
      // The XML declaration is added here for a standalone file, because fileChartSvg returns a
      // bare element that qmview sets inside HTML.
      out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + quillmere::fileChartSvg(records, path);
    }
  }
  // A failed write outranks the verdict: a damaged file whose report cannot be written exits with
  // 2, not 1.
  if (!writeStandardOutput(out)) {
    std::cerr << "qmstat: cannot write the output\n";
    return kFailed;
  }
  return status;
}

// qmview: shows a bulletin the way the BBS's callers see it, in colour in the terminal or as a
// web page (optionally with a chart of the year's traffic). Reads files, writes standard output.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/stats_records.h"
#include "common/tool_files.h"
#include "common/year_chart.h"
#include "platform/console.h"
#include "qmview/bulletin_view.h"
#include "qmview/wwiv_colours.h"

namespace {

using quillmere::baseName;
using quillmere::readWholeFile;
using quillmere::platform::writeStandardOutput;

// Collects the options and one bulletin path, then loads the colour table, the bulletin and, if
// asked for, the statistics file, and renders terminal text or an HTML page. The result is built
// completely before anything is written, so a file that fails to load leaves standard output
// empty. Failures end through fail or refuse, whose return value becomes the exit status.
constexpr int kShown = 0;
// The same value qmstat uses for failure, where 1 is kept for damage found.
constexpr int kFailed = 2;

constexpr std::string_view kUsage =
    "usage: qmview [--html] [--colours FILE] [--chart NLYEAR.yy] BULLETIN\n"
    "       qmview --help | --version\n"
    "Shows a bulletin (WWIV colour codes, code page 437, CR LF) as callers see it.\n"
    "  (default)          ANSI colours and UTF-8 glyphs for the terminal\n"
    "  --html             a self-contained HTML page instead\n"
    "  --colours FILE     the BBS's own colour table: lines \"code attribute\", e.g. \"4 31\"\n"
    "  --chart NLYEAR.yy  with --html: add a bar chart of that year's traffic by month\n"
    "Writes to standard output. Exit status: 0 shown, 2 bad command line or unreadable file.\n";

// For problems the usage text would not help with, such as an unreadable file. Returning the
// status lets callers report and leave in one statement.
int fail(const std::string& message) {
  std::cerr << "qmview: " << message << "\n";
  return kFailed;
}

// A command line qmview cannot take: one line on what is wrong with it, then the usage.
int refuse(const std::string& message) {
  std::cerr << "qmview: " << message << "; nothing was read or written\n" << kUsage;
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  bool html = false;
  std::string coloursPath;
  std::string chartPath;
  std::string bulletinPath;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      std::cout << kUsage;
      return kShown;
    } else if (arg == "--version" || arg == "-V") {
      std::cout << "qmview " QUILLMERE_VERSION "\n";
      return kShown;
    } else if (arg == "--html") {
      html = true;
    } else if (arg == "--colours" || arg == "--colors" || arg == "--chart") {
      // Keeps argv[++i] below within the arguments. The next argument is taken whatever it looks
      // like, so in --chart --html the file is named "--html".
      if (i + 1 == argc) return refuse(std::string(arg) + " needs a file after it");
      (arg == "--chart" ? chartPath : coloursPath) = argv[++i];
    } else if (arg.starts_with("-")) {
      return refuse("unknown option " + std::string(arg));
    } else if (!bulletinPath.empty()) {
      return refuse("one bulletin at a time (" + bulletinPath + " and " + std::string(arg) + ")");
    } else {
      bulletinPath = arg;
    }
  }
  if (bulletinPath.empty()) return refuse("no bulletin given");
  // Tested after the loop, so --chart may come before or after --html.
  if (!chartPath.empty() && !html) return fail("--chart goes with --html");

  std::string err;
  // Filled before any file is read, so a run without --colours still has an attribute for each of
  // the ten codes.
  quillmere::ColourTable colours = quillmere::defaultColours();
  if (!coloursPath.empty()) {
    std::string text;
    if (!readWholeFile(coloursPath, &text, &err)) return fail(err);
    // The parser's message names only the line, so the path is put in front; readWholeFile already
    // names it in its own message.
    if (!quillmere::parseColourTable(text, &colours, &err)) return fail(coloursPath + ": " + err);
  }
  std::string bulletin;
  if (!readWholeFile(bulletinPath, &bulletin, &err)) return fail(err);

  std::string out;
  if (!html) {
    out = quillmere::ansiView(bulletin, colours);
  } else {
    // Stays empty without --chart, and htmlPage then leaves out the figure block.
    std::string chart;
    if (!chartPath.empty()) {
      std::vector<uint8_t> image;
      if (!quillmere::readStatsImage(chartPath, &image, &err)) return fail(err);
      // Only whole records are charted: a 130-byte file gives two, and its last 14 bytes are left
      // out.
      chart = quillmere::fileChartSvg(quillmere::wholeRecords(image), chartPath);
    }
    // The chart goes in as ready markup, while the title is plain text that htmlPage escapes.
    out = quillmere::htmlPage(bulletin, colours, baseName(bulletinPath), chart);
  }
  return writeStandardOutput(out) ? kShown : fail("cannot write the output");
}

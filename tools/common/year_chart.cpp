/*
 * Sums records into twelve monthly totals and draws them as two bar charts, stacked in one SVG
 * element. The fileChartSvg function runs the whole path: trafficByMonth adds up the records, then
 * yearChartSvg splits the sums into values and labels and hands each set to appendChart. Both
 * charts share the same horizontal layout and differ in baseline, colour and data, and each is
 * scaled on its own, so bar heights cannot be compared between them.
 */
#include "common/year_chart.h"

#include <algorithm>
#include <cstdio>

#include "common/html_escape.h"
#include "common/tool_files.h"
#include "records/bulletin_figures.h"

namespace quillmere {

namespace {

// Geometry of the picture, in pixels. Each chart has a caption, twelve bars standing on a
// baseline, a figure above every bar and the month's name below it.
constexpr int kWidth = 640;
constexpr int kHeight = 460;
// The last bar starts at 40 + 11 * 48 = 568 and ends at 600, inside the axis line that runs from
// 32 to 624.
constexpr int kFirstBarX = 40;
constexpr int kBarStep = 48;
constexpr int kBarWidth = 32;
// Must stay below the 150 pixels between caption and baseline: the figure over a full bar already
// sits 134 above the baseline.
constexpr double kTallestBar = 130;
// The caption lands at 220 - 150 = 70, clear of the title at 28.
constexpr int kMegabytesBaseline = 220;
// The caption lands at 280, under the first chart's month names at 236, and this chart's own names
// at 446 still fit in the height of 460.
constexpr int kConnectionsBaseline = 430;

// The bulletins' own colours (WWIV defaults, VGA palette) so the chart sits well beside them.
constexpr std::string_view kTitleColour = "#FFFF55";        // code 2, yellow
constexpr std::string_view kTextColour = "#AAAAAA";         // code 0, light grey
constexpr std::string_view kMegabytesColour = "#55FFFF";    // code 1, light cyan
constexpr std::string_view kConnectionsColour = "#55FF55";  // code 5, light green

std::string fixed1(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// A megabyte is 1000 kilobytes here, so 12345 gives 12.3.
std::string megabytesText(int64_t kilobytes) { return fixed1(static_cast<double>(kilobytes) / 1000.0); }

void appendChart(std::string* out, std::string_view caption, std::string_view colour, int baseline,
                 const std::array<int64_t, 12>& values, const std::array<std::string, 12>& labels) {
  // The floor of 0 covers a year with no traffic or only negative sums; the height below then
  // takes its zero branch and never divides by zero.
  int64_t largest = std::max<int64_t>(0, *std::max_element(values.begin(), values.end()));
  std::string fill(colour);
  *out += "<text x=\"16\" y=\"" + std::to_string(baseline - 150) + "\" fill=\"" + fill + "\">" + htmlEscape(caption) +
          "</text>\n";
  *out += "<line x1=\"32\" y1=\"" + std::to_string(baseline) + "\" x2=\"624\" y2=\"" + std::to_string(baseline) +
          "\" stroke=\"" + std::string(kTextColour) + "\"/>\n";
  for (size_t m = 0; m < values.size(); ++m) {
    // With a largest value of 2000, a month of 500 gets 130 * 500 / 2000 = 32.5 pixels. SVG's y
    // grows downwards, so the bar's top is the baseline minus this height.
    double height = largest > 0 && values[m] > 0
                        ? kTallestBar * static_cast<double>(values[m]) / static_cast<double>(largest)
                        : 0.0;
    int x = kFirstBarX + static_cast<int>(m) * kBarStep;
    std::string centre = std::to_string(x + kBarWidth / 2);
    *out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + fixed1(baseline - height) + "\" width=\"" +
            std::to_string(kBarWidth) + "\" height=\"" + fixed1(height) + "\" fill=\"" + fill + "\"/>\n";
    *out += "<text x=\"" + centre + "\" y=\"" + fixed1(baseline - height - 4) +
            "\" text-anchor=\"middle\" font-size=\"11\" fill=\"" + fill + "\">" + labels[m] + "</text>\n";
    *out += "<text x=\"" + centre + "\" y=\"" + std::to_string(baseline + 16) + "\" text-anchor=\"middle\" fill=\"" +
            std::string(kTextColour) + "\">" + std::string(monthName(static_cast<int32_t>(m + 1))) + "</text>\n";
  }
}

}  // namespace

std::array<MonthTraffic, 12> trafficByMonth(const std::vector<NodeStats>& records) {
  std::array<MonthTraffic, 12> months{};
  for (const NodeStats& r : records) {
    // Keeps a damaged month from indexing outside the array.
    if (r.month < 1 || r.month > 12) continue;
    MonthTraffic& month = months[static_cast<size_t>(r.month - 1)];
    month.kilobytes += r.kbTotal;
    month.connects += r.connects;
  }
  return months;
}

std::string yearChartSvg(const std::array<MonthTraffic, 12>& months, std::string_view title) {
  std::array<int64_t, 12> kilobytes{};
  std::array<int64_t, 12> connects{};
  std::array<std::string, 12> megabytesLabels;
  std::array<std::string, 12> connectsLabels;
  for (size_t m = 0; m < months.size(); ++m) {
    kilobytes[m] = months[m].kilobytes;
    connects[m] = months[m].connects;
    // Labels come from the unclamped sums, so a month with a negative total has an empty bar but
    // still shows its figure.
    megabytesLabels[m] = megabytesText(months[m].kilobytes);
    connectsLabels[m] = std::to_string(months[m].connects);
  }
  // Escaped once for two uses, the aria-label attribute and the visible text; the attribute is why
  // quotes must be replaced too.
  std::string escapedTitle = htmlEscape(title);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                    std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(kHeight) + "\" role=\"img\" aria-label=\"" + escapedTitle +
                    "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"13\">\n";
  out +=
      "<rect width=\"" + std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\" fill=\"#000000\"/>\n";
  out += "<text x=\"16\" y=\"28\" font-size=\"16\" fill=\"" + std::string(kTitleColour) + "\">" + escapedTitle +
         "</text>\n";
  appendChart(&out, "Megabytes per month", kMegabytesColour, kMegabytesBaseline, kilobytes, megabytesLabels);
  appendChart(&out, "Connections per month", kConnectionsColour, kConnectionsBaseline, connects, connectsLabels);
  out += "</svg>\n";
  return out;
}

std::string fileChartSvg(const std::vector<NodeStats>& records, std::string_view path) {
  return yearChartSvg(trafficByMonth(records), baseName(path) + ": traffic by month");
}

}  // namespace quillmere

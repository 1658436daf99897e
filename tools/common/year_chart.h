// A picture of a year's traffic from its NLYEAR.yy: bar charts of megabytes and connections per
// month, as one inline SVG element with no scripts and no external references.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/node_stats.h"

namespace quillmere {

/// The traffic of one month, summed over every node's record for it.
struct MonthTraffic {
  int64_t kilobytes = 0;
  int64_t connects = 0;
};

/// January to December (index 0 to 11): kbTotal and connects summed over the records of each
/// month; records whose month lies outside 1 to 12 are left out.
std::array<MonthTraffic, 12> trafficByMonth(const std::vector<NodeStats>& records);

/// An <svg> element, 640 by 460 pixels, on black in the bulletins' default colours: the title
/// (escaped), then megabytes (one decimal) and connections per month, each chart scaled to its
/// own largest month and every bar labelled with its figure. Negative sums draw as empty bars.
std::string yearChartSvg(const std::array<MonthTraffic, 12>& months, std::string_view title);

/// The chart of a statistics file's records, titled with the file's name: "NLYEAR.26: traffic by
/// month" for any path ending in NLYEAR.26.
std::string fileChartSvg(const std::vector<NodeStats>& records, std::string_view path);

}  // namespace quillmere

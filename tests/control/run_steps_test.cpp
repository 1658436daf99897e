// Which reports a command line asks for, and the files they go to: read once from the switches,
// and the same list for the check before anything is written and for the writing.
#include "control/run_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_line.h"

namespace quillmere {
namespace {

TEST(ReportPlan, TheSwitchesChooseTheReportsTheirYearAndTheirFiles) {
  struct Case {
    std::string typed;
    std::vector<std::string> files;  // in the order they are written
    int16_t year;
  };
  const Case cases[] = {
      {"", {}, 2026},
      {"/Y", {"NETLOG\\YRSTAT.26"}, 2026},
      {"/Y0", {"NETLOG\\YRSTAT.26"}, 2026},
      {"/y19x94", {"NETLOG\\YRSTAT.94"}, 1994},
      {"/Y95", {"NETLOG\\YRSTAT.95"}, 95},
      {"/N3021", {"NETLOG\\N3021.26"}, 2026},
      {"/L", {"NETLOG\\LOCALST.26"}, 2026},
      {"/Y1994 /N3021", {"NETLOG\\N3021.94"}, 1994},
      {"/L /Y1994", {"NETLOG\\YRSTAT.94", "NETLOG\\LOCALST.94"}, 1994},
      {"/N3021 /L", {"NETLOG\\N3021.26", "NETLOG\\LOCALST.26"}, 2026},
      {"/L /N3021 /Y2025", {"NETLOG\\N3021.25", "NETLOG\\LOCALST.25"}, 2025},
      {"/POUT\\ /L", {"OUT\\LOCALST.26"}, 2026},
      // A node the run refuses ends it there: neither its report nor the one after is written.
      {"/N999 /L", {}, 2026},
      {"/N /L", {}, 2026},
      {"/N40000", {}, 2026},
  };
  for (const auto& c : cases) {
    RunSettings settings = settingsForTail(c.typed);
    settings.todayYear = 2026;
    if (settings.switches.path) settings.outputDir = settings.switches.pathValue;
    ReportPlan plan = planReports(settings);
    std::vector<std::string> files;
    for (const PlannedReport& report : plan.reports) files.push_back(report.path);
    EXPECT_EQ(files, c.files) << c.typed;
    EXPECT_TRUE(plan.yearFits) << c.typed;
    EXPECT_EQ(plan.year, c.year) << c.typed;
  }
  // A year beyond 16 bits ends the run at its step: nothing is planned, and no year's file is named.
  RunSettings tooBig = settingsForTail("/Y99999 /L");
  tooBig.todayYear = 2026;
  ReportPlan plan = planReports(tooBig);
  EXPECT_FALSE(plan.yearFits);
  EXPECT_TRUE(plan.reports.empty());
  // So does a node beyond 16 bits, at the node's step; one that fits is read once, for the writing.
  RunSettings nodeTooBig = settingsForTail("/N40000 /L");
  EXPECT_FALSE(planReports(nodeTooBig).nodeFits);
  RunSettings node = settingsForTail("/N03021 /L");
  EXPECT_TRUE(planReports(node).nodeFits);
  EXPECT_EQ(planReports(node).node, 3021);
}

TEST(ReportPlan, EachSwitchIsReadOnceWithItsValue) {
  RunSwitches s = settingsForTail("  /pc:\\bbs\\out /y19x94 config /N0999 /L /?").switches;
  EXPECT_TRUE(s.config);
  EXPECT_EQ(s.configWord, "config");  // as typed
  EXPECT_TRUE(s.path);
  EXPECT_EQ(s.pathValue, "C:\\BBS\\OUT\\");
  EXPECT_TRUE(s.yearly);
  EXPECT_EQ(s.yearDigits, "1994");
  EXPECT_TRUE(s.node);
  EXPECT_EQ(s.nodeDigits, "0999");  // the digits as typed, for the message
  EXPECT_TRUE(s.local);
  RunSwitches none = settingsForTail("quillmere").switches;
  EXPECT_FALSE(none.config || none.path || none.yearly || none.node || none.local);
}

}  // namespace
}  // namespace quillmere

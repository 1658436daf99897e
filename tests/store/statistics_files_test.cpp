// The statistics files as images of their records: how many records a length holds, records beyond
// the end, and the files' names.
#include "store/statistics_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/dates.h"

namespace quillmere {
namespace {

TEST(StatsFile, RecordCountRoundsHalfToEven) {
  struct Case {
    uint64_t length;
    int64_t count;
  };
  const Case cases[] = {{0, 0}, {28, 0}, {29, 0}, {30, 1}, {58, 1}, {87, 2}, {116, 2}, {145, 2}, {146, 3}, {696, 12}};
  for (const auto& c : cases) EXPECT_EQ(recordCountOf(c.length), c.count) << c.length;
}

TEST(StatsFile, RecordsBeyondTheEndAreZeroBytes) {
  std::vector<uint8_t> image(58 + 10, 0);
  image[0] = 5;
  image[58] = 9;
  EXPECT_EQ(recordAt(image, 1).node, 5);
  EXPECT_EQ(recordAt(image, 2).node, 9);
  EXPECT_EQ(encodeRecord(recordAt(image, 3)), RecordBytes{});
  EXPECT_EQ(encodeRecord(recordAt(image, 0)), RecordBytes{});
  EXPECT_EQ(monthlyFilePath("05"), "NETLOG\\NLMONTH.05");
  EXPECT_EQ(reportFileYear(1994), "94");
  EXPECT_EQ(reportFileYear(5), "5");
  EXPECT_EQ(reportFileYear(95), "95");
}

}  // namespace
}  // namespace quillmere

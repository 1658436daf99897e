/*
 * Checks how a statistics image is read from disk and split into fixed-size records, using a
 * fixture of eight records.
 */
#include "common/stats_records.h"

#include <gtest/gtest.h>

#include "tools/fixture_files.h"

namespace quillmere {
namespace {

TEST(StatsRecords, WholeRecordsLeaveACutTailOut) {
  std::vector<uint8_t> image = fixtureImage("NLYEAR.26");
  ASSERT_EQ(image.size(), 8 * kRecordSize);
  // Each length from 0 to the full image is tried: with 58-byte records, 57 bytes give none, 58 to
  // 115 give one.
  for (size_t cut = 0; cut <= image.size(); ++cut) {
    std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(wholeRecords(part).size(), cut / kRecordSize) << cut;
  }
}

TEST(StatsRecords, ReadsTheFileAsBytes) {
  const std::string fixtures = std::string(QUILLMERE_SOURCE_DIR) + "/tests/tools/fixtures";
  // Starts non-empty, so a reader that appended to the caller's vector would fail the comparison.
  std::vector<uint8_t> image{1, 2, 3};
  std::string err;
  ASSERT_TRUE(readStatsImage(fixtures + "/NLYEAR.26", &image, &err)) << err;
  EXPECT_EQ(image, fixtureImage("NLYEAR.26"));
  EXPECT_FALSE(readStatsImage(fixtures + "/NOSUCH.26", &image, &err));
  EXPECT_TRUE(err.starts_with("cannot open ")) << err;
}

}  // namespace
}  // namespace quillmere

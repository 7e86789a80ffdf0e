// The start position to ply 7: billions of leaves, slow on the CPU stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

using host_test::Row;
using host_test::Untimed;

// Runs cpw_start to ply 7 in two waves of two plies each, from 3 to 5 and from 5 to 7. The tests
// differ only in how the last wave is counted.
class StartPositionTest : public host_test::PoolTest {
 protected:
  std::vector<Row> Run(TargetCount target_count) {
    ConveyorOptions options = options_;
    options.target_depth = 7;
    options.target_count = target_count;
    return host_test::ScenarioRows(options, host_test::CorpusRow("cpw_start"), pool_);
  }
};

// A gate at wave 2: ply 5 of the start position has 119060324 moves, more
// than the default descriptor capacity.
TEST_F(StartPositionTest, StartPositionTargetSevenDescriptorGateAtWaveTwo) {
  const std::vector<Row> rows = Run(TargetCount::Descriptor);
  // Fatal on purpose, because both rows are indexed below.
  ASSERT_EQ(rows.size(), 2u);
  // Wave 1 has only 197281 moves, which fit, so it passes the gate and stores the 4865609 rows of
  // ply 5 that wave 2 takes as input.
  EXPECT_EQ(rows[0][13], "materialized_continue");
  // Untimed drops the three measured columns, desc_emit_us, desc_count_us and advance_us, leaving
  // 21 of 24. The gate acts after the moves are counted, so next_even_rows, terminal_even and
  // projected_bf (119060324 / 4865609 = 24.4698) are filled in, while the descriptor bytes, the
  // replies and the next frontier stay 0.
  EXPECT_EQ(Untimed(rows[1]), (Row{"cpw_start",
                                   "2",
                                   "5",
                                   "7",
                                   "4865609",
                                   "119060324",
                                   "0",
                                   "347",
                                   "0",
                                   "0",
                                   "descriptor_capacity_gate",
                                   "0",
                                   "0",
                                   "1863",
                                   "24.4698",
                                   "0",
                                   "7",
                                   "300",
                                   "0",
                                   "root",
                                   "steepest_gap_pending"}));
}

// "auto" counts the last two plies directly, as "direct" does (the kings-only
// runner tests cover that choice; one count of 3195901860 leaves is enough).
TEST_F(StartPositionTest, StartPositionTargetSevenDirect) {
  // The 119060324 moves that stop the descriptor mode do not stop this run, because direct
  // counting stores no descriptors.
  const std::vector<Row> rows = Run(TargetCount::Auto);
  ASSERT_EQ(rows.size(), 2u);
  // Below the target even this mode writes descriptors, 8 bytes for each move: 197281 * 8 =
  // 1578248. The replies become the next frontier at 112 bytes each, 4865609 * 112 = 544948208.
  EXPECT_EQ(Untimed(rows[0]), (Row{"cpw_start",
                                   "1",
                                   "3",
                                   "5",
                                   "8902",
                                   "197281",
                                   "4865609",
                                   "0",
                                   "8",
                                   "1",
                                   "materialized_continue",
                                   "1578248",
                                   "544948208",
                                   "1863",
                                   "22.1614",
                                   "24.6633",
                                   "7",
                                   "300",
                                   "0",
                                   "root",
                                   "steepest_gap_pending"}));
  // The leaf count does not fit a signed 32-bit integer, and 3195901860 * 112 = 357941008320 bytes
  // does not fit 32 bits at all, so narrowing either value on its way to the table would show
  // here. The size is reported only: materialized is 0 and ply 7 is not stored.
  EXPECT_EQ(Untimed(rows[1]), (Row{"cpw_start",
                                   "2",
                                   "5",
                                   "7",
                                   "4865609",
                                   "119060324",
                                   "3195901860",
                                   "347",
                                   "10828",
                                   "0",
                                   "target_depth_direct_count",
                                   "0",
                                   "357941008320",
                                   "1863",
                                   "24.4698",
                                   "26.8427",
                                   "7",
                                   "300",
                                   "0",
                                   "root",
                                   "steepest_gap_pending"}));
}

}  // namespace

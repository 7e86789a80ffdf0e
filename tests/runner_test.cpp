/*
 * Checks how RunScenario walks one corpus entry and which rows it writes. A run opens with plies 2
 * and 3, compares ply 3 with the expected count, then goes on in waves of two plies until the
 * target depth, a capacity gate or a mismatch ends it. Waves below the target store their result
 * as the next input; the target wave only counts, through descriptors or directly. The tests steer
 * this with altered expectations, lowered capacities and injected device faults, and read the
 * outcome mostly from the stop_reason column.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "benchmark/corpus.h"
#include "benchmark/scenario_runner.h"
#include "host_test_support.h"

namespace {

using host_test::DeviceMessage;
using host_test::ErrorOf;
using host_test::Row;
using standin::Call;

using host_test::Untimed;

// Returns a reference to the corpus row itself; a test that needs other values has to alter a
// copy, as Kings does.
const CorpusEntry& Entry(std::string_view id) { return host_test::CorpusRow(id); }

// "endgame_kings_only" (42 rows at ply 2, 306 at ply 3) with other
// expectations, to provoke the mismatch rows.
CorpusEntry Kings(std::uint64_t d3, std::uint64_t d5, std::uint64_t d7) {
  // The true counts are 306, 15566 and 803061 at plies 3, 5 and 7. An expectation of 0 means that
  // the ply is not compared.
  CorpusEntry entry = Entry("endgame_kings_only");
  entry.expected_d3 = d3;
  entry.expected_d5 = d5;
  entry.expected_d7 = d7;
  return entry;
}

// "endgame_kpk" with the colours swapped: black to move (status 0), so the
// odd plies have white to move; same counts as the original.
constexpr CorpusEntry kMirroredKpk = {
    "mirrored_kpk", "8/4p3/4k3/8/3K4/8/8/8 b - - 0 1", 0, 286, 16165, 961426};

class RunnerTest : public host_test::PoolTest {
 protected:
  // Runs `entry` with the fixture's pool and `options` (whose capacities
  // must not exceed the pool's) and returns its rows.
  std::vector<Row> Run(const CorpusEntry& entry, const ConveyorOptions& options) {
    return host_test::ScenarioRows(options, entry, pool_);
  }
  std::vector<Row> Run(const CorpusEntry& entry, std::uint32_t target_depth,
                       TargetCount target_count) {
    return Run(entry, Target(target_depth, target_count));
  }
  // The stop reasons of a run, in order.
  std::vector<std::string> Stops(const CorpusEntry& entry, const ConveyorOptions& options) {
    // Column 13 is stop_reason. Each wave writes one row, so the length of the list is also the
    // number of waves that ran.
    std::vector<std::string> stops;
    for (const Row& row : Run(entry, options)) stops.push_back(row.at(13));
    return stops;
  }
  ConveyorOptions Target(std::uint32_t target_depth, TargetCount target_count) const {
    // Changes a copy, so one test can build several variants from the same fixture options.
    ConveyorOptions options = options_;
    options.target_depth = target_depth;
    options.target_count = target_count;
    return options;
  }
};

TEST_F(RunnerTest, OpeningFailures) {
  // The number is the occurrence of that kind of call, counted per kind. The opening clears,
  // synchronizes, clears and synchronizes again, so the second Memset is reached only after the
  // first synchronize has passed.
  const std::vector<host_test::FailedStep> cases = {
      {Call::Memset, 1, "clear conveyor hist"},
      {Call::DeviceSynchronize, 1, "sync conveyor d2"},
      {Call::Memset, 2, "clear conveyor d3 count"},
      {Call::DeviceSynchronize, 2, "sync conveyor d3"},
  };
  for (const host_test::FailedStep& c : cases) {
    // Every case starts from a reset state, so that a fault armed for one cannot carry over into
    // the next.
    standin::ResetFaults();
    standin::InjectFault(c.call, c.nth, standin::kErrorLaunchFailure);
    std::ostringstream output;
    // Calls RunScenario directly, because the stream has to be inspected after the throw: no part
    // of a row may have been written by then.
    EXPECT_EQ(ErrorOf([&] { RunScenario(options_, Entry("endgame_kings_only"), pool_, output); }),
              DeviceMessage(c.step, standin::kErrorLaunchFailure));
    EXPECT_EQ(output.str(), "");
  }
}

TEST_F(RunnerTest, CapacityFailuresOfTheOpening) {
  const CorpusEntry& kings = Entry("endgame_kings_only");
  ConveyorOptions options = options_;
  // The scenario has 42 rows at ply 2 and 306 at ply 3. Each limit is tried one below the need and
  // then exactly at it, so a full buffer must be accepted.
  options.d2_capacity = 41;
  EXPECT_EQ(ErrorOf([&] { Run(kings, options); }), "d2 capacity exceeded");
  // The first limit must be satisfied before the second can be reached.
  options.d2_capacity = 42;
  options.frontier_cap = 305;
  EXPECT_EQ(ErrorOf([&] { Run(kings, options); }), "d3 frontier capacity exceeded");
  // Ply 5 has 15566 rows, far more than 306, yet the run completes because the target wave stores
  // no frontier.
  options.frontier_cap = 306;
  EXPECT_EQ(Stops(kings, options), std::vector<std::string>{"target_depth_reached_count_only"});
}

TEST_F(RunnerTest, D3MismatchStopsBeforeTheWaves) {
  // Only the 305 matters, against a real 306; the other two expectations are wrong as well but are
  // never looked at.
  const std::vector<Row> rows = Run(Kings(305, 1, 1), options_);
  // The opening reports itself as wave 0, from ply 0 to 3, with the ply 2 rows as input and the
  // ply 3 rows as next_even_rows, so projected_bf is 306 / 42 = 7.28571. Nothing is timed in this
  // row, so all 24 columns can be compared.
  const Row expected = {"endgame_kings_only",
                        "0",
                        "0",
                        "3",
                        "42",
                        "306",
                        "0",
                        "0",
                        "0",
                        "0",
                        "0",
                        "0",
                        "0",
                        "d3_mismatch",
                        "0",
                        "0",
                        "1863",
                        "7.28571",
                        "0",
                        "5",
                        "300",
                        "0",
                        "root",
                        "steepest_gap_pending"};
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], expected);
}

// The wave rows of "cpw_start" at target 5, every counting mode.
TEST_F(RunnerTest, StartPositionTargetFive) {
  const CorpusEntry& start = Entry("cpw_start");
  const Row descriptor_row = {"cpw_start",
                              "1",
                              "3",
                              "5",
                              "8902",
                              "197281",
                              "4865609",
                              "0",
                              "8",
                              "0",
                              "target_depth_reached_count_only",
                              "1578248",
                              "544948208",
                              "1863",
                              "22.1614",
                              "24.6633",
                              "5",
                              "300",
                              "0",
                              "root",
                              "steepest_gap_pending"};
  // At target 5 Auto chooses the descriptor path, whereas at target 7 it counts the last wave
  // directly.
  for (const TargetCount mode : {TargetCount::Auto, TargetCount::Descriptor}) {
    const std::vector<Row> rows = Run(start, 5, mode);
    ASSERT_EQ(rows.size(), 1u) << static_cast<int>(mode);
    EXPECT_EQ(Untimed(rows[0]), descriptor_row) << static_cast<int>(mode);
    // Untimed has removed this column from the comparison above, so it is checked by itself. The
    // index refers to the full row.
    EXPECT_EQ(rows[0][11], "0");  // no advance at the target wave
  }
  const std::vector<Row> rows = Run(start, 5, TargetCount::Direct);
  // Differs from the descriptor row only in the stop reason and in desc_bytes, which is 0 because
  // no descriptors are written. Both ways must agree on every count.
  const Row direct_row = {"cpw_start",
                          "1",
                          "3",
                          "5",
                          "8902",
                          "197281",
                          "4865609",
                          "0",
                          "8",
                          "0",
                          "target_depth_direct_count",
                          "0",
                          "544948208",
                          "1863",
                          "22.1614",
                          "24.6633",
                          "5",
                          "300",
                          "0",
                          "root",
                          "steepest_gap_pending"};
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Untimed(rows[0]), direct_row);
  // Direct counting has no separate emission, so the whole time of the wave is in desc_count_us.
  EXPECT_EQ(rows[0][9], "0");   // desc_emit_us
  EXPECT_EQ(rows[0][11], "0");  // advance_us
}

// Every path, on a small scenario, from the mirrored side: black to move at
// the root takes the Lo expansion, the Hi emit and two-ply kernels and the
// Lo advance. A wrong half would miss the counts.
TEST_F(RunnerTest, MirroredScenarioTakesTheOtherKernelHalves) {
  // The stop reasons check the counts too: the entry expects 286, 16165 and 961426, and a wrong
  // total would end in one of the mismatch reasons instead.
  EXPECT_EQ(Stops(kMirroredKpk, Target(5, TargetCount::Auto)),
            std::vector<std::string>{"target_depth_reached_count_only"});
  EXPECT_EQ(Stops(kMirroredKpk, Target(5, TargetCount::Direct)),
            std::vector<std::string>{"target_depth_direct_count"});
  EXPECT_EQ(Stops(kMirroredKpk, Target(7, TargetCount::Auto)),
            (std::vector<std::string>{"materialized_continue", "target_depth_direct_count"}));
  EXPECT_EQ(Stops(kMirroredKpk, Target(7, TargetCount::Descriptor)),
            (std::vector<std::string>{"materialized_continue", "target_depth_reached_count_only"}));
  for (const TargetCount mode : {TargetCount::Auto, TargetCount::Direct}) {
    const std::vector<Row> rows = Run(Entry("cpw_promotions_castle_mirror"), 5, mode);
    ASSERT_EQ(rows.size(), 1u);
    // Columns 4 and 6 are input_rows and next_odd_rows, the position counts at plies 3 and 5.
    EXPECT_EQ(rows[0][4], "9467");
    EXPECT_EQ(rows[0][6], "15833292");
  }
}

TEST_F(RunnerTest, TargetSevenWaves) {
  const CorpusEntry& kings = Entry("endgame_kings_only");
  // Waves cover plies 3 to 5 and 5 to 7, so the 15566 replies of the first row must return as the
  // input of the second. The move counts in column 5 are copied from the rows themselves and so
  // are not checked here.
  const std::vector<Row> rows = Run(kings, 7, TargetCount::Auto);
  ASSERT_EQ(rows.size(), 2u);
  // Wave 1 materialises ply 5 into odd_b; wave 2 counts from there.
  EXPECT_EQ(Row(rows[0].begin(), rows[0].begin() + 7),
            (Row{"endgame_kings_only", "1", "3", "5", "306", rows[0][5], "15566"}));
  EXPECT_EQ(rows[0][12], "1");
  EXPECT_EQ(rows[0][13], "materialized_continue");
  EXPECT_EQ(Row(rows[1].begin(), rows[1].begin() + 7),
            (Row{"endgame_kings_only", "2", "5", "7", "15566", rows[1][5], "803061"}));
  EXPECT_EQ(rows[1][13], "target_depth_direct_count");
  EXPECT_EQ(rows[1][19], "7");

  // Asking for direct counting affects the last wave only; the one before it still has to store
  // ply 5.
  EXPECT_EQ(Stops(kings, Target(7, TargetCount::Direct)),
            (std::vector<std::string>{"materialized_continue", "target_depth_direct_count"}));
  // Two more plies add one wave. The second wave now lies below the target, so it stores ply 7
  // instead of ending the run.
  EXPECT_EQ(Stops(kings, Target(9, TargetCount::Descriptor)),
            (std::vector<std::string>{"materialized_continue", "materialized_continue",
                                      "target_depth_reached_count_only"}));
}

TEST_F(RunnerTest, CountMismatchesAtTheTarget) {
  struct Case {
    CorpusEntry entry;
    std::uint32_t target_depth;
    TargetCount target_count;
    std::vector<std::string> stops;
  };
  // Only the expectation for the target ply is compared. With 15565 for ply 5 the run fails at
  // target 5, but at target 7 it passes that ply unchecked and ends normally on 803061. The stop
  // reason also names the counting mode that found the difference.
  const std::vector<Case> cases = {
      {Kings(306, 15565, 803061), 5, TargetCount::Auto, {"target_depth_count_mismatch"}},
      {Kings(306, 15565, 803061), 5, TargetCount::Direct, {"target_depth_direct_mismatch"}},
      {Kings(306, 15565, 803061),
       7,
       TargetCount::Auto,
       {"materialized_continue", "target_depth_direct_count"}},
      {Kings(306, 15566, 803060),
       7,
       TargetCount::Auto,
       {"materialized_continue", "target_depth_direct_mismatch"}},
      // The descriptor count at ply 7 is compared as the direct one is.
      {Kings(306, 15566, 803060),
       7,
       TargetCount::Descriptor,
       {"materialized_continue", "target_depth_count_mismatch"}},
      {Kings(306, 15566, 0),
       7,
       TargetCount::Descriptor,
       {"materialized_continue", "target_depth_reached_count_only"}},
      {Kings(0, 0, 0),
       7,
       TargetCount::Direct,
       {"materialized_continue", "target_depth_direct_count"}},
      // Ply 9 has no expectation.
      {Kings(306, 15566, 803061),
       9,
       TargetCount::Direct,
       {"materialized_continue", "materialized_continue", "target_depth_direct_count"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stops(c.entry, Target(c.target_depth, c.target_count)), c.stops)
        << c.target_depth << " " << static_cast<int>(c.target_count) << " " << c.entry.expected_d7;
  }
}

TEST_F(RunnerTest, CapacityGates) {
  const CorpusEntry& kings = Entry("endgame_kings_only");
  // The first wave's moves do not fit the descriptor buffer.
  ConveyorOptions options = Target(5, TargetCount::Auto);
  // A first run at full capacity finds the number of moves, so the limit can be set exactly one
  // below it without a fixed number here.
  std::vector<Row> rows = Run(kings, options);
  const std::string moves = rows.at(0).at(5);
  options.desc_cap = static_cast<std::uint32_t>(std::stoul(moves)) - 1;
  rows = Run(kings, options);
  ASSERT_EQ(rows.size(), 1u);
  std::ostringstream projected;
  // The stream's default of six significant digits matches the form the table uses. 306 is the
  // number of input rows at ply 3.
  projected << std::stod(moves) / 306;
  // The moves are counted before the gate, so they and projected_bf are filled in while the later
  // columns stay 0. pool_mib is 1799.02 instead of 1863 because it follows the lowered desc_cap in
  // the options, although the fixture's pool is unchanged.
  EXPECT_EQ(Untimed(rows[0]), (Row{"endgame_kings_only",
                                   "1",
                                   "3",
                                   "5",
                                   "306",
                                   moves,
                                   "0",
                                   "0",
                                   "0",
                                   "0",
                                   "descriptor_capacity_gate",
                                   "0",
                                   "0",
                                   "1799.02",
                                   projected.str(),
                                   "0",
                                   "5",
                                   "300",
                                   "0",
                                   "root",
                                   "steepest_gap_pending"}));
  EXPECT_EQ(rows[0][10], "0");  // no reply count; the move count's time is in desc_emit_us

  // Ply 5 does not fit a frontier buffer: a gate below the target, not at it.
  options = Target(7, TargetCount::Auto);
  // One row short of the 15566 that wave 1 would have to store for wave 2.
  options.frontier_cap = 15565;
  EXPECT_EQ(Stops(kings, options), std::vector<std::string>{"frontier_capacity_gate"});
  // The same limit does no harm when ply 5 is the target, because its rows are counted and not
  // stored.
  options.target_depth = 5;
  EXPECT_EQ(Stops(kings, options), std::vector<std::string>{"target_depth_reached_count_only"});
}

// Every launch of a wave with reps 3: root, expansion, one move count, then
// three emissions and three reply counts.
TEST_F(RunnerTest, RepetitionsLeaveTheMoveCountAtOne) {
  ConveyorOptions options = Target(5, TargetCount::Auto);
  options.reps = 3;
  // The launches add up to 1 + 1 + 1 + 3 + 3 = 9, so a fault on the tenth must stay unused.
  // Repeating the move count as well would make 11 launches and set it off.
  standin::InjectFault(Call::Launch, 10, standin::kErrorLaunchFailure);
  EXPECT_EQ(Stops(Entry("endgame_kings_only"), options),
            std::vector<std::string>{"target_depth_reached_count_only"});
  standin::ResetFaults();
  // The ninth launch is the last reply count, so this fault must be hit. With the check above, the
  // total is exactly nine.
  standin::InjectFault(Call::Launch, 9, standin::kErrorLaunchFailure);
  EXPECT_EQ(ErrorOf([&] { Run(Entry("endgame_kings_only"), options); }),
            DeviceMessage("conveyor kernel", standin::kErrorLaunchFailure));
}

TEST_F(RunnerTest, CounterReadFailure) {
  // Counters come back from the device through this copy, and its failure must surface as an error
  // instead of leaving a wrong count in the table.
  standin::InjectFault(Call::CopyToHost, 1, standin::kErrorInvalidValue);
  EXPECT_EQ(ErrorOf([&] { Run(Entry("endgame_kings_only"), options_); }),
            DeviceMessage("copy ull", standin::kErrorInvalidValue));
}

}  // namespace

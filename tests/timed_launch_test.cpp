/*
 * Checks the timed conveyor operations: how many blocks a launch gets, how a measured time becomes
 * a mean, and that repetitions repeat work without changing the counts. The fixture runs one small
 * corpus scenario to leave real rows in the pool, and the tests feed those rows to the operations.
 * Faults injected into the nth device call then show how many calls a run makes and which step
 * each error message names. An armed fault outlives the run it was meant for if nothing triggers
 * it, so tests reset faults where one may be left over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "benchmark/corpus.h"
#include "benchmark/scenario_runner.h"
#include "benchmark/timed_launch.h"
#include "host_test_support.h"
#include "launch/conveyor_launch.h"
#include "launch/read_counter.h"

namespace {

using host_test::DeviceMessage;
using host_test::ErrorOf;
using standin::Call;

// One block covers 256 rows, rounded up, with at least one block and at most 4096: 257 rows need
// 2, and 1048577 would need 4097 but stay at 4096. The last case divides to 2^32 blocks, which is
// 0 in 32 bits, so the cap has to apply before the result is narrowed.
TEST(TimedLaunch, LaunchGrid) {
  const std::vector<std::pair<std::uint64_t, unsigned>> cases = {
      {0, 1},          {1, 1},          {256, 1},        {257, 2},        {512, 2},
      {1048575, 4096}, {1048576, 4096}, {1048577, 4096}, {8388608, 4096}, {1ull << 40, 4096}};
  for (const auto& [n, blocks] : cases) EXPECT_EQ(LaunchGrid(n), blocks) << n;
}

// The first argument is the total in milliseconds for all repetitions: 1.5 ms over 2 is 1500 / 2 =
// 750 microseconds.
TEST(TimedLaunch, MeanOfRepetitionsInMicroseconds) {
  EXPECT_EQ(MicrosecondsPerRepetition(1.5f, 2), 750.0);
  EXPECT_EQ(MicrosecondsPerRepetition(3.0f, 3), 1000.0);
  EXPECT_EQ(MicrosecondsPerRepetition(0.0f, 1), 0.0);
}

// The pool's odd_a holds the 306 ply-3 rows of "endgame_kings_only" (its
// scenario at target 5 never advances out of odd_a).
class TimedLaunchTest : public host_test::PoolTest {
 protected:
  void SetUp() override {
    // The caps go in before the base SetUp so that whatever it builds from options_ already sees
    // them.
    options_.frontier_cap = 1 << 16;
    options_.desc_cap = 1 << 16;
    PoolTest::SetUp();
    // The entry is picked by position, so the id check stops the test if the corpus order changes;
    // the 306 rows below hold for this entry alone.
    const CorpusEntry& kings = Corpus()[11];
    ASSERT_EQ(kings.id, "endgame_kings_only");
    std::ostringstream rows;
    RunScenario(options_, kings, pool_, rows);
    rows_ = {pool_.odd_a.data(), 306, LaunchGrid(306), false};
  }

  // Points into pool_.odd_a, so it is valid only while the pool lives and that buffer keeps its
  // rows.
  WaveInput rows_;
};

// The counter has to be cleared before each repetition; if it were not, three repetitions would
// report three times the count of one.
TEST_F(TimedLaunchTest, RepetitionsGiveTheCountsOfOne) {
  const std::uint64_t once = TimeEmitDescriptors(1, pool_, options_, rows_).descriptors;
  EXPECT_GT(once, 306u);
  EXPECT_EQ(TimeEmitDescriptors(3, pool_, options_, rows_).descriptors, once);
  EXPECT_EQ(ReadCounter(pool_.total.data()), once);

  EXPECT_EQ(TimeCountMoves(1, pool_, rows_).moves, once);  // one descriptor per move
  // After a two-ply count the pool's total holds the leaves, no longer the moves that the earlier
  // operations left there.
  const TwoPlyCountResult two_ply = TimeCountTwoPly(2, pool_, rows_);
  EXPECT_EQ(two_ply.children, once);
  EXPECT_EQ(two_ply.leaves, 15566u);
  EXPECT_EQ(ReadCounter(pool_.total.data()), 15566u);
}

// reps 3: three clears and three launches inside one event pair.
TEST_F(TimedLaunchTest, ThreeRepetitionsLaunchThreeTimes) {
  // Faults on the fourth launch and fourth clear must stay untriggered, which bounds each at
  // three; the runs below fail on the third, which shows that three are really made.
  standin::InjectFault(Call::Launch, 4, standin::kErrorLaunchFailure);
  standin::InjectFault(Call::Memset, 4, standin::kErrorLaunchFailure);
  EXPECT_EQ(ErrorOf([&] { TimeEmitDescriptors(3, pool_, options_, rows_); }), "(no error)");
  // Both faults are still armed here and would otherwise hit a later run.
  standin::ResetFaults();

  standin::InjectFault(Call::Launch, 3, standin::kErrorLaunchFailure);
  EXPECT_EQ(ErrorOf([&] { TimeEmitDescriptors(3, pool_, options_, rows_); }),
            DeviceMessage("conveyor kernel", standin::kErrorLaunchFailure));
  standin::InjectFault(Call::Memset, 3, standin::kErrorInvalidValue);
  EXPECT_EQ(ErrorOf([&] { TimeEmitDescriptors(3, pool_, options_, rows_); }),
            DeviceMessage("clear conveyor desc count", standin::kErrorInvalidValue));
  // The second record in a run is the stop event.
  standin::InjectFault(Call::EventRecord, 2, standin::kErrorInvalidValue);
  EXPECT_EQ(ErrorOf([&] { TimeEmitDescriptors(3, pool_, options_, rows_); }),
            DeviceMessage("record conveyor stop", standin::kErrorInvalidValue));
}

TEST_F(TimedLaunchTest, RefusedConfigurationIsAKernelFailure) {
  // A copy, so that rows_ keeps its valid grid for the second call. Zero blocks is a refused
  // launch, unlike zero rows, for which LaunchGrid gives one block.
  WaveInput no_blocks = rows_;
  no_blocks.grid = 0;
  EXPECT_EQ(ErrorOf([&] { TimeCountMoves(1, pool_, no_blocks); }),
            DeviceMessage("conveyor kernel", standin::kErrorInvalidConfiguration));
  // The failure is reported once; the next launch is clean.
  EXPECT_EQ(ErrorOf([&] { TimeCountMoves(1, pool_, rows_); }), "(no error)");
}

TEST_F(TimedLaunchTest, FailureMessages) {
  // Each operation with two repetitions on the given input.
  using Operation = void (*)(const ConveyorPool&, const ConveyorOptions&, const WaveInput&);
  // The lambdas capture nothing, so they convert to the plain function pointer and give operations
  // with different parameters one signature.
  const Operation count_moves = [](const ConveyorPool& pool, const ConveyorOptions&,
                                   const WaveInput& input) { TimeCountMoves(2, pool, input); };
  const Operation emit = [](const ConveyorPool& pool, const ConveyorOptions& options,
                            const WaveInput& input) {
    TimeEmitDescriptors(2, pool, options, input);
  };
  const Operation count_replies = [](const ConveyorPool& pool, const ConveyorOptions&,
                                     const WaveInput& input) {
    TimeCountDescReplies(2, pool, input);
  };
  const Operation advance = [](const ConveyorPool& pool, const ConveyorOptions& options,
                               const WaveInput& input) {
    TimeAdvanceDescriptors(2, pool, options, input, pool.odd_b.data(), input.count);
  };
  const Operation count_two_ply = [](const ConveyorPool& pool, const ConveyorOptions&,
                                     const WaveInput& input) { TimeCountTwoPly(2, pool, input); };
  struct Case {
    Operation operation;
    Call call;
    // Counts calls of this kind within one run of the operation, starting at 1.
    int nth;
    std::string step;
  };
  const std::vector<Case> cases = {
      {count_moves, Call::EventCreate, 1, "create conveyor start event"},
      {count_moves, Call::EventCreate, 2, "create conveyor stop event"},
      {count_moves, Call::EventRecord, 1, "record conveyor start"},
      {count_moves, Call::EventRecord, 2, "record conveyor stop"},
      {count_moves, Call::EventSynchronize, 1, "sync conveyor stop"},
      {count_moves, Call::Launch, 1, "conveyor kernel"},
      {count_moves, Call::EventElapsedMs, 1, "conveyor elapsed"},
      {count_moves, Call::EventDestroy, 1, "destroy conveyor start event"},
      {count_moves, Call::EventDestroy, 2, "destroy conveyor stop event"},
      {count_moves, Call::Memset, 1, "clear conveyor total"},
      {count_replies, Call::Memset, 2, "clear conveyor terminal"},
      {count_two_ply, Call::Memset, 3, "clear conveyor intermediate"},
      {count_two_ply, Call::Memset, 4, "clear conveyor parent terminal"},
      {emit, Call::Memset, 1, "clear conveyor desc count"},
      {advance, Call::Memset, 1, "clear conveyor advance count"},
      {advance, Call::Launch, 1, "conveyor kernel"},
  };
  for (const Case& c : cases) {
    standin::ResetFaults();
    standin::InjectFault(c.call, c.nth, standin::kErrorNoDevice);
    WaveInput descriptors = rows_;
    // rows_ holds positions, not descriptors, so a zero count keeps the operations from reading
    // them as such, while a grid of one block still lets the launch happen.
    descriptors.count = 0;  // no descriptors: only the advance and reply counts read them
    descriptors.grid = 1;
    EXPECT_EQ(ErrorOf([&] { c.operation(pool_, options_, descriptors); }),
              DeviceMessage(c.step, standin::kErrorNoDevice));
  }
}

}  // namespace

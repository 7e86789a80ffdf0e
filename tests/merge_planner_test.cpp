// The merge planner alone: pass counts, table sizes and re-planning are
// plain arithmetic on rates and room, checked here without any kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "counting/merge_arena.h"
#include "counting/merge_planner.h"

namespace {

using namespace merge_arena;

// Checks how the planner divides the work of a merge into passes over ranges of hash values. A
// planner is made from a number of words, a number of parents and expected rates. It predicts the
// rows and entries of a range, decides how many passes they need and sizes the tables for a pass.
// When a pass overflows, the observed counts lead to a larger plan or a split range, and the rates
// are corrected for later use. Ranges include both ends, so this constant covers all 64-bit
// values.
constexpr HashRange kAll{0, ~0ULL};

TEST(MergePlanner, SplitRangeCoversTheRangeInEqualPieces) {
  struct Case {
    HashRange range;
    std::uint64_t parts;
    std::size_t pieces;
  };
  // A range is never cut into more pieces than it has values: 5 to 7 holds three, so asking for
  // ten gives three. Zero parts count as one.
  for (const Case& c : std::vector<Case>{{kAll, 1, 1},
                                         {kAll, 3, 3},
                                         {kAll, 32, 32},
                                         {{5, 7}, 10, 3},
                                         {{9, 9}, 4, 1},
                                         {{100, 1099}, 0, 1}}) {
    const std::vector<HashRange> pieces = SplitRange(c.range, c.parts);
    ASSERT_EQ(pieces.size(), c.pieces) << c.parts;
    EXPECT_EQ(pieces.front().first, c.range.first);
    EXPECT_EQ(pieces.back().last, c.range.last);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      // Neighbouring pieces must meet without a gap or an overlap, otherwise hashes would be lost
      // or handled twice.
      EXPECT_EQ(pieces[i].first, pieces[i - 1].last + 1);
      const auto width = [](const HashRange& r) { return r.last - r.first; };
      // The subtraction is unsigned, so adding 1 maps differences of -1, 0 and 1 to 0, 1 and 2,
      // while a larger difference either way fails.
      EXPECT_LE(width(pieces[i]) - width(pieces[i - 1]) + 1, 2u);
    }
  }
  EXPECT_DOUBLE_EQ(RangeShare(kAll), 1.0);
  EXPECT_DOUBLE_EQ(RangeShare(SplitRange(kAll, 4)[1]), 0.25);
}

TEST(MergePlanner, RoomHoldsRowsAndEntriesInTheExpectedProportion) {
  // The three rates cover both sides of the lower bound below: 0.5 needs one entry per row, 1.0
  // needs 1.25 and 3.0 needs 3.75.
  for (const double entries_per_row : {0.5, 1.0, 3.0}) {
    const std::uint64_t words = 1'000'000;
    const MergePlanner planner(words, 100, {40, 1, entries_per_row, true});
    const PassTables room = planner.Room();
    EXPECT_LE(room.rows * kWordsPerRow + room.entries * kWordsPerEntry, words - kAlignmentWords);
    // Entries get at least one per row, with a margin over the rate.
    EXPECT_GE(static_cast<double>(room.entries),
              static_cast<double>(room.rows) * std::max(1.0, 1.25 * entries_per_row) - 1);
  }
}

TEST(MergePlanner, PassesFillFourFifthsOfTheRoom) {
  const MergePlanner planner(1'000'000, 100, {});
  const auto rows = static_cast<double>(planner.Room().rows);
  EXPECT_EQ(planner.PassesFor(0, 0), 0u);
  EXPECT_EQ(planner.PassesFor(0.8 * rows, 0), 1u);
  // One row above four fifths of the room is enough to need a second pass.
  EXPECT_EQ(planner.PassesFor(0.8 * rows + 1, 0), 2u);
  // The more demanding table decides. One row would fit in a single pass, but the entries fill 2.5
  // passes, which rounds up to 3.
  EXPECT_EQ(planner.PassesFor(1, 2.5 * 0.8 * static_cast<double>(planner.Room().entries)), 3u);
}

TEST(MergePlanner, ExpectationScalesWithParentsRatesAndRange) {
  const MergePlanner planner(1'000'000, 200, {30, 0.5, 2, true});
  const PlannedPass whole = planner.Expect(kAll);
  // 200 parents with 30 children each and half a row per child make 3000 rows; at two entries per
  // row that is 6000 entries.
  EXPECT_DOUBLE_EQ(whole.rows, 200 * 30 * 0.5);
  EXPECT_DOUBLE_EQ(whole.entries, 2 * whole.rows);
  EXPECT_DOUBLE_EQ(planner.Expect(SplitRange(kAll, 4)[2]).rows, whole.rows / 4);
}

TEST(MergePlanner, TooManyPassesSplitTheParentsInstead) {
  struct Case {
    std::uint32_t parents;
    std::uint64_t needed;
    std::uint64_t pieces;
  };
  // The pieces are the needed passes divided by the limit, rounded up, but no more than there are
  // parents: three parents give 3 pieces even where ten would be wanted.
  for (const Case& c : std::vector<Case>{{100, 1, 1},
                                         {100, kMaxPassesPerParents, 1},
                                         {100, kMaxPassesPerParents + 1, 2},
                                         {100, 10 * kMaxPassesPerParents, 10},
                                         {3, 10 * kMaxPassesPerParents, 3},
                                         {1, 10 * kMaxPassesPerParents, 1}}) {
    EXPECT_EQ(MergePlanner(1'000'000, c.parents, {}).ParentPieces(c.needed), c.pieces)
        << c.parents << " " << c.needed;
  }
}

TEST(MergePlanner, DeepestPassesStayWithinTheCacheUpToTheLimit) {
  const MergePlanner planner(100'000'000, 1000, {40, 1, 1, true});
  const PlannedPass expected = planner.Expect(kAll);  // 40,000 rows and entries
  const double words = 40'000.0 * static_cast<double>(kWordsPerRow + kWordsPerEntry);
  EXPECT_EQ(planner.DeepestPasses(expected, 1, ~std::uint64_t{0}), 1u);
  // Four passes would fill this cache exactly. The answer is 5, which leaves each pass at four
  // fifths of it.
  EXPECT_EQ(planner.DeepestPasses(expected, 1, static_cast<std::uint64_t>(words / 4)), 5u);
  EXPECT_EQ(planner.DeepestPasses(expected, 1, 1000), kMaxPassesPerParents);
  // The second argument is a count already required, and 40 comes back unchanged under the same
  // small cache.
  EXPECT_EQ(planner.DeepestPasses(expected, 40, 1000), 40u);
}

TEST(MergePlanner, PushedPassesCoverTheRangeFirstOnTop) {
  std::vector<PlannedPass> stack;
  MergePlanner::Push({kAll, 300, 600}, 3, stack);
  ASSERT_EQ(stack.size(), 3u);
  // The stack is taken from the back, so the pass with the lowest hashes has to be pushed last.
  // The expected rows and entries are shared out evenly.
  EXPECT_EQ(stack.back().range.first, 0u);
  EXPECT_EQ(stack.front().range.last, ~0ULL);
  for (const PlannedPass& pass : stack) {
    EXPECT_DOUBLE_EQ(pass.rows, 100);
    EXPECT_DOUBLE_EQ(pass.entries, 200);
  }
}

TEST(MergePlanner, TablesHaveAMarginAndNeverPassTheRoom) {
  const MergePlanner planner(1'000'000, 100, {});
  const PassTables small = planner.TablesFor({kAll, 1000, 2000});
  // The plan grows by a quarter and then by a fixed minimum: 1000 rows become 1250 plus
  // kMinLevelRows.
  EXPECT_EQ(small.rows, 1250 + kMinLevelRows);
  EXPECT_EQ(small.entries, 2500 + kMinLevelEntries);
  // An expectation far beyond the memory is cut to the room, so such a pass may overflow and has
  // to be planned again.
  const PassTables large = planner.TablesFor({kAll, 1e12, 1e12});
  EXPECT_EQ(large.rows, planner.Room().rows);
  EXPECT_EQ(large.entries, planner.Room().entries);
}

TEST(MergePlanner, AnOverflowIsScaledToAllParentsAndSplitAtTheRoom) {
  const MergePlanner planner(1'000'000, 100, {});
  const PlannedPass pass{kAll, 1000, 1000};
  const PassTables tables = planner.TablesFor(pass);
  // A quarter of the parents filled the rows: the pass would make four times as many.
  const MergePlanner::Overflow seen =
      planner.AfterOverflow(pass, tables, {tables.rows + 1, 10, 5000, 25});
  // The row count of one above the table is taken as a full table, and 25 of 100 parents scale it
  // by 4. The 10 entries become 40 in the same way.
  EXPECT_DOUBLE_EQ(seen.rows_seen, 4.0 * static_cast<double>(tables.rows));
  EXPECT_DOUBLE_EQ(seen.entries_seen, 40);
  EXPECT_EQ(seen.parts, 1u);  // still one pass of the room
  const PlannedPass again = MergePlanner::Replanned(pass, seen);
  EXPECT_DOUBLE_EQ(again.rows, seen.rows_seen);
  // The 40 entries seen are below the 1000 planned, so the plan is raised by a quarter to 1250
  // instead of being lowered.
  EXPECT_DOUBLE_EQ(again.entries, 1.25 * 1000);

  // Tables as large as the room overflowed: the range is split in two at least.
  const PassTables full = planner.Room();
  EXPECT_GE(planner.AfterOverflow(pass, full, {full.rows + 1, 0, 1, 100}).parts, 2u);
  // A range of a single hash cannot be split, so an overflow at full room has no remedy left and
  // throws.
  EXPECT_THROW(planner.AfterOverflow({{7, 7}, 1, 1}, full, {full.rows + 1, 0, 1, 100}),
               std::runtime_error);
}

TEST(MergePlanner, ObservedRatesReplaceTheOldOnesUnlessNothingWasMade) {
  const MergePlanner planner(1'000'000, 100, {});
  MergeRates rates{40, 1, 1, false};
  // A pass without children says nothing about the rates, so they stay as they were and
  // unobserved.
  planner.Observe({0, 0, 0, 100}, kAll, rates);
  EXPECT_FALSE(rates.observed);
  planner.Observe({600, 900, 2000, 100}, SplitRange(kAll, 2)[0], rates);
  EXPECT_TRUE(rates.observed);
  EXPECT_DOUBLE_EQ(rates.children_per_parent, 40);  // 2000 children from half of 100 parents
  // 600 rows from 2000 children give 0.3, and 900 entries over 600 rows give 1.5.
  EXPECT_DOUBLE_EQ(rates.rows_per_child, 0.3);
  EXPECT_DOUBLE_EQ(rates.entries_per_row, 1.5);

  MergeRates widened{40, 0.5, 1, true};
  // Three times the planned rows were seen, so 0.5 rows per child becomes 1.5. Entries per row
  // follow from 900 / 300 = 3.
  MergePlanner::Widen({kAll, 100, 100}, {300, 900, 4}, widened);
  EXPECT_DOUBLE_EQ(widened.rows_per_child, 1.5);
  EXPECT_DOUBLE_EQ(widened.entries_per_row, 3);
}

}  // namespace

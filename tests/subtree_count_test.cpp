// Bounded-memory perft on the conveyor, with and without merging identical
// positions: published counts, roots of every status that matters against
// host perft, every root's own count when several share a run, a budget
// that forces a split at every level against an ample one, and merged
// levels that hold exactly the distinct positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "counting/merged_count.h"
#include "counting/subtree_count.h"
#include "host_test_support.h"
#include "kernels/bodies/merge_insert.h"
#include "movegen/host_generator.h"

namespace {

constexpr std::uint64_t kAmpleBudget = std::uint64_t{256} << 20;

struct PerftCase {
  const char* fen;
  int depth;
  std::uint64_t count;
};

const PerftCase kPublished[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, 400},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

// Roots the benchmark never starts from: black to move with an en-passant
// capture, each castling right alone, both sides' rights, no rights.
const char* const kRoots[] = {
    "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
    "4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b k - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b q - 0 1",
    "r3k2r/1b4bq/8/8/8/8/7B/R3K2R b KQkq - 0 1",
    "8/8/3k4/8/8/3K4/8/8 w - - 0 1",
};

enum class Kind { kMerged, kEveryPath };

std::uint64_t MinimumBudget(Kind kind, int max_depth) {
  return kind == Kind::kMerged ? MergedCounter::MinimumBudget(max_depth)
                               : SubtreeCounter::MinimumBudget(max_depth);
}

std::unique_ptr<PathCounter> MakeCounter(Kind kind, std::uint64_t budget, int max_depth) {
  if (kind == Kind::kMerged) return std::make_unique<MergedCounter>(budget, max_depth);
  return std::make_unique<SubtreeCounter>(budget, max_depth);
}

PathCount CountOne(PathCounter& counter, const char* fen, int depth) {
  return counter.CountEach({PositionFromFen(fen)}, depth)[0];
}

std::vector<Position> ChildPositions(const Position& position) {
  std::vector<Position> children;
  for (const GeneratedChild& child : HostChildren(position)) children.push_back(child.position);
  return children;
}

// The key merging identifies a position by.
std::string MergeKey(const Position& p) {
  const RampBits row = CanonicalRow(p.board, p.ep_mask, p.status);
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

class PathCounterTest : public ::testing::TestWithParam<Kind> {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

INSTANTIATE_TEST_SUITE_P(Counters, PathCounterTest,
                         ::testing::Values(Kind::kMerged, Kind::kEveryPath),
                         [](const auto& info) {
                           return info.param == Kind::kMerged ? "Merged" : "EveryPath";
                         });

TEST_P(PathCounterTest, PublishedCounts) {
  const std::unique_ptr<PathCounter> counter = MakeCounter(GetParam(), kAmpleBudget, 6);
  for (const PerftCase& c : kPublished)
    EXPECT_EQ(PathCountText(CountOne(*counter, c.fen, c.depth)), std::to_string(c.count))
        << c.fen << " depth " << c.depth;
}

TEST_P(PathCounterTest, EveryRootStatusAgreesWithHostPerft) {
  const std::unique_ptr<PathCounter> counter = MakeCounter(GetParam(), kAmpleBudget, 5);
  for (const char* fen : kRoots)
    for (int depth = 1; depth <= 5; ++depth)
      EXPECT_EQ(CountOne(*counter, fen, depth), HostPerft(PositionFromFen(fen), depth))
          << fen << " depth " << depth;
}

// Roots counted together share the positions below them; each still gets
// its own count. Roots of both sides to move may share a call.
TEST_P(PathCounterTest, EachRootGetsItsOwnCount) {
  const std::unique_ptr<PathCounter> counter = MakeCounter(GetParam(), kAmpleBudget, 4);
  for (const char* fen : {kPublished[0].fen, kPublished[5].fen, kRoots[0]}) {
    std::vector<Position> roots = ChildPositions(PositionFromFen(fen));
    roots.push_back(PositionFromFen(kRoots[1]));
    const std::vector<PathCount> counts = counter->CountEach(roots, 4);
    ASSERT_EQ(counts.size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i)
      EXPECT_EQ(counts[i], HostPerft(roots[i], 4)) << fen << " root " << i;
  }
}

// The least budget splits every level into pieces of a few hundred rows.
TEST(SubtreeCounter, LeastBudgetLevelsHoldOnePositionsChildren) {
  const SubtreeCounter tight(SubtreeCounter::MinimumBudget(5), 5);
  for (const std::uint32_t capacity : tight.LevelCapacities()) EXPECT_LE(capacity, 256u);
}

TEST_P(PathCounterTest, LeastBudgetCountsTheSame) {
  const std::unique_ptr<PathCounter> tight =
      MakeCounter(GetParam(), MinimumBudget(GetParam(), 5), 5);
  EXPECT_EQ(PathCountText(CountOne(*tight, kPublished[0].fen, 5)), "4865609");
  EXPECT_EQ(PathCountText(CountOne(*tight, kPublished[5].fen, 4)), "4085603");
  EXPECT_EQ(CountOne(*tight, kRoots[0], 5), HostPerft(PositionFromFen(kRoots[0]), 5));
}

TEST_P(PathCounterTest, ProgressReachesTheWholeCount) {
  const std::unique_ptr<PathCounter> counter =
      MakeCounter(GetParam(), MinimumBudget(GetParam(), 4), 4);
  std::vector<double> shares;
  PathCount last_so_far = 0;
  const std::vector<PathCount> counts =
      counter->CountEach(ChildPositions(PositionFromFen(kPublished[0].fen)), 4,
                         [&](double share, PathCount so_far) {
                           shares.push_back(share);
                           EXPECT_GE(so_far, last_so_far);
                           last_so_far = so_far;
                         });
  ASSERT_GT(shares.size(), 1u);
  for (std::size_t i = 1; i < shares.size(); ++i) EXPECT_GE(shares[i], shares[i - 1]);
  EXPECT_NEAR(shares.back(), 1.0, 1e-9);
  EXPECT_EQ(PathCountText(last_so_far), "4865609");
}

TEST_P(PathCounterTest, BudgetBelowTheLeastIsRefused) {
  // Merged counts store one level fewer: they count three plies directly.
  const std::string levels = GetParam() == Kind::kMerged ? "5" : "6";
  EXPECT_EQ(host_test::ErrorOf([] {
              MakeCounter(GetParam(), MinimumBudget(GetParam(), 8) - 1, 8);
            }),
            "a budget of 0 MiB cannot hold one position's children on each of the " + levels +
                " levels (1 MiB needed)");
}

// Hands out the units in a given order and keeps what each gave.
class ListedUnits : public WorkUnitSource {
 public:
  explicit ListedUnits(std::vector<std::uint32_t> order) : order_(std::move(order)) {}
  void CutAt(int plies) override {
    EXPECT_EQ(cut, -1) << "cut twice";
    EXPECT_EQ(next_, 0u) << "cut after a unit was handed out";
    cut = plies;
  }
  std::optional<std::uint32_t> Next() override {
    if (next_ == order_.size()) return std::nullopt;
    return order_[next_++];
  }
  void Done(std::uint32_t unit, const std::vector<PathCount>& unit_counts) override {
    EXPECT_TRUE(counts.emplace(unit, unit_counts).second) << "unit " << unit << " done twice";
  }
  int cut = -1;
  std::map<std::uint32_t, std::vector<PathCount>> counts;

 private:
  std::vector<std::uint32_t> order_;
  std::size_t next_ = 0;
};

// A count cut into units, counted by two counters that take the units in
// different orders, some each: every unit is the same part of the count in
// both, and the units add up to the whole, root by root.
TEST_P(PathCounterTest, UnitsAreFixedPartsThatAddUpToTheCount) {
  struct Case {
    const char* fen;
    int depth;  // below the roots
    std::uint32_t units;
    bool tight;      // the least budget: levels take several passes
    int merged_cut;  // plies below the roots; the other counter cuts at the roots
  };
  // Merged counts are cut at the deepest stored level, or higher up where a
  // level does not fit at once.
  for (const auto& [fen, depth, requested, tight, merged_cut] :
       {Case{kPublished[0].fen, 5, 7, false, 2}, Case{kPublished[0].fen, 5, 3, true, 1},
        Case{kPublished[5].fen, 4, 5, true, 1}, Case{kRoots[0], 2, 4, false, 1}}) {
    const std::vector<Position> roots = ChildPositions(PositionFromFen(fen));
    const std::uint64_t budget = tight ? MinimumBudget(GetParam(), depth) : kAmpleBudget;
    const std::unique_ptr<PathCounter> first = MakeCounter(GetParam(), budget, depth);
    const std::unique_ptr<PathCounter> second = MakeCounter(GetParam(), budget, depth);
    const std::uint32_t units = first->UnitCount(roots.size(), depth, requested);
    // Forward on one, backward on the other, a unit left out of each.
    std::vector<std::uint32_t> forward, backward, all;
    for (std::uint32_t u = 0; u < units; ++u) {
      all.push_back(u);
      if (u != units - 1) forward.push_back(u);
      if (u != 0) backward.insert(backward.begin(), u);
    }
    ListedUnits a(forward), b(backward), whole(all);
    first->CountUnits(roots, depth, units, a);
    second->CountUnits(roots, depth, units, b);
    first->CountUnits(roots, depth, units, whole);
    EXPECT_EQ(a.cut, GetParam() == Kind::kMerged ? merged_cut : 0) << fen;
    EXPECT_EQ(b.cut, a.cut) << fen;
    for (const auto& [unit, counts] : a.counts)
      if (b.counts.count(unit)) EXPECT_EQ(counts, b.counts.at(unit)) << fen << " unit " << unit;
    std::vector<PathCount> sums(roots.size());
    for (const auto& [unit, counts] : whole.counts)
      for (std::size_t r = 0; r < roots.size(); ++r) sums[r] += counts[r];
    EXPECT_EQ(whole.counts.size(), units) << fen;
    for (std::size_t r = 0; r < roots.size(); ++r)
      EXPECT_EQ(sums[r], HostPerft(roots[r], depth)) << fen << " root " << r;
  }
}

class MergedCounterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

// Each merged level holds every distinct position below the roots once,
// with one path entry per root it is reached from: the numbers a host walk
// finds, level by level.
TEST_F(MergedCounterTest, LevelsHoldEachDistinctPositionOnce) {
  struct Case {
    const char* fen;
    int depth;
  };
  for (const auto& [fen, depth] :
       {Case{kPublished[0].fen, 5}, Case{kRoots[0], 5}, Case{kPublished[5].fen, 4}}) {
    const std::vector<Position> roots = ChildPositions(PositionFromFen(fen));
    MergedCounter counter(kAmpleBudget, depth);
    counter.CountEach(roots, depth);
    std::vector<std::vector<Position>> below(roots.size());
    for (std::size_t r = 0; r < roots.size(); ++r) below[r] = {roots[r]};
    for (std::size_t ply = 1; ply < counter.MergeTallies().size(); ++ply) {
      std::set<std::string> all;
      std::uint64_t children = 0, entries = 0;
      std::set<std::string> parents;
      for (std::vector<Position>& level : below) {
        std::set<std::string> seen;
        std::vector<Position> next;
        for (const Position& p : level) {
          const bool first_visit = parents.insert(MergeKey(p)).second;
          for (const Position& c : ChildPositions(p)) {
            children += first_visit;
            if (seen.insert(MergeKey(c)).second) next.push_back(c);
            all.insert(MergeKey(c));
          }
        }
        entries += next.size();
        level = std::move(next);
      }
      const MergeTally tally = counter.MergeTallies()[ply];
      EXPECT_EQ(tally.rows, all.size()) << fen << " ply " << ply;
      EXPECT_EQ(tally.entries, entries) << fen << " ply " << ply;
      EXPECT_EQ(tally.children, children) << fen << " ply " << ply;
    }
  }
}

// A level that cannot hold all distinct children takes several hash ranges,
// and each position lands in exactly one: the counts stay exact.
TEST_F(MergedCounterTest, NarrowLevelsTakeSeveralPasses) {
  MergedCounter tight(MergedCounter::MinimumBudget(4), 4);
  const Position root = PositionFromFen(kPublished[5].fen);
  const std::vector<Position> roots = ChildPositions(root);
  PathCount total = 0;
  for (const PathCount count : tight.CountEach(roots, 4)) total += count;
  EXPECT_EQ(PathCountText(total), "193690690");
  const MergeTally deepest = tight.MergeTallies().back();
  EXPECT_GT(deepest.passes, 5u);
  EXPECT_LT(deepest.rows, deepest.children);
}

TEST_F(MergedCounterTest, MoreRootsThanEntriesCanNameAreRefused) {
  MergedCounter counter(kAmpleBudget, 3);
  const std::vector<Position> roots(kMaxMergeRoots + 1, PositionFromFen(kPublished[0].fen));
  EXPECT_EQ(host_test::ErrorOf([&] { counter.CountEach(roots, 3); }),
            "more than 256 roots in one merged count");
}

TEST(ConveyorChildren, ComeInTheGeneratorsOrder) {
  BuildLookupTables();
  for (const char* fen : kRoots) {
    const Position root = PositionFromFen(fen);
    const std::vector<Position> children = ConveyorChildren(root);
    const std::vector<GeneratedChild> expected = HostChildren(root);
    ASSERT_EQ(children.size(), expected.size()) << fen;
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i].board, expected[i].position.board) << fen << " child " << i;
      EXPECT_EQ(children[i].status, expected[i].position.status) << fen << " child " << i;
    }
  }
}

}  // namespace

// Merging rows into a level: what counts as the same position, exact path
// counts per root when many threads insert at once, and an overflow that is
// reported rather than lost; crediting a level's counts to its roots in two
// words; the count cache's key and its exact counts whatever its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "counting/path_count.h"
#include "device/runtime.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/merge_insert.h"
#include "kernels/bodies/two_ply_cache.h"
#include "kernels_test_support.h"
#include "launch/merge_launch.h"
#include "movegen/host_generator.h"

namespace {

// Input i: position rows[i], reached by paths[i] paths from root roots[i].
__global__ void InsertRowsKernel(const RampBits* rows, const unsigned* roots,
                                 const unsigned long long* paths, unsigned int n,
                                 MergeLevel level) {
  unsigned long long rows_made = 0, entries_made = 0;
  ForEachGridIndex(n, [&](unsigned int i) {
    const unsigned long long hash = RowHash(rows[i]);
    const unsigned long long row = FindOrClaimRow(level, rows[i], hash, rows_made);
    if (row != kNoMergeIndex) AddRootPaths(level, row, hash, roots[i], paths[i], entries_made);
  });
  atomicAdd(&level.counters[kMergeRowsMade], rows_made);
  atomicAdd(&level.counters[kMergeEntriesMade], entries_made);
}

RampBits RowOf(const char* fen) {
  const Position p = PositionFromFen(fen);
  return CanonicalRow(p.board, p.ep_mask, p.status);
}

// A level of `capacity` rows and entries, and what was merged into it.
struct MergedLevel {
  std::vector<RampBits> rows;
  std::vector<unsigned long long> heads, child_ranges;
  std::vector<unsigned int> order;
  std::vector<PathEntry> entries;
  std::vector<unsigned long long> row_slots, entry_slots, counters;

  // Rows in index order until LaunchOrderRows orders them.
  explicit MergedLevel(unsigned capacity)
      : rows(capacity), heads(capacity, kNoPathEntry), child_ranges(capacity, ~0ULL),
        order(capacity), entries(capacity), row_slots(2 * capacity, ~0ULL),
        entry_slots(2 * capacity, ~0ULL), counters(kMergeCounterWords, 0) {
    std::iota(order.begin(), order.end(), 0u);
  }

  MergeLevel View() {
    const auto capacity = static_cast<unsigned>(rows.size());
    return {rows.data(),
            heads.data(),
            child_ranges.data(),
            order.data(),
            capacity,
            entries.data(),
            capacity,
            {row_slots.data(), row_slots.size()},
            {entry_slots.data(), entry_slots.size()},
            counters.data()};
  }

  void Insert(const std::vector<RampBits>& in, const std::vector<unsigned>& roots,
              const std::vector<unsigned long long>& in_paths, gpu::Dim3 grid) {
    gpu::Launch(InsertRowsKernel, grid, kernels_test::kBlock, in.data(), roots.data(),
                in_paths.data(), static_cast<unsigned>(in.size()), View());
    ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
  }

  unsigned long long Rows() const { return counters[kMergeRowsMade]; }

  // Paths from `root` to the row equal to `row`, read through the row's
  // entry list; 0 when there is no such row or entry.
  unsigned long long PathsTo(const RampBits& row, unsigned root) const {
    for (unsigned long long j = 0; j < rows.size(); ++j) {
      if (heads[j] == kNoPathEntry || !std::equal(reinterpret_cast<const char*>(&rows[j]),
                                                  reinterpret_cast<const char*>(&rows[j] + 1),
                                                  reinterpret_cast<const char*>(&row)))
        continue;
      for (unsigned long long e = heads[j]; e != kNoPathEntry; e = entries[e].next)
        if (entries[e].key == (j << 8 | root)) return entries[e].paths;
    }
    return 0;
  }
};

// Each pair differs in one thing the generator reads, except the last two,
// whose en-passant flag no pawn can use.
TEST(MergeInsert, OnlyTheSamePositionMerges) {
  struct Pair {
    const char* what;
    const char* a;
    const char* b;
    bool same;
  };
  const Pair pairs[] = {
      {"castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1",
       false},
      {"side to move", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1",
       false},
      {"usable en passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1",
       false},
      {"pieces", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", "4k3/8/8/8/2p1P3/8/8/4K3 b - - 0 1", false},
      {"same", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       true},
      {"unusable en passant", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1",
       true},
      // A pawn one bit away across the board's edge is not beside it.
      {"en passant on the h-file", "4k3/8/8/8/7P/p7/8/4K3 b - h3 0 1",
       "4k3/8/8/8/7P/p7/8/4K3 b - - 0 1", true},
      {"en passant on the a-file", "4k3/8/8/7p/P7/8/8/4K3 b - a3 0 1",
       "4k3/8/8/7p/P7/8/8/4K3 b - - 0 1", true},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.what);
    MergedLevel level(16);
    level.Insert({RowOf(pair.a), RowOf(pair.b)}, {0, 0}, {3, 4}, gpu::Dim3{1, 1, 1});
    EXPECT_EQ(level.Rows(), pair.same ? 1u : 2u);
    EXPECT_EQ(level.PathsTo(RowOf(pair.a), 0), pair.same ? 7u : 3u);
    EXPECT_EQ(level.PathsTo(RowOf(pair.b), 0), pair.same ? 7u : 4u);
  }
}

// Inserts copies of a few positions from three roots into a level of
// `capacity` rows and entries, from threads of many blocks on every worker.
void InsertConcurrentCopies(unsigned capacity) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1",
      "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
  };
  constexpr unsigned kCopies = 200000;
  std::vector<RampBits> in;
  std::vector<unsigned> roots;
  std::vector<unsigned long long> paths;
  for (unsigned i = 0; i < kCopies; ++i) {
    in.push_back(RowOf(fens[i % 5]));
    roots.push_back(i % 3);
    paths.push_back(1 + i % 7);
  }
  MergedLevel level(capacity);
  level.Insert(in, roots, paths, kernels_test::WaveGrid(kCopies));
  EXPECT_EQ(level.Rows(), 5u);
  EXPECT_EQ(level.counters[kMergeEntriesMade], 15u);
  EXPECT_GE(level.counters[kMergeEntriesClaimed], 15u);
  for (unsigned k = 0; k < 5; ++k)
    for (unsigned root = 0; root < 3; ++root) {
      unsigned long long expected = 0;
      for (unsigned i = k; i < kCopies; i += 5) expected += i % 3 == root ? 1 + i % 7 : 0;
      EXPECT_EQ(level.PathsTo(RowOf(fens[k]), root), expected) << fens[k] << " root " << root;
    }
}

// Threads of many blocks on every worker insert copies of a few positions
// from three roots: each position gets one row, each (position, root) pair
// one entry, and its path count is the sum of every copy's; in a level
// large enough for entries to be claimed in batches too.
TEST(MergeInsert, ConcurrentCopiesAddUpExactly) {
  for (const unsigned capacity : {16u, 1u << 16}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    InsertConcurrentCopies(capacity);
  }
}

// A level without room for every distinct position says so through its
// full flag and claim count, and the insert ends.
TEST(MergeInsert, OverflowIsCountedNotLost) {
  std::vector<RampBits> in;
  for (const char* fen : {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 0 1",
                          "4k3/8/8/8/8/8/8/4K2R b K - 0 1", "4k3/8/8/8/8/8/8/4K2R b - - 0 1"})
    in.push_back(RowOf(fen));
  MergedLevel level(2);
  level.Insert(in, {0, 0, 0, 0}, {1, 1, 1, 1}, gpu::Dim3{1, 1, 1});
  EXPECT_NE(level.counters[kMergeFull], 0u);
  EXPECT_GT(level.counters[kMergeRowsClaimed], 2u);
  EXPECT_EQ(level.Rows(), 2u);
}

// A merge pass records, for each parent it expands, which of the 64 hash
// ranges its children fall in; a later pass skips the parents with no child
// in its range, and loses nothing by it.
class MergeExpand : public kernels_test::KernelTest {};

TEST_F(MergeExpand, ChildRangesRecordWhereChildrenGoAndSkipTheRest) {
  const Position start =
      PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  MergedLevel parents(32);
  std::vector<std::vector<Position>> children;
  unsigned n = 0;
  for (const GeneratedChild& child : HostChildren(start)) {
    parents.rows[n] =
        CanonicalRow(child.position.board, child.position.ep_mask, child.position.status);
    parents.heads[n] = n;
    parents.entries[n] = {n << 8, 1, kNoPathEntry, 0};
    children.emplace_back();
    for (const GeneratedChild& grandchild : HostChildren(child.position))
      children.back().push_back(grandchild.position);
    ++n;
  }
  // Visited last to first: a parent's ranges are kept at its place.
  std::reverse(parents.order.begin(), parents.order.begin() + n);
  const MergeLevel parent_level = parents.View();
  const auto merge = [&](const HashRange& range) {
    MergedLevel out(1024);
    LaunchExpandMerge({&parent_level, 0, n, false}, out.View(), range);
    EXPECT_EQ(gpu::GetLastError(), gpu::kSuccess);
    return out.Rows();
  };
  EXPECT_EQ(merge({0, ~0ULL}), 400u);
  std::uint64_t in_low_half = 0;
  for (unsigned i = 0; i < n; ++i) {
    unsigned long long expected = 0;
    for (const Position& c : children[i]) {
      const unsigned long long hash = RowHash(CanonicalRow(c.board, c.ep_mask, c.status));
      expected |= ChildRangeBit(hash);
      in_low_half += hash >> 63 == 0;
    }
    EXPECT_EQ(parents.child_ranges[n - 1 - i], expected) << "parent " << i;
  }
  // Parents with no child in the low half skip it and the half is whole;
  // a parent marked as having no child anywhere is skipped.
  for (unsigned i = 0; i < n; ++i) parents.child_ranges[i] &= ~ChildRangeBits({0, ~0ULL >> 1});
  EXPECT_EQ(merge({0, ~0ULL >> 1}), 0u);
  for (unsigned i = 0; i < n; ++i) parents.child_ranges[i] = ~0ULL;
  EXPECT_EQ(merge({0, ~0ULL >> 1}), in_low_half);
  parents.child_ranges[0] = 0;
  EXPECT_EQ(merge({0, ~0ULL}), 400u - children[n - 1].size());
}

// A level's order holds each row once, by bucket of the side hash, over the
// whole hash range and over a pass's range that starts and ends inside a
// side hash, and no index that holds no row (an empty list). The buckets
// are at most as many as asked, and never split a side hash.
class MergeOrder : public kernels_test::KernelTest {};

TEST_F(MergeOrder, PutsRowsByBucketOfTheirSideHash) {
  std::vector<RampBits> all;
  const Position start =
      PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const GeneratedChild& a : HostChildren(start))
    for (const GeneratedChild& b : HostChildren(a.position))
      for (const GeneratedChild& c : HostChildren(b.position))
        all.push_back(CanonicalRow(c.position.board, c.position.ep_mask, c.position.status));
  const HashRange ranges[] = {{0, ~0ULL}, {0x3000'0000'0000'1234, 0x5000'0000'0000'0042}};
  for (const HashRange& range : ranges) {
    SCOPED_TRACE(range.first);
    std::vector<RampBits> in;
    for (const RampBits& row : all)
      if (InHashRange(RowHash(row), range)) in.push_back(row);
    const auto n = static_cast<unsigned>(in.size());
    ASSERT_GT(n, 1000u);
    // Row k at index k + k / 4: every fifth index holds none.
    const unsigned indices = n + (n - 1) / 4;
    MergedLevel level(indices);
    std::vector<unsigned> held;
    for (unsigned k = 0; k < n; ++k) {
      held.push_back(k + k / 4);
      level.rows[held.back()] = in[k];
      level.heads[held.back()] = k;
    }
    LaunchOrderRows(level.View(), indices, n, range);
    ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
    std::vector<unsigned> places(level.order.begin(), level.order.begin() + n);
    std::sort(places.begin(), places.end());
    ASSERT_EQ(places, held);
    const RowOrder order = RowOrderFor(range, n);
    for (unsigned k = 1; k < n; ++k)
      EXPECT_LE(OrderBucket(order, RowHash(level.rows[level.order[k - 1]])),
                OrderBucket(order, RowHash(level.rows[level.order[k]])))
          << "place " << k;
  }

  struct Case {
    HashRange range;
    unsigned long long max_buckets, shift, buckets;
  };
  const Case cases[] = {
      {{0, ~0ULL}, kMaxOrderBuckets, 0, kMaxOrderBuckets},
      {{0, ~0ULL}, 5000, 8, 4096},
      {{0x3000'0000'0000'1234, 0x3000'0FFF'FFFF'FFFF}, 8, 0, 1},
      {{0x3000'0000'0000'1234, 0x5000'0000'0000'0042}, 1000, 8, 513},
      {{0, ~0ULL}, 0, kSideHashBits, 1},
  };
  for (const Case& c : cases) {
    const RowOrder order = RowOrderFor(c.range, c.max_buckets);
    EXPECT_EQ(order.shift, c.shift) << c.max_buckets;
    EXPECT_EQ(order.buckets, c.buckets) << c.max_buckets;
    EXPECT_EQ(OrderBucket(order, c.range.last), c.buckets - 1) << c.max_buckets;
  }
}

// Path counts just below 2^64 times each row's moves: every product passes
// 2^64 and leaves a low word near it, so the sums carry. The credit carries
// every low word's overflow into the high one, in the block's sums and in
// the totals, and keeps each root's total apart.
class MergeCredit : public kernels_test::KernelTest {};

TEST_F(MergeCredit, SumsProductsPastSixtyFourBitsExactly) {
  const Position start =
      PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  MergedLevel level(64);
  PathCount expected[2] = {};
  unsigned n = 0;
  for (const GeneratedChild& child : HostChildren(start)) {
    level.rows[n] =
        CanonicalRow(child.position.board, child.position.ep_mask, child.position.status);
    const unsigned long long big = ~0ULL - 977 * n, small = n + 1;
    level.heads[n] = 2 * n;
    level.entries[2 * n] = {n << 8, big, 2 * n + 1, 0};
    level.entries[2 * n + 1] = {n << 8 | 1, small, kNoPathEntry, 0};
    const std::uint64_t moves = HostChildren(child.position).size();
    expected[0] += PathCount::Product(big, moves);
    expected[1] += PathCount::Product(small, moves);
    ++n;
  }
  std::vector<unsigned long long> totals(4, 0);
  const MergeLevel view = level.View();
  LaunchCreditRoots({&view, 0, n, false}, 1, 2, totals.data(), TwoPlyCountCache{});
  ASSERT_EQ(gpu::GetLastError(), gpu::kSuccess);
  EXPECT_GT(expected[0], PathCount::FromWords(1, 0));
  EXPECT_EQ(PathCountText(PathCount::FromWords(totals[1], totals[0])), PathCountText(expected[0]));
  EXPECT_EQ(PathCountText(PathCount::FromWords(totals[3], totals[2])), PathCountText(expected[1]));
}

// The cache's key is the whole position as merging identifies it: every
// pair of positions that differ gets two keys, and a pair that differs only
// in an en-passant state no pawn can use gets one.
struct KeyCase {
  const char* name;
  const char* a;
  const char* b;
  bool same;
};

class CountCacheKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CountCacheKeys, TellPositionsApartExactly) {
  const auto key = [](const char* fen) {
    const Position p = PositionFromFen(fen);
    return MakeCountCacheKey(p.board, p.ep_mask, p.status);
  };
  const CountCacheKey a = key(GetParam().a), b = key(GetParam().b);
  const bool same =
      std::equal(std::begin(a.quad), std::end(a.quad), std::begin(b.quad)) && a.state == b.state;
  EXPECT_EQ(same, GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CountCacheKeys,
    ::testing::Values(KeyCase{"unusable_en_passant", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1",
                              "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", true},
                      KeyCase{"usable_en_passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
                              "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", false},
                      KeyCase{"bishop_or_knight", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
                              "4k3/8/8/8/8/8/8/2N1K3 w - - 0 1", false},
                      KeyCase{"queen_or_rook", "4k3/8/8/8/8/8/8/2Q1K3 w - - 0 1",
                              "4k3/8/8/8/8/8/8/2R1K3 w - - 0 1", false},
                      KeyCase{"colour", "4k3/8/8/8/8/8/8/2b1K3 w - - 0 1",
                              "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},
                      KeyCase{"side_to_move", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
                              "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", false},
                      KeyCase{"castling", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
                              "4k3/8/8/8/8/8/8/R3K2R w K - 0 1", false},
                      KeyCase{"en_passant_square", "4k3/8/8/2pPp3/8/8/8/4K3 w - c6 0 1",
                              "4k3/8/8/2pPp3/8/8/8/4K3 w - e6 0 1", false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Three plies below each child of a position rich in captures, castling
// and promotions, each child a row of its own root, credited with a cache
// of no entry, of one entry (every count and every writer meets in it), and
// of 4096 entries run twice (the second finds the first's counts): each
// root gets the host's perft of its child, exactly.
class MergeCreditCache : public kernels_test::KernelTest {};

TEST_F(MergeCreditCache, KeepsThreePlyCountsExact) {
  const Position kiwipete =
      PositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const std::vector<GeneratedChild> children = HostChildren(kiwipete);
  const auto n = static_cast<unsigned>(children.size());
  MergedLevel level(64);
  std::vector<unsigned long long> expected;
  for (unsigned r = 0; r < n; ++r) {
    const Position& c = children[r].position;
    level.rows[r] = CanonicalRow(c.board, c.ep_mask, c.status);
    level.heads[r] = r;
    level.entries[r] = {static_cast<unsigned long long>(r) << 8 | r, 1, kNoPathEntry, 0};
    expected.push_back(HostPerft(c, 3));
  }
  const MergeLevel view = level.View();
  const auto credit = [&](const TwoPlyCountCache& cache) {
    std::vector<unsigned long long> totals(2 * n, 0);
    LaunchCreditRoots({&view, 0, n, false}, 3, n, totals.data(), cache);
    EXPECT_EQ(gpu::GetLastError(), gpu::kSuccess);
    std::vector<unsigned long long> counts;
    for (unsigned r = 0; r < n; ++r) {
      EXPECT_EQ(totals[2 * r + 1], 0u);
      counts.push_back(totals[2 * r]);
    }
    return counts;
  };
  EXPECT_EQ(credit(TwoPlyCountCache{}), expected);
  std::vector<unsigned long long> one(kCountCacheEntryWords, 0);
  EXPECT_EQ(credit({one.data(), 1}), expected);
  std::vector<unsigned long long> many(4096 * kCountCacheEntryWords, 0);
  EXPECT_EQ(credit({many.data(), 4096}), expected);
  EXPECT_EQ(credit({many.data(), 4096}), expected);
}

}  // namespace

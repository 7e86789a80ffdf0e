// Side expansion kernels: the first odd frontier below each scenario root.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels_test_support.h"

namespace {

using kernels_test::Children;
using kernels_test::kBlock;
using kernels_test::RunRoot;
using kernels_test::WaveGrid;

class ExpandKernel : public kernels_test::KernelTest {
 protected:
  // Expands `in` with the kernel for its side to move, under `capacity`,
  // into a buffer of `rows` rows (default: capacity) pre-filled with a
  // sentinel; returns the counter.
  unsigned long long Expand(const std::vector<RampBits>& in, unsigned capacity,
                            std::size_t rows = 0) {
    std::memset(&sentinel_, 0xa5, sizeof sentinel_);
    out_.assign(rows != 0 ? rows : capacity, sentinel_);
    unsigned long long counter = 0;
    const bool white = !in.empty() && (in[0].status & status_bits::kWhiteToMove);
    gpu::Launch(white ? ConveyorExpandSideHiKernel : ConveyorExpandSideLoKernel,
                WaveGrid(in.size()), kBlock, in.data(), static_cast<unsigned>(in.size()),
                out_.data(), capacity, &counter);
    return counter;
  }

  bool IsSentinel(const RampBits& row) const {
    return std::memcmp(&row, &sentinel_, sizeof row) == 0;
  }

  std::vector<RampBits> out_;
  RampBits sentinel_{};
};

TEST_F(ExpandKernel, CountsEveryCorpusScenarioAtPlyThree) {
  for (const CorpusEntry& e : Corpus()) {
    SCOPED_TRACE(e.id);
    const std::vector<RampBits> d2 = RunRoot(ScenarioRoot(e)).rows;
    EXPECT_EQ(Expand(d2, 1 << 17), e.expected_d3);
  }
}

// The expected ply-3 rows, built on the host from the ply-2 rows.
std::vector<std::string> ExpectedRows(const std::vector<RampBits>& d2) {
  std::vector<RampBits> rows;
  for (const RampBits& row : d2) {
    for (const Position& c : Children(TemplatedUnpackRamp(row))) {
      rows.push_back(TemplatedPackRamp(c.board, c.ep_mask, c.status));
    }
  }
  return kernels_test::SortedRowBytes(rows.data(), rows.size());
}

TEST_F(ExpandKernel, WritesEachChildOnceInBothHalves) {
  // White to move at ply 2 (Hi kernel), then black to move (Lo kernel).
  for (const CorpusEntry& e : {Corpus()[0], Corpus()[4]}) {
    SCOPED_TRACE(e.id);
    const std::vector<RampBits> d2 = RunRoot(ScenarioRoot(e)).rows;
    ASSERT_EQ(Expand(d2, 1 << 17), e.expected_d3);
    EXPECT_EQ(kernels_test::SortedRowBytes(out_.data(), e.expected_d3), ExpectedRows(d2));
  }
}

TEST_F(ExpandKernel, CapacityBelowTheOutputWritesExactlyCapacityRows) {
  const std::vector<RampBits> d2 = RunRoot(ScenarioRoot(Corpus()[0])).rows;
  const std::vector<std::string> all = ExpectedRows(d2);
  const unsigned capacity = 1000;
  EXPECT_EQ(Expand(d2, capacity, capacity + 64), 8902u);
  for (unsigned i = 0; i < capacity; ++i) {
    const std::string bytes(reinterpret_cast<const char*>(&out_[i]), sizeof(RampBits));
    ASSERT_TRUE(std::binary_search(all.begin(), all.end(), bytes)) << "slot " << i;
  }
  for (std::size_t i = capacity; i < out_.size(); ++i) ASSERT_TRUE(IsSentinel(out_[i])) << i;
}

TEST_F(ExpandKernel, NoRowsLeaveEverythingUntouched) {
  EXPECT_EQ(Expand({}, 16), 0u);
  for (const RampBits& row : out_) EXPECT_TRUE(IsSentinel(row));
}

}  // namespace

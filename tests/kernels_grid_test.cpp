// Grid-stride coverage: every index in [0, n) is visited exactly once,
// whatever the grid, and surplus threads touch nothing.
#include <gtest/gtest.h>

#include <vector>

#include "device/runtime.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels_test_support.h"

namespace {

__global__ void CountVisitsKernel(unsigned int n, unsigned long long* visits) {
  ForEachGridIndex(n, [&](unsigned int i) { atomicAdd(&visits[i], 1ULL); });
}

TEST(GridStride, VisitsEveryIndexOnce) {
  struct Case {
    unsigned n;
    gpu::Dim3 grid;
  };
  using kernels_test::WaveGrid;
  const Case cases[] = {
      {0, WaveGrid(0)},
      {1, WaveGrid(1)},
      {255, WaveGrid(255)},
      {256, WaveGrid(256)},
      {257, WaveGrid(257)},
      {1048576, WaveGrid(1048576)},
      {1048577, WaveGrid(1048577)},
      {3000001, WaveGrid(3000001)},
      {10000, gpu::Dim3{1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // One guard slot past n shows a surplus thread writing.
    std::vector<unsigned long long> visits(c.n + 1, 0);
    gpu::Launch(CountVisitsKernel, c.grid, kernels_test::kBlock, c.n, visits.data());
    for (unsigned i = 0; i < c.n; ++i) ASSERT_EQ(visits[i], 1u) << "index " << i;
    EXPECT_EQ(visits[c.n], 0u);
  }
}

}  // namespace

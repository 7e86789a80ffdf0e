// Shared pieces of the kernel tests: positions from FEN, the launch grid of
// the wave kernels, and the first two kernels of a scenario (ply 2 and
// ply 3 below a root), run through the device layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark/corpus.h"
#include "benchmark/scenario_runner.h"
#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "device/runtime.h"
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/conveyor_kernels.h"
#include "kernels/layout/ramp_bits.h"
#include "launch/conveyor_launch.h"
#include "movegen/host_generator.h"

namespace kernels_test {

// The wave kernels' launch configuration, as the host launches them.
inline gpu::Dim3 WaveGrid(std::size_t n) { return gpu::Dim3{LaunchGrid(n), 1, 1}; }

inline constexpr gpu::Dim3 kBlock{kConveyorBlockThreads, 1, 1};

// Rows two plies below `root` with the root kernel; `total` is counter word 1.
struct RootResult {
  std::vector<RampBits> rows;
  unsigned long long total = 0;
};

inline RootResult RunRoot(const Position& root, unsigned capacity = 65536) {
  RootResult result;
  result.rows.assign(capacity, RampBits{});
  ConveyorCounters counters{};
  gpu::Launch(ConveyorFusedRootKernel, gpu::Dim3{1, 1, 1}, kBlock, root.board, root.ep_mask,
              root.status, result.rows.data(), capacity, counters.words);
  result.total = counters.words[kConveyorD2CountWord];
  result.rows.resize(result.total < capacity ? result.total : capacity);
  return result;
}

// The first odd frontier (ply 3 below `root`), all rows written.
inline std::vector<RampBits> Ply3Frontier(const Position& root) {
  const std::vector<RampBits> d2 = RunRoot(root).rows;
  std::vector<RampBits> out(1 << 17);
  unsigned long long count = 0;
  const auto kernel =
      (root.status & 0x20) ? ConveyorExpandSideHiKernel : ConveyorExpandSideLoKernel;
  gpu::Launch(kernel, WaveGrid(d2.size()), kBlock, d2.data(), static_cast<unsigned>(d2.size()),
              out.data(), static_cast<unsigned>(out.size()), &count);
  EXPECT_LE(count, out.size());
  out.resize(count);
  return out;
}

// Every child of a position, in the generator's order (the generator run
// directly on the host).
inline std::vector<Position> Children(const Position& p) {
  std::vector<Position> children;
  for (const GeneratedChild& child : HostChildren(p)) children.push_back(child.position);
  return children;
}

inline bool SamePosition(const Position& a, const Position& b) {
  return a.board == b.board && a.ep_mask == b.ep_mask && a.status == b.status;
}

// Rows as raw bytes, for comparing frontiers as sets.
inline std::vector<std::string> SortedRowBytes(const RampBits* rows, std::size_t n) {
  std::vector<std::string> bytes;
  for (std::size_t i = 0; i < n; ++i) {
    bytes.emplace_back(reinterpret_cast<const char*>(&rows[i]), sizeof(RampBits));
  }
  std::sort(bytes.begin(), bytes.end());
  return bytes;
}

// Builds and uploads the attack tables once per test program.
class KernelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

}  // namespace kernels_test

#include "host/conveyor_launch.h"

#include <algorithm>

#include "device/runtime.h"
#include "kernels/conveyor_kernels.h"

namespace {

constexpr unsigned kMaxWaveBlocks = 4096;
constexpr gpu::Dim3 kBlock{kConveyorBlockThreads, 1, 1};

gpu::Dim3 Grid(unsigned blocks) { return {blocks, 1, 1}; }

// The kernel of a Lo/Hi pair for positions with `white` to move.
template <class Kernel>
Kernel BySide(bool white, Kernel lo, Kernel hi) {
  return white ? hi : lo;
}

}  // namespace

unsigned LaunchGrid(std::uint64_t n) {
  if (n == 0) return 1;
  return static_cast<unsigned>(std::min<std::uint64_t>(
      (n + kConveyorBlockThreads - 1) / kConveyorBlockThreads, kMaxWaveBlocks));
}

void LaunchFusedRoot(const ConveyorPool& pool, const Position& root, std::uint32_t d2_capacity) {
  gpu::Launch(ConveyorFusedRootKernel, Grid(1), kBlock, root.board, root.ep_mask, root.status,
              pool.d2, d2_capacity, pool.managed_out);
}

void LaunchExpandSide(const ConveyorPool& pool, bool white, std::uint32_t rows,
                      std::uint32_t frontier_cap) {
  const unsigned blocks =
      rows == 0 ? 1 : (rows + kConveyorBlockThreads - 1) / kConveyorBlockThreads;
  gpu::Launch(BySide(white, ConveyorExpandSideLoKernel, ConveyorExpandSideHiKernel), Grid(blocks),
              kBlock, pool.d2, rows, pool.odd_a, frontier_cap,
              pool.managed_out + kConveyorD3CountWord);
}

void LaunchCountMoves(const ConveyorPool& pool, const WaveInput& input) {
  gpu::Launch(ConveyorCountMovesKernel, Grid(input.grid), kBlock, input.rows, input.count,
              pool.total, pool.terminal);
}

void LaunchEmitDescriptors(const ConveyorPool& pool, const WaveInput& input,
                           std::uint32_t desc_cap) {
  gpu::Launch(BySide(input.white, ConveyorEmitDescLoKernel, ConveyorEmitDescHiKernel),
              Grid(input.grid), kBlock, input.rows, input.count, pool.descriptors, desc_cap,
              pool.total);
}

void LaunchCountDescReplies(const ConveyorPool& pool, const WaveInput& input) {
  gpu::Launch(ConveyorCountDescRepliesKernel, Grid(input.grid), kBlock, input.rows,
              pool.descriptors, input.count, pool.total, pool.terminal);
}

// The descriptors' positions are one ply below the rows: the other side moves.
void LaunchAdvanceDescriptors(const ConveyorPool& pool, const WaveInput& input, RampBits* next,
                              std::uint32_t frontier_cap) {
  gpu::Launch(BySide(!input.white, ConveyorAdvanceDescLoKernel, ConveyorAdvanceDescHiKernel),
              Grid(input.grid), kBlock, input.rows, pool.descriptors, input.count, next,
              frontier_cap, pool.total);
}

void LaunchCountTwoPly(const ConveyorPool& pool, const WaveInput& input) {
  gpu::Launch(BySide(input.white, ConveyorCountTwoPlyLoKernel, ConveyorCountTwoPlyHiKernel),
              Grid(input.grid), kBlock, input.rows, input.count, pool.intermediate, pool.total,
              pool.parent_terminal, pool.terminal);
}

/*
 * Turns host-side requests on a merged level into kernel launches, each sized by a grid worked out
 * from the row or index count. Ordering a level takes three launches over one shared bucket array,
 * while expanding and crediting take one launch each. Where a kernel comes in two forms, the side
 * to move picks between them.
 */
#include "launch/merge_launch.h"

#include <algorithm>

#include "kernels/merge_kernels.h"
#include "launch/conveyor_launch.h"
#include "launch/device_error.h"

void LaunchOrderRows(const MergeLevel& level, std::uint32_t indices, std::uint32_t rows,
                     const HashRange& range) {
  // With no rows the bucket limit below would be 0.
  if (rows == 0) return;
  // No more buckets than rows: a small level is put in order at small cost,
  // and the buckets fit in its row slots (two per row).
  const RowOrder order = RowOrderFor(range, std::min<std::uint64_t>(kMaxOrderBuckets, rows));
  unsigned long long* buckets = level.row_slots.words;
  // Counting must start from zero, and the slots still hold what merging left there.
  CheckDevice(gpu::Memset(buckets, 0, std::uint64_t{order.buckets} * 8), "clear perft row order");
  // Sized by indices, not rows, since the merged rows may lie anywhere among them.
  const gpu::Dim3 grid = ConveyorGrid(LaunchGrid(indices));
  gpu::Launch(ConveyorOrderCountKernel, grid, kConveyorBlock, level, indices, order, buckets);
  // Must run between the other two: it turns finished counts into the starts that placing reads.
  gpu::Launch(ConveyorOrderStartsKernel, ConveyorGrid(1), gpu::Dim3{kOrderStartsThreads, 1, 1},
              buckets, order.buckets);
  gpu::Launch(ConveyorOrderPlaceKernel, grid, kConveyorBlock, level, indices, order, buckets);
}

void LaunchExpandMerge(const MergedRows& input, const MergeLevel& out, const HashRange& range) {
  gpu::Launch(BySide(input.white, ConveyorExpandMergeLoKernel, ConveyorExpandMergeHiKernel),
              ConveyorGrid(LaunchGrid(input.count)), kConveyorBlock, *input.level, input.first,
              input.count, out, range);
}

// Four rows per thread: the rows' counts dwarf the block's final adds.
void LaunchCreditRoots(const MergedRows& input, int plies, std::uint32_t roots,
                       unsigned long long* totals, const TwoPlyCountCache& cache) {
  // Rounds up, so 5 rows get 2 threads; widening first keeps the +3 from wrapping.
  const gpu::Dim3 grid = ConveyorGrid(LaunchGrid((std::uint64_t{input.count} + 3) / 4));
  if (plies == 1) {
    gpu::Launch(ConveyorCreditMovesKernel, grid, kConveyorBlock, *input.level, input.first,
                input.count, roots, totals);
    return;
  }
  if (plies == 2) {
    gpu::Launch(BySide(input.white, ConveyorCreditTwoPlyLoKernel, ConveyorCreditTwoPlyHiKernel),
                grid, kConveyorBlock, *input.level, input.first, input.count, roots, totals);
    return;
  }
  gpu::Launch(BySide(input.white, ConveyorCreditThreePlyLoKernel, ConveyorCreditThreePlyHiKernel),
              grid, kConveyorBlock, *input.level, input.first, input.count, roots, totals, cache);
}

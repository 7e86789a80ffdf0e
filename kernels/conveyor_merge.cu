// Merged expansion: the children of a level of distinct positions become
// the next level's distinct positions, each carrying its path entries.
#include "kernels/bodies/conveyor_counters.h"
#include "kernels/bodies/grid_stride.h"
#include "kernels/bodies/merge_emit.h"
#include "kernels/merge_kernels.h"

template <bool Hi>
__device__ void ConveyorExpandMergeImpl(const MergeLevel& parents, unsigned int first,
                                        unsigned int n, const MergeLevel& out,
                                        const HashRange& range) {
  TemplatedMergeEmit emit(parents, out, range);
  const unsigned long long wanted = ChildRangeBits(range);
  unsigned long long done = 0;
  const auto ahead = [&](unsigned int j) {
    if ((parents.child_ranges[first + j] & wanted) != 0) PrefetchRowAt(parents, first + j);
  };
  ForEachGridIndexAhead(n, ahead, [&](unsigned int i) {
    // Once the level has overflowed, the pass is redone on narrower ranges:
    // the rest of its work would be thrown away.
    if (AtomicLoadAcquire(&out.counters[kMergeFull]) != 0) return;
    ++done;
    // A parent expanded before with no child in the range has nothing here.
    if ((parents.child_ranges[first + i] & wanted) == 0) return;
    const unsigned int row = parents.order[first + i];
    emit.parent_entries = parents.heads[row];
    emit.child_ranges = 0;
    TemplatedVisitChildren<Hi>(TemplatedUnpackRamp(parents.rows[row]), emit);
    parents.child_ranges[first + i] = emit.child_ranges;
  });
  emit.Finish();
  AddToCounter(&out.counters[kMergeChildrenRouted], emit.routed);
  AddToCounter(&out.counters[kMergeRowsMade], emit.rows_made);
  AddToCounter(&out.counters[kMergeEntriesMade], emit.entries_made);
  AddToCounter(&out.counters[kMergeParentsDone], done);
}

__global__ void ConveyorExpandMergeLoKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range) {
  ConveyorExpandMergeImpl<false>(parents, first, n, out, range);
}

__global__ void ConveyorExpandMergeHiKernel(MergeLevel parents, unsigned int first, unsigned int n,
                                            MergeLevel out, HashRange range) {
  ConveyorExpandMergeImpl<true>(parents, first, n, out, range);
}

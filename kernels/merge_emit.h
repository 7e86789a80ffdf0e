// Expanding a level of distinct positions into the next with merging: every
// child whose hash lies in the pass's range gets the row of its position in
// the next level, and every path entry of its parent is added to that row.
#pragma once

#include "kernels/child_callback.h"
#include "kernels/merge_insert.h"
#include "movegen/dispatch.h"

struct TemplatedMergeEmit : ForwardingCallback<TemplatedMergeEmit> {
  MergeLevel parents;
  MergeLevel out;
  HashRange range;
  unsigned long long parent_entries = kNoPathEntry;  // the first entry of the parent's list
  unsigned long long routed = 0;

  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    const RampBits row = CanonicalRow(child, child_ep, TemplatedStatusByte<S>());
    const unsigned long long hash = RowHash(row);
    if (!InHashRange(hash, range)) return;
    ++routed;
    const unsigned long long index = FindOrClaimRow(out, row, hash);
    if (index == kNoMergeIndex) return;
    for (unsigned long long e = parent_entries; e != kNoPathEntry; e = parents.entries[e].next)
      AddRootPaths(out, index, EntryRoot(parents.entries[e].key), parents.entries[e].paths);
  }
};

// Merges the children of one position whose side to move is White into
// `emit.out`. The CPU build compiles it once per side, in merge_emit_*.cpp.
template <bool White>
__device__ VARNOCK_SHARED_BODY void TemplatedMergeEmitChildren(const Position& p,
                                                               TemplatedMergeEmit& emit) {
  TemplatedRampDispatchForEachSide<White, TemplatedMergeEmit>(p.status, p.board, p.ep_mask, emit);
}

#define VARNOCK_MERGE_EMIT_INSTANCE_AS(kind, white) \
  kind void TemplatedMergeEmitChildren<white>(const Position&, TemplatedMergeEmit&);
#if VARNOCK_SHARED_INSTANCES
VARNOCK_MERGE_EMIT_INSTANCE_AS(extern template, false)
VARNOCK_MERGE_EMIT_INSTANCE_AS(extern template, true)
#endif

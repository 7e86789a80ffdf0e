// Expanding a level of distinct positions into the next with merging: every
// child whose hash lies in the pass's range gets the row of its position in
// the next level, and every path entry of its parent is added to that row.
#pragma once

#include "kernels/bodies/child_callback.h"
#include "kernels/bodies/merge_insert.h"
#include "movegen/dispatch.h"

// Merges one child into `emit.out`. Out of line in every build: the
// enumeration calls it from dozens of sites in each status, and the inserts'
// loops inlined into all of them make a module that nvcc takes tens of
// minutes and gigabytes to compile. A template, so that a header can hold
// the one definition.
template <class Emit>
__device__ VARNOCK_NOINLINE void MergeChild(Emit& emit, const RampBits& row,
                                            unsigned long long hash) {
  const unsigned long long index = FindOrClaimRow(emit.out, row, hash);
  if (index == kNoMergeIndex) return;
  const PathEntry* entries = emit.parents.entries;
  for (unsigned long long e = emit.parent_entries; e != kNoPathEntry; e = entries[e].next)
    AddRootPaths(emit.out, index, EntryRoot(entries[e].key), entries[e].paths);
}

struct TemplatedMergeEmit : ForwardingCallback<TemplatedMergeEmit> {
  MergeLevel parents;
  MergeLevel out;
  HashRange range;
  unsigned long long parent_entries = kNoPathEntry;  // the first entry of the parent's list
  unsigned long long child_ranges = 0;               // the parent's, as its children come
  unsigned long long routed = 0;

  // A child outside the range costs a hash and no memory access.
  template <BoardStatus S>
  __device__ __forceinline__ void Add(const Board& child, unsigned long long child_ep) {
    const RampBits row = CanonicalRow(child, child_ep, TemplatedStatusByte<S>());
    const unsigned long long hash = RowHash(row);
    child_ranges |= ChildRangeBit(hash);
    if (!InHashRange(hash, range)) return;
    ++routed;
    MergeChild(*this, row, hash);
  }
};

// Merges the children of one position whose side to move is White into
// `emit.out`; compiled once per quarter of the statuses, in the modules
// varnock_quarter_instances generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedMergeEmitChildrenQuarter(const Position& p,
                                                                      TemplatedMergeEmit& emit) {
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, emit);
}

#define VARNOCK_MERGE_EMIT_INSTANCE_AS(kind, white, ep)                              \
  kind __device__ void TemplatedMergeEmitChildrenQuarter<white, ep>(const Position&, \
                                                                    TemplatedMergeEmit&);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_MERGE_EMIT_INSTANCE_AS, extern template)

template <bool White>
__device__ __forceinline__ void TemplatedMergeEmitChildren(const Position& p,
                                                           TemplatedMergeEmit& emit) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedMergeEmitChildrenQuarter<White, decltype(ep)::value>(p, emit);
  });
}

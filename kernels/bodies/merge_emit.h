// Expanding a level of distinct positions into the next with merging: every
// child whose hash lies in the pass's range gets the row of its position in
// the next level, and every path entry of its parent is added to that row.
#pragma once

#include "kernels/bodies/merge_insert.h"
#include "movegen/child_visitor.h"

// Merges every child it is given into `out`.
class TemplatedMergeEmit final : public ChildVisitor {
 public:
  MergeLevel parents;
  MergeLevel out;
  HashRange range;
  unsigned long long parent_entries = kNoPathEntry;  // the first entry of the parent's list
  unsigned long long child_ranges = 0;               // the parent's, as its children come
  unsigned long long routed = 0;

  __device__ TemplatedMergeEmit(const MergeLevel& parents, const MergeLevel& out,
                                const HashRange& range)
      : parents(parents), out(out), range(range) {}

  // A child outside the range costs a hash and no memory access.
  __device__ void Visit(const Board& child, unsigned long long child_ep, unsigned char status,
                        MoveKind) override {
    const RampBits row = CanonicalRow(child, child_ep, status);
    const unsigned long long hash = RowHash(row);
    child_ranges |= ChildRangeBit(hash);
    if (!InHashRange(hash, range)) return;
    ++routed;
    const unsigned long long index = FindOrClaimRow(out, row, hash);
    if (index == kNoMergeIndex) return;
    const PathEntry* entries = parents.entries;
    for (unsigned long long e = parent_entries; e != kNoPathEntry; e = entries[e].next)
      AddRootPaths(out, index, EntryRoot(entries[e].key), entries[e].paths);
  }
};

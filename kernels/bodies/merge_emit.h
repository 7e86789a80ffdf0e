// Expanding a level of distinct positions into the next with merging: every
// child whose hash lies in the pass's range gets the row of its position in
// the next level, and every path entry of its parent is added to that row.
#pragma once

#include "kernels/bodies/merge_insert.h"
#include "kernels/bodies/waiting_queue.h"
#include "movegen/child_visitor.h"

// Merges every child it is given into `out`, the last few when Finish runs.
class TemplatedMergeEmit final : public ChildVisitor {
 public:
  MergeLevel parents;
  MergeLevel out;
  HashRange range;
  unsigned long long parent_entries = kNoPathEntry;  // the first entry of the parent's list
  unsigned long long child_ranges = 0;               // the parent's, as its children come
  unsigned long long routed = 0;
  unsigned long long rows_made = 0;
  unsigned long long entries_made = 0;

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
    // The slots of the child's row and entries are far from the last
    // child's: they are asked for as the child comes, ready for the claims.
    if constexpr (kPrefetchPays) {
      PrefetchForWrite(&out.row_slots.words[HomeSlot(out.row_slots, hash)]);
      const PathEntry* entries = parents.entries;
      for (unsigned long long e = parent_entries; e != kNoPathEntry; e = entries[e].next) {
        const unsigned long long entry_hash = EntryHash(hash, EntryRoot(entries[e].key));
        PrefetchForWrite(&out.entry_slots.words[HomeSlot(out.entry_slots, entry_hash)]);
      }
    }
    waiting_.Push({row, hash, parent_entries}, [&](const Child& c) { Merge(c); });
  }

  // Merges the children still waiting, once the thread's parents have no more.
  __device__ __forceinline__ void Finish() {
    waiting_.Drain([&](const Child& c) { Merge(c); });
  }

 private:
  // A child's row and hash, and the first entry of its parent's list.
  struct Child {
    RampBits row;
    unsigned long long hash;
    unsigned long long parent_entries;
  };

  __device__ __forceinline__ void Merge(const Child& child) {
    const unsigned long long index = FindOrClaimRow(out, child.row, child.hash, rows_made);
    if (index == kNoMergeIndex) return;
    const PathEntry* entries = parents.entries;
    for (unsigned long long e = child.parent_entries; e != kNoPathEntry; e = entries[e].next)
      AddRootPaths(out, index, child.hash, EntryRoot(entries[e].key), entries[e].paths,
                   entries_made);
  }

  WaitingQueue<Child> waiting_;
};

// The per-status bodies behind host_generator.h. Each specialisation is
// compiled in exactly one of the four files the build generates from this
// header (a quarter of the statuses each); every other user sees the
// declarations below.
#pragma once

#include <vector>

#include "movegen/dispatch.h"
#include "movegen/host_generator.h"

// Appends every child of a position with status S to `children`.
template <BoardStatus S>
void HostChildrenOf(const Board& board, Bitboard ep_mask, std::vector<GeneratedChild>& children);

// Paths of the last `depth` plies (1 or 2) from a position with status S;
// with `each`, depth 2 also keeps the replies to each move there. Deeper
// plies walk HostChildrenOf's lists: one enumeration per status fewer to
// compile, and the last two plies are where a host perft spends its time.
template <BoardStatus S>
unsigned long long HostLastPliesOf(const Board& board, Bitboard ep_mask, int depth,
                                   std::vector<unsigned long long>* each = nullptr);

#define VARNOCK_HOST_INSTANCES_AS(kind, v)                                            \
  kind void HostChildrenOf<StatusFromByte(v)>(const Board&, Bitboard,                 \
                                              std::vector<GeneratedChild>&);          \
  kind unsigned long long HostLastPliesOf<StatusFromByte(v)>(                         \
      const Board&, Bitboard, int, std::vector<unsigned long long>*);
#define VARNOCK_HOST_INSTANCES(v) VARNOCK_HOST_INSTANCES_AS(template, v)
#define VARNOCK_EXTERN_HOST_INSTANCES(v) VARNOCK_HOST_INSTANCES_AS(extern template, v)

VARNOCK_LOWER32_STATUSES(VARNOCK_EXTERN_HOST_INSTANCES)
VARNOCK_UPPER32_STATUSES(VARNOCK_EXTERN_HOST_INSTANCES)

namespace host_generator {

// Records every child with its kind.
struct ChildRecorder {
  std::vector<GeneratedChild>& children;

  template <MoveKind Kind, BoardStatus S>
  void AddF(const Board& child, unsigned long long child_ep) {
    children.push_back({Position{child, child_ep, TemplatedStatusByte<S>()}, Kind});
  }
};

// Adds up the reply counts of the last two plies and, when asked, keeps
// each one.
struct ReplySum {
  unsigned long long nodes = 0;
  std::vector<unsigned long long>* each = nullptr;

  void AddReplies(unsigned long long replies) {
    nodes += replies;
    if (each != nullptr) each->push_back(replies);
  }
};

}  // namespace host_generator

template <BoardStatus S>
void HostChildrenOf(const Board& board, Bitboard ep_mask, std::vector<GeneratedChild>& children) {
  host_generator::ChildRecorder recorder{children};
  TemplatedLocalForEach<S>(board, ep_mask, recorder);
}

template <BoardStatus S>
unsigned long long HostLastPliesOf(const Board& board, Bitboard ep_mask, int depth,
                                   std::vector<unsigned long long>* each) {
  if (depth == 1) return TemplatedLocalCountAt<S>(board, ep_mask);
  host_generator::ReplySum sum{0, each};
  TemplatedLocalForEachReplyCount<S>(board, ep_mask, sum);
  return sum.nodes;
}

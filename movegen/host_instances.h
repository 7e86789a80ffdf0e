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

#define VARNOCK_HOST_INSTANCES_AS(kind, v)                            \
  kind void HostChildrenOf<StatusFromByte(v)>(const Board&, Bitboard, \
                                              std::vector<GeneratedChild>&);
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

}  // namespace host_generator

template <BoardStatus S>
void HostChildrenOf(const Board& board, Bitboard ep_mask, std::vector<GeneratedChild>& children) {
  host_generator::ChildRecorder recorder{children};
  TemplatedLocalForEach<S>(board, ep_mask, recorder);
}

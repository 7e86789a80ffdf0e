// The enumeration for callers that do enough with each child for one call
// per child to cost nothing: merging, the three-ply count and the host
// generator. Each hands its children over through a virtual call, so one
// body per quarter of the statuses serves them all, where a body per
// caller would compile the whole generator once more for each.
#pragma once

#include "chess/position.h"
#include "movegen/dispatch.h"
#include "movegen/move_kind.h"

class ChildVisitor {
 public:
  // Once per legal move of the position, in the generator's order.
  __device__ virtual void Visit(const Board& child, unsigned long long child_ep,
                                unsigned char status, MoveKind kind) = 0;

 protected:
  ~ChildVisitor() = default;
};

namespace child_visitor {

// The generator's callback, handing every child to the visitor.
struct Forward {
  ChildVisitor& visitor;

  template <MoveKind Kind, BoardStatus S>
  __device__ __forceinline__ void AddF(const Board& child, unsigned long long child_ep) {
    visitor.Visit(child, child_ep, TemplatedStatusByte<S>(), Kind);
  }
};

}  // namespace child_visitor

// Visits the children of a position whose side to move is White; compiled
// once per quarter of the statuses, in the modules varnock_quarter_instances
// generates.
template <bool White, bool EnPassant>
__device__ VARNOCK_SHARED_BODY void TemplatedVisitChildrenQuarter(const Position& p,
                                                                  ChildVisitor& visitor) {
  child_visitor::Forward forward{visitor};
  TemplatedRampDispatchForEachQuarter<White, EnPassant>(p.status, p.board, p.ep_mask, forward);
}

#define VARNOCK_VISIT_CHILDREN_INSTANCE_AS(kind, white, ep) \
  kind __device__ void TemplatedVisitChildrenQuarter<white, ep>(const Position&, ChildVisitor&);
VARNOCK_FOR_EACH_QUARTER(VARNOCK_VISIT_CHILDREN_INSTANCE_AS, extern template)

template <bool White>
__device__ __forceinline__ void TemplatedVisitChildren(const Position& p, ChildVisitor& visitor) {
  WithEnPassantFlag(p.status, [&](auto ep) {
    TemplatedVisitChildrenQuarter<White, decltype(ep)::value>(p, visitor);
  });
}

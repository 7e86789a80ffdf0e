/*
 * Turns run-time position values into calls on the generator's compile-time specialisations.
 * Enumeration goes from a status switch through a visit object to a recorder that fills a vector,
 * while the counts skip the vector. Perft recurses over the enumerated children and leaves its
 * last plies to the counts.
 */
#include "movegen/host_generator.h"

#include "movegen/child_visitor.h"
#include "movegen/two_ply_count.h"

namespace {

// Records every child with its kind.
class ChildRecorder final : public ChildVisitor {
 public:
  explicit ChildRecorder(std::vector<GeneratedChild>& children) : children_(children) {}

  void Visit(const Board& child, unsigned long long child_ep, unsigned char status,
             MoveKind kind) override {
    children_.push_back({Position{child, child_ep, status}, kind});
  }

 private:
  // Held by reference, so the vector must outlive the recorder.
  std::vector<GeneratedChild>& children_;
};

// Hands the position to the enumeration of its quarter, once the switch
// has a case for its status byte.
struct ChildrenVisit {
  const Position& position;
  ChildRecorder& recorder;

  // Only the side and en-passant flags of S pick the body, so statuses 32 and 47 both run the
  // <true, false> quarter.
  template <BoardStatus S>
  void Run() {
    TemplatedVisitChildrenQuarter<S.WhiteToMove, S.HasEnPassantPawn>(position, recorder);
  }
};

}  // namespace

// A status without a case in the chosen switch never reaches Run, which leaves the vector empty.
std::vector<GeneratedChild> HostChildren(const Position& position, StatusSwitch via) {
  std::vector<GeneratedChild> children;
  ChildRecorder recorder(children);
  ChildrenVisit visit{position, recorder};
  switch (via) {
    case StatusSwitch::Side: TemplatedStatusSwitchAny(position.status, visit); break;
    case StatusSwitch::Lower32: TemplatedStatusSwitchLower32(position.status, visit); break;
    case StatusSwitch::Upper32: TemplatedStatusSwitchUpper32(position.status, visit); break;
    case StatusSwitch::Root: TemplatedStatusSwitchRoot(position.status, visit); break;
  }
  return children;
}

unsigned long long HostMoveCount(const Position& position) {
  return TemplatedRampDispatchCount(position.status, position.board, position.ep_mask);
}

TwoPlySums HostTwoPlyCount(const Position& position) {
  TwoPlySums sums;
  // The side is a template argument, hence the run-time branch.
  if (position.status & status_bits::kWhiteToMove)
    TemplatedTwoPlyCount<true>(position, sums);
  else
    TemplatedTwoPlyCount<false>(position, sums);
  return sums;
}

// Depth 4 expands two plies here, then sums `replies` at each grandchild; a position without
// children adds 0.
unsigned long long HostPerft(const Position& position, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return HostMoveCount(position);
  if (depth == 2) return HostTwoPlyCount(position).replies;
  unsigned long long nodes = 0;
  for (const GeneratedChild& child : HostChildren(position))
    nodes += HostPerft(child.position, depth - 1);
  return nodes;
}

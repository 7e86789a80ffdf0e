#include "movegen/host_generator.h"

#include "movegen/host_instances.h"
#include "movegen/two_ply_count.h"

namespace {

struct ChildrenVisit {
  const Position& position;
  std::vector<GeneratedChild>& children;

  template <BoardStatus S>
  void Run() {
    HostChildrenOf<S>(position.board, position.ep_mask, children);
  }
};

}  // namespace

std::vector<GeneratedChild> HostChildren(const Position& position, StatusSwitch via) {
  std::vector<GeneratedChild> children;
  ChildrenVisit visit{position, children};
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
  if (position.status & status_bits::kWhiteToMove)
    TemplatedTwoPlyCount<true>(position, sums);
  else
    TemplatedTwoPlyCount<false>(position, sums);
  return sums;
}

unsigned long long HostPerft(const Position& position, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return HostMoveCount(position);
  if (depth == 2) return HostTwoPlyCount(position).replies;
  unsigned long long nodes = 0;
  for (const GeneratedChild& child : HostChildren(position))
    nodes += HostPerft(child.position, depth - 1);
  return nodes;
}

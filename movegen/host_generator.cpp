#include "movegen/host_generator.h"

#include "movegen/host_instances.h"

namespace {

struct ChildrenVisit {
  const Position& position;
  std::vector<GeneratedChild>& children;

  template <BoardStatus S>
  void Run() {
    HostChildrenOf<S>(position.board, position.ep_mask, children);
  }
};

struct LastPliesVisit {
  const Position& position;
  int depth;
  std::vector<unsigned long long>* each = nullptr;
  unsigned long long nodes = 0;

  template <BoardStatus S>
  void Run() {
    nodes = HostLastPliesOf<S>(position.board, position.ep_mask, depth, each);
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

std::vector<unsigned long long> HostReplyCounts(const Position& position) {
  std::vector<unsigned long long> replies;
  LastPliesVisit visit{position, 2, &replies};
  TemplatedStatusSwitchAny(position.status, visit);
  return replies;
}

unsigned long long HostPerft(const Position& position, int depth) {
  if (depth <= 0) return 1;
  if (depth > 2) {
    unsigned long long nodes = 0;
    for (const GeneratedChild& child : HostChildren(position))
      nodes += HostPerft(child.position, depth - 1);
    return nodes;
  }
  LastPliesVisit visit{position, depth};
  TemplatedStatusSwitchAny(position.status, visit);
  return visit.nodes;
}

// The generator on the host, compiled once for all kernel tests.
#include "kernels_test_support.h"

#include "kernels/child_callback.h"
#include "movegen/dispatch.h"

namespace kernels_test {
namespace {

// Collects a position's children on the host by running the generator with a callback that appends
// to a vector. The status of a child is a template argument there and is turned back into a byte
// for storage.
struct ChildRecorder : ForwardingCallback<ChildRecorder> {
  std::vector<RampPosition>* children;

  template <BoardStatus S>
  void Add(const Board& child, unsigned long long child_ep) {
    children->push_back(RampPosition{child, child_ep, TemplatedStatusByte<S>()});
  }
};

}  // namespace

std::vector<RampPosition> Children(const RampPosition& p) {
  std::vector<RampPosition> children;
  ChildRecorder recorder{{}, &children};
  // The side to move is a template argument of the dispatch, so the run-time bit has to choose
  // between two instantiations.
  if (p.status & status_bits::kWhiteToMove) {
    TemplatedRampDispatchForEachSide<true, ChildRecorder>(p.status, p.board, p.ep_mask, recorder);
  } else {
    TemplatedRampDispatchForEachSide<false, ChildRecorder>(p.status, p.board, p.ep_mask, recorder);
  }
  return children;
}

unsigned long long LegalMoveCount(const RampPosition& p) {
  return TemplatedRampDispatchCount(p.status, p.board, p.ep_mask);
}

}  // namespace kernels_test

// Common base of the conveyor's generator callbacks.
#pragma once

#include "chess/board.h"
#include "device/qualifiers.h"
#include "movegen/move_kind.h"

// The generator calls AddF<Kind, S> once per legal move. No
// conveyor callback needs the kind, so every AddF forwards to the derived
// class's Add<S> unchanged.
template <class Derived>
struct ForwardingCallback {
  template <MoveKind, BoardStatus S>
  __device__ __forceinline__ void AddF(const Board& child, unsigned long long child_ep) {
    static_cast<Derived*>(this)->template Add<S>(child, child_ep);
  }
};

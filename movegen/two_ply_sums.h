// What the generator's two-ply count adds up, apart from the generator
// itself so that host callers can hold it without compiling the generator.
#pragma once

#include "device/qualifiers.h"

// The children of the positions counted, their legal replies, and the
// children without one. One object may serve many positions: its sums then
// run across them.
struct TwoPlySums {
  unsigned long long children = 0;
  unsigned long long replies = 0;
  unsigned long long childless = 0;

  __device__ __forceinline__ void AddReplies(unsigned long long r) {
    ++children;
    replies += r;
    childless += r == 0;
  }
};

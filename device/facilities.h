// Device-code facilities used by the kernels and the move generator:
// qualifiers, thread and block indices, 64-bit atomic add, population count,
// find-first-set, read-only loads, static block-shared memory and the
// block-wide barrier; and AtomicLoad, for words other threads change
// atomically while a kernel runs.
//
// Under nvcc they are CUDA's own. Under a plain C++ compiler the stand-in
// supplies them with the same spelling, so kernel sources are CUDA C++ that
// either compiler accepts.
#pragma once

#include "device/qualifiers.h"

#if !defined(__CUDACC__)
#include "device/cpu/standin_facilities.h"
#endif

#if defined(__CUDACC__)
// A volatile load goes to the L2 cache, where the atomics are.
__device__ __forceinline__ unsigned long long AtomicLoad(const unsigned long long* address) {
  return *static_cast<const volatile unsigned long long*>(address);
}
#endif

// Two bit operations the move generator leans on: dealing bits onto a mask
// (BMI2's PDEP) and OR-ing a value into the words a set names (AVX-512's
// masked vector OR). Each is one instruction on some host processors and a
// loop elsewhere. Part of device/facilities.h, which includes it.
#pragma once

// The low bits of `bits` dealt, lowest first, onto the set bits of `mask`:
// bit k of `bits` lands on the k-th lowest set bit of mask.
__device__ __forceinline__ unsigned long long DepositBitsLoop(unsigned long long bits,
                                                              unsigned long long mask) {
  unsigned long long deposited = 0;
  for (; bits && mask; bits >>= 1, mask &= mask - 1)
    if (bits & 1) deposited |= mask & (0 - mask);
  return deposited;
}

// words[s] |= value for every set bit s of `set`.
__device__ __forceinline__ void ScatterOrLoop(unsigned (&words)[64], unsigned long long set,
                                              unsigned value) {
  for (; set; set &= set - 1) words[__ffsll(static_cast<long long>(set)) - 1] |= value;
}

#if defined(__CUDACC__)
// The GPU has neither instruction.
__device__ __forceinline__ unsigned long long DepositBits(unsigned long long bits,
                                                          unsigned long long mask) {
  return DepositBitsLoop(bits, mask);
}

__device__ __forceinline__ void ScatterOr(unsigned (&words)[64], unsigned long long set,
                                          unsigned value) {
  ScatterOrLoop(words, set, value);
}
#else
#include "device/cpu/standin_bit_instructions.h"
#endif

// Bit operations on 64-bit sets. Every loop over a set takes the lowest set
// bit first, so squares are visited in ascending order.
#pragma once

#include "chess/board.h"
#include "device/facilities.h"

// Index of the lowest set bit; x must not be 0. Saying so lets the compiler
// drop the zero case of the bit scan, several instructions on every use.
__device__ __forceinline__ unsigned long long TemplatedCudaTzcnt64(Bitboard x) {
  if (x == 0) VARNOCK_UNREACHABLE();
  return static_cast<unsigned long long>(__ffsll(static_cast<long long>(x)) - 1);
}

__device__ __forceinline__ unsigned long long TemplatedCudaPopcount64(Bitboard x) {
  return static_cast<unsigned long long>(__popcll(x));
}

// The lowest set bit alone.
__device__ __forceinline__ Bitboard TemplatedCudaBlsi64(Bitboard x) { return x & (0 - x); }

// x without its lowest set bit.
__device__ __forceinline__ Bitboard TemplatedCudaBlsr64(Bitboard x) { return x & (x - 1); }

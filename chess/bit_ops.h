// Bit operations on 64-bit sets. Every loop over a set takes the lowest set
// bit first, so squares are visited in ascending order.
#pragma once

#include "chess/board.h"
#include "device/facilities.h"

// Host code on a processor with BMI2 has PDEP; the GPU has none.
#if defined(__BMI2__) && !defined(__CUDA_ARCH__)
#define VARNOCK_HAS_PDEP 1
#else
#define VARNOCK_HAS_PDEP 0
#endif
// Host code on a processor with AVX-512 has masked vector ORs.
#if defined(__AVX512F__) && !defined(__CUDA_ARCH__)
#define VARNOCK_HAS_AVX512 1
#else
#define VARNOCK_HAS_AVX512 0
#endif
#if VARNOCK_HAS_PDEP || VARNOCK_HAS_AVX512
#include <immintrin.h>
#endif

// Index of the lowest set bit; x must not be 0. Saying so lets the compiler
// drop the zero case of the bit scan, several instructions on every use.
__device__ __forceinline__ unsigned long long TemplatedCudaTzcnt64(Bitboard x) {
  if (x == 0) __builtin_unreachable();
  return static_cast<unsigned long long>(__ffsll(static_cast<long long>(x)) - 1);
}

__device__ __forceinline__ unsigned long long TemplatedCudaPopcount64(Bitboard x) {
  return static_cast<unsigned long long>(__popcll(x));
}

// The lowest set bit alone.
__device__ __forceinline__ Bitboard TemplatedCudaBlsi64(Bitboard x) { return x & (0 - x); }

// x without its lowest set bit.
__device__ __forceinline__ Bitboard TemplatedCudaBlsr64(Bitboard x) { return x & (x - 1); }

// The low bits of `bits` dealt, lowest first, onto the set bits of `mask`:
// bit k of `bits` lands on the k-th lowest set bit of mask.
__device__ __forceinline__ Bitboard TemplatedDepositBitsLoop(unsigned long long bits,
                                                             Bitboard mask) {
  Bitboard deposited = 0;
  for (; bits && mask; bits >>= 1, mask = TemplatedCudaBlsr64(mask))
    if (bits & 1) deposited |= TemplatedCudaBlsi64(mask);
  return deposited;
}

// The same, one instruction where the processor has BMI2's PDEP.
__device__ __forceinline__ Bitboard TemplatedDepositBits(unsigned long long bits, Bitboard mask) {
#if VARNOCK_HAS_PDEP
  return _pdep_u64(bits, mask);
#else
  return TemplatedDepositBitsLoop(bits, mask);
#endif
}

// words[s] |= flag for every square s of `squares`.
__device__ __forceinline__ void TemplatedScatterFlagLoop(unsigned (&words)[64], Bitboard squares,
                                                         unsigned flag) {
  for (; squares; squares = TemplatedCudaBlsr64(squares))
    words[TemplatedCudaTzcnt64(squares)] |= flag;
}

// The same without a branch where the host has AVX-512: four masked ORs of
// sixteen words. The loop's exit, after a varying number of squares, is
// mispredicted about once a call, and the sibling count makes about ten
// calls per position.
__device__ __forceinline__ void TemplatedScatterFlag(unsigned (&words)[64], Bitboard squares,
                                                     unsigned flag) {
#if VARNOCK_HAS_AVX512
  const __m512i flags = _mm512_set1_epi32(static_cast<int>(flag));
  for (int i = 0; i < 4; ++i) {
    void* block = words + 16 * i;
    const __m512i old = _mm512_loadu_si512(block);
    _mm512_storeu_si512(
        block, _mm512_mask_or_epi32(old, static_cast<__mmask16>(squares >> 16 * i), old, flags));
  }
#else
  TemplatedScatterFlagLoop(words, squares, flag);
#endif
}

// The stand-in's DepositBits and ScatterOr: the host processor's own
// instruction where the build targets one that runs it fast, the loop
// otherwise.
#pragma once

// BMI2's PDEP. MSVC never defines __BMI2__, but its /arch:AVX2 defines
// __AVX2__, and every processor with AVX2 has BMI2. AMD's Zen and Zen 2
// run PDEP in microcode, at tens of cycles per bit of the mask: a build
// tuned for them takes the loop.
#if (defined(__BMI2__) && !defined(__znver1__) && !defined(__znver2__)) || \
    (defined(_MSC_VER) && defined(__AVX2__))
#define VARNOCK_HOST_PDEP 1
#else
#define VARNOCK_HOST_PDEP 0
#endif
// AVX-512's masked vector OR, or AVX2's compare and OR.
#if defined(__AVX512F__)
#define VARNOCK_HOST_AVX512 1
#else
#define VARNOCK_HOST_AVX512 0
#endif
#if defined(__AVX2__)
#define VARNOCK_HOST_AVX2 1
#else
#define VARNOCK_HOST_AVX2 0
#endif
#if VARNOCK_HOST_PDEP || VARNOCK_HOST_AVX512 || VARNOCK_HOST_AVX2
#include <immintrin.h>
#endif

__forceinline__ unsigned long long DepositBits(unsigned long long bits, unsigned long long mask) {
#if VARNOCK_HOST_PDEP
  return _pdep_u64(bits, mask);
#else
  return DepositBitsLoop(bits, mask);
#endif
}

// With AVX-512, four masked ORs of sixteen words and no branch; with AVX2,
// eight ORs of eight words, each word's bit of `set` spread to a lane mask.
// The loop's exit, after a varying number of bits, is mispredicted about
// once a call, and the sibling count makes about ten calls per position.
__forceinline__ void ScatterOr(unsigned (&words)[64], unsigned long long set, unsigned value) {
#if VARNOCK_HOST_AVX512
  const __m512i values = _mm512_set1_epi32(static_cast<int>(value));
  for (int i = 0; i < 4; ++i) {
    void* block = words + 16 * i;
    const __m512i old = _mm512_loadu_si512(block);
    _mm512_storeu_si512(
        block, _mm512_mask_or_epi32(old, static_cast<__mmask16>(set >> 16 * i), old, values));
  }
#elif VARNOCK_HOST_AVX2
  const __m256i values = _mm256_set1_epi32(static_cast<int>(value));
  const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (int i = 0; i < 8; ++i) {
    auto* block = reinterpret_cast<__m256i*>(words + 8 * i);
    const __m256i byte = _mm256_set1_epi32(static_cast<int>((set >> 8 * i) & 0xFF));
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_and_si256(byte, lane_bits), lane_bits);
    _mm256_storeu_si256(block,
                        _mm256_or_si256(_mm256_loadu_si256(block), _mm256_and_si256(hit, values)));
  }
#else
  ScatterOrLoop(words, set, value);
#endif
}

// Status dispatch: the one place where a runtime status byte becomes the
// BoardStatus argument of a generator specialisation. Each function is a
// switch with one direct call per status it covers; a byte outside its cases
// counts 0 or delivers no child.
//
// Enumeration is split at bit 5 (the side to move): Lower32 covers 0..31
// (black to move), Upper32 32..63 (white to move), so an enumerating kernel
// carries only the 32 specialisations of its side.
#pragma once

#include "chess/board.h"
#include "device/facilities.h"
#include "movegen/generator.h"

#define VARNOCK_STATUS_CASES_4(CASE, v) CASE(v) CASE(v + 1) CASE(v + 2) CASE(v + 3)
#define VARNOCK_STATUS_CASES_16(CASE, v)                                  \
  VARNOCK_STATUS_CASES_4(CASE, v)                                         \
  VARNOCK_STATUS_CASES_4(CASE, v + 4) VARNOCK_STATUS_CASES_4(CASE, v + 8) \
      VARNOCK_STATUS_CASES_4(CASE, v + 12)
#define VARNOCK_STATUS_CASES_32(CASE, v) \
  VARNOCK_STATUS_CASES_16(CASE, v) VARNOCK_STATUS_CASES_16(CASE, v + 16)

#define VARNOCK_COUNT_CASE(v) \
  case v:                     \
    return TemplatedLocalCountAt<StatusFromByte(v)>(b, ep_mask);
#define VARNOCK_FOR_EACH_CASE(v)                                  \
  case v:                                                         \
    TemplatedLocalForEach<StatusFromByte(v), CB>(b, ep_mask, cb); \
    return;

__device__ __forceinline__ unsigned long long TemplatedRampDispatchCount(
    unsigned char status, const Board& b, unsigned long long ep_mask) {
  switch (status) {
    VARNOCK_STATUS_CASES_32(VARNOCK_COUNT_CASE, 0)
    VARNOCK_STATUS_CASES_32(VARNOCK_COUNT_CASE, 32)
    default:
      return 0;
  }
}

template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachLower32(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    CB& cb) {
  switch (status) {
    VARNOCK_STATUS_CASES_32(VARNOCK_FOR_EACH_CASE, 0)
    default:
      return;
  }
}

template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachUpper32(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    CB& cb) {
  switch (status) {
    VARNOCK_STATUS_CASES_32(VARNOCK_FOR_EACH_CASE, 32)
    default:
      return;
  }
}

template <bool White, class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachSide(unsigned char status,
                                                                 const Board& b,
                                                                 unsigned long long ep_mask,
                                                                 CB& cb) {
  if constexpr (White)
    TemplatedRampDispatchForEachUpper32<CB>(status, b, ep_mask, cb);
  else
    TemplatedRampDispatchForEachLower32<CB>(status, b, ep_mask, cb);
}

// The statuses a root position can have: every accepted root status is
// among them.
template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEach(unsigned char status, const Board& b,
                                                             unsigned long long ep_mask, CB& cb) {
  switch (status) {
    VARNOCK_FOR_EACH_CASE(0)
    VARNOCK_FOR_EACH_CASE(3)
    VARNOCK_FOR_EACH_CASE(7)
    VARNOCK_FOR_EACH_CASE(11)
    VARNOCK_FOR_EACH_CASE(12)
    VARNOCK_FOR_EACH_CASE(15)
    VARNOCK_FOR_EACH_CASE(16)
    VARNOCK_FOR_EACH_CASE(31)
    VARNOCK_STATUS_CASES_16(VARNOCK_FOR_EACH_CASE, 32)
    VARNOCK_FOR_EACH_CASE(48)
    VARNOCK_FOR_EACH_CASE(51)
    VARNOCK_FOR_EACH_CASE(55)
    VARNOCK_FOR_EACH_CASE(59)
    VARNOCK_FOR_EACH_CASE(63)
    default:
      return;
  }
}

#undef VARNOCK_FOR_EACH_CASE
#undef VARNOCK_COUNT_CASE
#undef VARNOCK_STATUS_CASES_32
#undef VARNOCK_STATUS_CASES_16
#undef VARNOCK_STATUS_CASES_4

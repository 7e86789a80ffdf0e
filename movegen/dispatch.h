// Status dispatch: the one place where a runtime status byte becomes the
// BoardStatus argument of a generator specialisation. Each switch has one
// direct call per status it covers; a byte outside its cases counts 0 or
// delivers no child.
//
// Enumeration is split at bit 5 (the side to move): Lower32 covers 0..31
// (black to move), Upper32 32..63 (white to move), so an enumerating kernel
// carries only the 32 specialisations of its side.
#pragma once

#include <type_traits>

#include "chess/board.h"
#include "device/facilities.h"
#include "movegen/count_instances.h"
#include "movegen/generator.h"
#include "movegen/status_cases.h"

// The switches below call visit.template Run<S>() with the specialisation
// of the status byte, or nothing for a byte outside their cases.
#define VARNOCK_VISIT_CASE(v) \
  case v: visit.template Run<StatusFromByte(v)>(); return;

template <class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchLower32(unsigned char status, Visit& visit) {
  switch (status) {
    VARNOCK_LOWER32_STATUSES(VARNOCK_VISIT_CASE)
    default: return;
  }
}

template <class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchUpper32(unsigned char status, Visit& visit) {
  switch (status) {
    VARNOCK_UPPER32_STATUSES(VARNOCK_VISIT_CASE)
    default: return;
  }
}

template <class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchRoot(unsigned char status, Visit& visit) {
  switch (status) {
    VARNOCK_ROOT_STATUSES(VARNOCK_VISIT_CASE)
    default: return;
  }
}

// The half of the side to move, chosen at compile time.
template <bool White, class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchSide(unsigned char status, Visit& visit) {
  if constexpr (White)
    TemplatedStatusSwitchUpper32(status, visit);
  else
    TemplatedStatusSwitchLower32(status, visit);
}

// A quarter: the side to move and the en-passant flag fixed, 16 cases. An
// enumerating body is compiled once per quarter, in four modules.
template <bool White, bool EnPassant, class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchQuarter(unsigned char status, Visit& visit) {
  constexpr unsigned kFirst = 32 * White + 16 * EnPassant;
  switch (status) {
    VARNOCK_STATUSES_16(VARNOCK_VISIT_CASE, kFirst)
    default: return;
  }
}

// Calls run(std::bool_constant<f>{}) with f the byte's en-passant flag: the
// choice between the two quarters of a side.
template <class Run>
__device__ __forceinline__ void WithEnPassantFlag(unsigned char status, Run run) {
  if (status & status_bits::kHasEnPassantPawn)
    run(std::true_type{});
  else
    run(std::false_type{});
}

// Any of the 64 statuses: the half is chosen by the byte's side bit.
template <class Visit>
__device__ __forceinline__ void TemplatedStatusSwitchAny(unsigned char status, Visit& visit) {
  if (status & status_bits::kWhiteToMove)
    TemplatedStatusSwitchUpper32(status, visit);
  else
    TemplatedStatusSwitchLower32(status, visit);
}

#undef VARNOCK_VISIT_CASE

// The visits below keep each status's specialisation out of line, one
// function per status: a switch that inlined all of them would be one huge
// function, which the optimiser takes a third longer to compile, and the
// call is made once per position.

// Visit that enumerates one position with the status's specialisation.
template <class CB>
struct TemplatedForEachVisit {
  const Board& b;
  unsigned long long ep_mask;
  CB& cb;

  template <BoardStatus S>
  __device__ VARNOCK_NOINLINE void Run() {
    TemplatedLocalForEach<S, CB>(b, ep_mask, cb);
  }
};

// Visit that counts the replies to every move of one position with the
// status's specialisation.
template <class Sink>
struct TemplatedReplyCountVisit {
  const Board& b;
  unsigned long long ep_mask;
  Sink& sink;

  template <BoardStatus S>
  __device__ VARNOCK_NOINLINE void Run() {
    TemplatedLocalForEachReplyCount<S, Sink>(b, ep_mask, sink);
  }
};

#define VARNOCK_COUNT_CASE(v) \
  case v: return TemplatedLocalCountAt<StatusFromByte(v)>(b, ep_mask);

__device__ __forceinline__ unsigned long long TemplatedRampDispatchCount(
    unsigned char status, const Board& b, unsigned long long ep_mask) {
  switch (status) {
    VARNOCK_LOWER32_STATUSES(VARNOCK_COUNT_CASE)
    VARNOCK_UPPER32_STATUSES(VARNOCK_COUNT_CASE)
    default: return 0;
  }
}

#undef VARNOCK_COUNT_CASE

template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachLower32(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    CB& cb) {
  TemplatedForEachVisit<CB> visit{b, ep_mask, cb};
  TemplatedStatusSwitchLower32(status, visit);
}

template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachUpper32(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    CB& cb) {
  TemplatedForEachVisit<CB> visit{b, ep_mask, cb};
  TemplatedStatusSwitchUpper32(status, visit);
}

template <bool White, class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachSide(unsigned char status,
                                                                 const Board& b,
                                                                 unsigned long long ep_mask,
                                                                 CB& cb) {
  TemplatedForEachVisit<CB> visit{b, ep_mask, cb};
  TemplatedStatusSwitchSide<White>(status, visit);
}

template <bool White, bool EnPassant, class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachQuarter(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    CB& cb) {
  TemplatedForEachVisit<CB> visit{b, ep_mask, cb};
  TemplatedStatusSwitchQuarter<White, EnPassant>(status, visit);
}

template <bool White, bool EnPassant, class Sink>
__device__ __forceinline__ void TemplatedRampDispatchReplyCountQuarter(unsigned char status,
                                                                       const Board& b,
                                                                       unsigned long long ep_mask,
                                                                       Sink& sink) {
  TemplatedReplyCountVisit<Sink> visit{b, ep_mask, sink};
  TemplatedStatusSwitchQuarter<White, EnPassant>(status, visit);
}

// The replies to every move of a position whose side to move is White.
template <bool White, class Sink>
__device__ __forceinline__ void TemplatedRampDispatchReplyCountSide(unsigned char status,
                                                                    const Board& b,
                                                                    unsigned long long ep_mask,
                                                                    Sink& sink) {
  TemplatedReplyCountVisit<Sink> visit{b, ep_mask, sink};
  TemplatedStatusSwitchSide<White>(status, visit);
}

// Any of the 64 statuses: the half is chosen by the byte's side bit.
template <class CB>
__device__ __forceinline__ void TemplatedRampDispatchForEachStatus(unsigned char status,
                                                                   const Board& b,
                                                                   unsigned long long ep_mask,
                                                                   CB& cb) {
  TemplatedForEachVisit<CB> visit{b, ep_mask, cb};
  TemplatedStatusSwitchAny(status, visit);
}

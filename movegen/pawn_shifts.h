// Pawn shifts and the pin pruning of pawn moves, templated on the pawns'
// colour (White true for white).
//
// Forward is towards rank 8 for white and rank 1 for black; left is towards
// the a-file for both colours. With h1 = bit 0 and a1 = bit 7 a step towards
// the a-file is +1 bit, so a white pawn captures left with +9 and right with
// +7, a black one left with -7 and right with -9. Squares that would cross
// a file edge are dropped before the shift.
#pragma once

#include "chess/board.h"
#include "device/facilities.h"

namespace pawn_masks {
inline constexpr Bitboard kFileA = 0x8080808080808080ULL;
inline constexpr Bitboard kFileH = 0x0101010101010101ULL;
}  // namespace pawn_masks

template <bool White>
__device__ __forceinline__ Bitboard Pawn_Forward(Bitboard squares) {
  return White ? squares << 8 : squares >> 8;
}
template <bool White>
__device__ __forceinline__ Bitboard Pawn_Forward2(Bitboard squares) {
  return White ? squares << 16 : squares >> 16;
}
template <bool White>
__device__ __forceinline__ Bitboard Pawn_Backward(Bitboard squares) {
  return Pawn_Forward<!White>(squares);
}
template <bool White>
__device__ __forceinline__ Bitboard Pawn_Backward2(Bitboard squares) {
  return Pawn_Forward2<!White>(squares);
}

template <bool White>
__device__ __forceinline__ Bitboard Pawn_AttackLeft(Bitboard pawns) {
  pawns &= ~pawn_masks::kFileA;
  return White ? pawns << 9 : pawns >> 7;
}
template <bool White>
__device__ __forceinline__ Bitboard Pawn_AttackRight(Bitboard pawns) {
  pawns &= ~pawn_masks::kFileH;
  return White ? pawns << 7 : pawns >> 9;
}
// The squares from which a pawn captures onto the given targets.
template <bool White>
__device__ __forceinline__ Bitboard Pawn_InvertLeft(Bitboard targets) {
  targets &= ~pawn_masks::kFileH;
  return White ? targets >> 9 : targets << 7;
}
template <bool White>
__device__ __forceinline__ Bitboard Pawn_InvertRight(Bitboard targets) {
  targets &= ~pawn_masks::kFileA;
  return White ? targets >> 7 : targets << 9;
}

namespace Movelist {

// Each pruning removes the pawns that stand on the pin mask but whose move in
// its direction would leave the mask; pawns off the mask stay. Captures are
// pruned with the diagonal pins, advances with the rank-and-file pins.
template <bool White>
__device__ __forceinline__ void Pawn_PruneLeft(Bitboard& pawns, Bitboard pin) {
  const Bitboard pinned = pawns & pin;
  pawns = (pawns & ~pin) | (pinned & Pawn_InvertLeft<White>(Pawn_AttackLeft<White>(pinned) & pin));
}
template <bool White>
__device__ __forceinline__ void Pawn_PruneRight(Bitboard& pawns, Bitboard pin) {
  const Bitboard pinned = pawns & pin;
  pawns =
      (pawns & ~pin) | (pinned & Pawn_InvertRight<White>(Pawn_AttackRight<White>(pinned) & pin));
}
template <bool White>
__device__ __forceinline__ void Pawn_PruneMove(Bitboard& pawns, Bitboard pin) {
  const Bitboard pinned = pawns & pin;
  pawns = (pawns & ~pin) | (pinned & Pawn_Backward<White>(Pawn_Forward<White>(pinned) & pin));
}
template <bool White>
__device__ __forceinline__ void Pawn_PruneMove2(Bitboard& pawns, Bitboard pin) {
  const Bitboard pinned = pawns & pin;
  pawns = (pawns & ~pin) | (pinned & Pawn_Backward2<White>(Pawn_Forward2<White>(pinned) & pin));
}
// An en-passant capture moves the pawn like an ordinary capture.
template <bool White>
__device__ __forceinline__ void Pawn_PruneLeftEP(Bitboard& pawns, Bitboard pin) {
  Pawn_PruneLeft<White>(pawns, pin);
}
template <bool White>
__device__ __forceinline__ void Pawn_PruneRightEP(Bitboard& pawns, Bitboard pin) {
  Pawn_PruneRight<White>(pawns, pin);
}

}  // namespace Movelist

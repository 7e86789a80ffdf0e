// Attack lookups of the move generator and the knight set operations.
//
// King and knight sets and the magic slider sets come from the runtime
// tables (chess/attack_tables.h), addressed by square index.
#pragma once

#include "chess/attack_tables.h"
#include "chess/bit_ops.h"
#include "chess/board.h"
#include "device/facilities.h"

namespace Chess_Lookup {
namespace Lookup_CudaMagic {

__device__ __forceinline__ Bitboard King(unsigned long long square) {
  return sqKingAttacks(static_cast<unsigned char>(square));
}
__device__ __forceinline__ Bitboard Knight(unsigned long long square) {
  return sqKnightAttacks(static_cast<unsigned char>(square));
}
__device__ __forceinline__ Bitboard Rook(unsigned long long square, Bitboard occupancy) {
  return MoveGeneratorBitboard::rookAttacks(1ULL << square, occupancy);
}
__device__ __forceinline__ Bitboard Bishop(unsigned long long square, Bitboard occupancy) {
  return MoveGeneratorBitboard::bishopAttacks(1ULL << square, occupancy);
}

// The squares the slider reaches once the first piece on each of its rays is
// taken away: a piece behind a single blocker shows up here.
__device__ __forceinline__ Bitboard Rook_Xray(unsigned long long square, Bitboard occupancy) {
  const Bitboard blockers = Rook(square, occupancy) & occupancy;
  return Rook(square, occupancy ^ blockers);
}
__device__ __forceinline__ Bitboard Bishop_Xray(unsigned long long square, Bitboard occupancy) {
  const Bitboard blockers = Bishop(square, occupancy) & occupancy;
  return Bishop(square, occupancy ^ blockers);
}

}  // namespace Lookup_CudaMagic
}  // namespace Chess_Lookup

// Union of the knight table entries of every knight in the set.
__device__ __forceinline__ Bitboard TemplatedKnightAttacksFromSetLookup(Bitboard knights) {
  Bitboard attacks = 0;
  for (; knights; knights = TemplatedCudaBlsr64(knights))
    attacks |= Chess_Lookup::Lookup_CudaMagic::Knight(TemplatedCudaTzcnt64(knights));
  return attacks;
}

// Number of (knight, target) pairs with the target a jump away and inside
// `targets`. Each jump shifts the whole set by its bit distance (+1 bit is
// one file towards a) after dropping the knights the jump would carry across
// a file edge; ranks fall off the word by themselves.
__device__ __forceinline__ unsigned long long TemplatedKnightMoveCountFromSet(Bitboard knights,
                                                                              Bitboard targets) {
  constexpr Bitboard kNotA = ~0x8080808080808080ULL;
  constexpr Bitboard kNotAB = ~0xc0c0c0c0c0c0c0c0ULL;
  constexpr Bitboard kNotH = ~0x0101010101010101ULL;
  constexpr Bitboard kNotGH = ~0x0303030303030303ULL;
  return TemplatedCudaPopcount64(((knights & kNotA) << 17) & targets) +
         TemplatedCudaPopcount64(((knights & kNotH) << 15) & targets) +
         TemplatedCudaPopcount64(((knights & kNotAB) << 10) & targets) +
         TemplatedCudaPopcount64(((knights & kNotGH) << 6) & targets) +
         TemplatedCudaPopcount64(((knights & kNotAB) >> 6) & targets) +
         TemplatedCudaPopcount64(((knights & kNotGH) >> 10) & targets) +
         TemplatedCudaPopcount64(((knights & kNotA) >> 15) & targets) +
         TemplatedCudaPopcount64(((knights & kNotH) >> 17) & targets);
}

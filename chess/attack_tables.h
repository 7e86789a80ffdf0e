// Attack tables built on the host at start-up (BuildLookupTables) and read
// by the kernels: king and knight attack sets, rook and bishop occupancy
// masks, and the slider attack table of the magic-multiplication scheme with
// its per-square records.
//
// The device variables are defined once, in conveyor_host.cu; every kernel
// module refers to that single copy and reads it only through the accessors
// below.
#pragma once

#include "chess/bit_ops.h"
#include "chess/board.h"
#include "chess/magic_records.h"
#include "device/facilities.h"

// Per-square record of the slider table, loaded as one aligned 16-byte unit:
//
//   bytes 0..7    magic     multiplier of the square's index function
//   bytes 8..11   offset    table entry where the square's index range starts
//   bytes 12..15  reserved  0, never read
struct alignas(16) MagicRecord {
  unsigned long long magic;
  int offset;
  unsigned int reserved;
};
static_assert(sizeof(MagicRecord) == sizeof(ulonglong2), "a record is one 16-byte load");

// Every rook square uses a 12-bit index and every bishop square a 9-bit
// one, so no per-square shift is stored.
inline constexpr int kRookMagicShift = 52;
inline constexpr int kBishopMagicShift = 55;

// Index of an occupancy (already reduced to the square's mask) in the
// square's range.
__host__ __device__ __forceinline__ constexpr int MagicIndex(Bitboard masked_occupancy,
                                                             unsigned long long magic, int shift) {
  return static_cast<int>((masked_occupancy * magic) >> shift);
}

extern __device__ Bitboard gKingAttacks[64];
extern __device__ Bitboard gKnightAttacks[64];
extern __device__ Bitboard gRookAttacksMasked[64];
extern __device__ Bitboard gBishopAttacksMasked[64];
extern __device__ MagicRecord g_rook_magics_fancy[64];
extern __device__ MagicRecord g_bishop_magics_fancy[64];
extern __device__ Bitboard g_fancy_magic_lookup_table[kFancyMagicTableEntries];

__device__ __forceinline__ Bitboard sqKingAttacks(unsigned char square) {
  return gKingAttacks[square];
}
__device__ __forceinline__ Bitboard sqKnightAttacks(unsigned char square) {
  return gKnightAttacks[square];
}
__device__ __forceinline__ Bitboard sqRookAttacksMasked(unsigned char square) {
  return gRookAttacksMasked[square];
}
__device__ __forceinline__ Bitboard sqBishopAttacksMasked(unsigned char square) {
  return gBishopAttacksMasked[square];
}

__device__ __forceinline__ MagicRecord LoadMagicRecord(const MagicRecord* record) {
  const ulonglong2 words = __ldg(reinterpret_cast<const ulonglong2*>(record));
  return MagicRecord{words.x, static_cast<int>(static_cast<unsigned int>(words.y)),
                     static_cast<unsigned int>(words.y >> 32)};
}
__device__ __forceinline__ MagicRecord sq_rook_magics_fancy(int square) {
  return LoadMagicRecord(&g_rook_magics_fancy[square]);
}
__device__ __forceinline__ MagicRecord sq_bishop_magics_fancy(int square) {
  return LoadMagicRecord(&g_bishop_magics_fancy[square]);
}

__device__ __forceinline__ Bitboard sq_fancy_magic_lookup_table(int index) {
  return __ldg(&g_fancy_magic_lookup_table[index]);
}

namespace MoveGeneratorBitboard {

// Entry of the slider table for the record's square, kind given by `mask`
// and `shift`.
__device__ __forceinline__ Bitboard magicAttacks(MagicRecord record, Bitboard mask,
                                                 Bitboard occupancy, int shift) {
  return sq_fancy_magic_lookup_table(record.offset +
                                     MagicIndex(occupancy & mask, record.magic, shift));
}

// Attack set of a rook (bishop) on the one-square bitboard `square_bb`.
// Only the occupancy's squares inside the mask matter, the slider's own
// square included or not.
__device__ __forceinline__ Bitboard rookAttacks(Bitboard square_bb, Bitboard occupancy) {
  const auto square = static_cast<unsigned char>(TemplatedCudaTzcnt64(square_bb));
  return magicAttacks(sq_rook_magics_fancy(square), sqRookAttacksMasked(square), occupancy,
                      kRookMagicShift);
}

__device__ __forceinline__ Bitboard bishopAttacks(Bitboard square_bb, Bitboard occupancy) {
  const auto square = static_cast<unsigned char>(TemplatedCudaTzcnt64(square_bb));
  return magicAttacks(sq_bishop_magics_fancy(square), sqBishopAttacksMasked(square), occupancy,
                      kBishopMagicShift);
}

}  // namespace MoveGeneratorBitboard

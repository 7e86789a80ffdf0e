// Frontier rows: one position per 112-byte RampBits record.
#pragma once

#include "chess/board.h"
#include "chess/position.h"
#include "device/qualifiers.h"

/* RampBits, 112 bytes, rows stored back to back (row i at byte 112 * i):

     bytes   0..95    the twelve piece words, in Board order
                      (BlackPawns .. WhiteKing), 8 bytes each
     bytes  96..103   ep_mask: the pawn that may be captured en passant;
                      kept as given, meaningful only with status bit 4 set
     byte  104        status byte (WhiteToMove is bit 5)
     bytes 105..111   zero

   The occupancy words are left out: unpacking rebuilds them through the
   Board constructor. The 16-byte alignment keeps every row of a buffer on
   16-byte boundaries. */
struct alignas(16) RampBits {
  Bitboard pieces[12];
  unsigned long long ep_mask;
  unsigned char status;
  unsigned char unused[7];
};
static_assert(sizeof(RampBits) == 112, "a frontier row is 112 bytes");

__host__ __device__ __forceinline__ RampBits TemplatedPackRamp(const Board& b,
                                                               unsigned long long ep_mask,
                                                               unsigned char status) {
  return RampBits{
      {b.BlackPawns, b.BlackKnights, b.BlackBishops, b.BlackRooks, b.BlackQueens, b.BlackKing,
       b.WhitePawns, b.WhiteKnights, b.WhiteBishops, b.WhiteRooks, b.WhiteQueens, b.WhiteKing},
      ep_mask,
      status,
      {}};
}

// The Board of twelve piece words in Board order, occupancy derived.
__host__ __device__ __forceinline__ Board BoardFromPieces(const Bitboard (&p)[12]) {
  return Board(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
}

__host__ __device__ __forceinline__ Position TemplatedUnpackRamp(const RampBits& row) {
  return Position{BoardFromPieces(row.pieces), row.ep_mask, row.status};
}

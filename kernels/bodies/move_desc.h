// Move descriptors: the even ply of a wave as (parent row, move) pairs of 8
// bytes instead of 112-byte rows. Emission recovers the move from the
// difference between a parent row and the child the generator built;
// TemplatedApplyDesc rebuilds that child exactly.
#pragma once

#include "chess/bit_ops.h"
#include "chess/board.h"
#include "device/facilities.h"
#include "kernels/layout/desc_layout.h"
#include "kernels/layout/ramp_bits.h"

__host__ __device__ __forceinline__ constexpr unsigned char DescMoveByte(unsigned int piece,
                                                                         DescKind kind) {
  return static_cast<unsigned char>(piece | (kind << 3));
}

__host__ __device__ __forceinline__ constexpr unsigned int TemplatedPackDescMove(
    unsigned int from, unsigned int to, unsigned char move_byte) {
  return from | (to << 6) | (static_cast<unsigned int>(move_byte) << 12);
}

inline constexpr int kDescStatusShift = 20;

// Square index of the single set bit of `bb`.
__device__ __forceinline__ unsigned int TemplatedOneSquare(unsigned long long bb) {
  return static_cast<unsigned int>(TemplatedCudaTzcnt64(bb));
}

// Remove whatever piece of that colour stands on `square_bit` (a one-square
// bitboard).
__device__ __forceinline__ void TemplatedClearBlackAt(unsigned long long square_bit, Bitboard& bp,
                                                      Bitboard& bn, Bitboard& bb, Bitboard& br,
                                                      Bitboard& bq, Bitboard& bk) {
  bp &= ~square_bit;
  bn &= ~square_bit;
  bb &= ~square_bit;
  br &= ~square_bit;
  bq &= ~square_bit;
  bk &= ~square_bit;
}

__device__ __forceinline__ void TemplatedClearWhiteAt(unsigned long long square_bit, Bitboard& wp,
                                                      Bitboard& wn, Bitboard& wb, Bitboard& wr,
                                                      Bitboard& wq, Bitboard& wk) {
  TemplatedClearBlackAt(square_bit, wp, wn, wb, wr, wq, wk);
}

// Mover of a child with this status byte: the side not to move in it.
__host__ __device__ __forceinline__ constexpr bool DescMoverIsWhite(unsigned int child_status) {
  return (child_status & status_bits::kWhiteToMove) == 0;
}

// The descriptor of the move that turns `parent` into `child`. The child's
// ep_mask needs no storing (see the layout).
__device__ __forceinline__ TemplatedMoveDesc TemplatedPackDescFromDelta(
    const RampBits& parent, const Board& child, unsigned long long /*child_ep*/,
    unsigned char child_status, unsigned int parent_index) {
  const bool white = DescMoverIsWhite(child_status);
  const Bitboard* own = parent.pieces + (white ? 6 : 0);
  const Bitboard* enemy = parent.pieces + (white ? 0 : 6);
  const Bitboard child_own[6] = {white ? child.WhitePawns : child.BlackPawns,
                                 white ? child.WhiteKnights : child.BlackKnights,
                                 white ? child.WhiteBishops : child.BlackBishops,
                                 white ? child.WhiteRooks : child.BlackRooks,
                                 white ? child.WhiteQueens : child.BlackQueens,
                                 white ? child.WhiteKing : child.BlackKing};
  const Bitboard own_before = own[0] | own[1] | own[2] | own[3] | own[4] | own[5];
  const Bitboard own_after = white ? child.WhitePieces : child.BlackPieces;
  const Bitboard left = own_before & ~own_after;

  unsigned int from, to, piece;
  DescKind kind = kDescPlain;
  if (__popcll(left) == 2) {  // castling: king and rook both left their squares
    from = TemplatedOneSquare(own[5]);
    to = TemplatedOneSquare(child_own[5]);
    piece = 5;
    kind = kDescCastle;
  } else {
    from = TemplatedOneSquare(left);
    to = TemplatedOneSquare(own_after & ~own_before);
    const Bitboard to_bit = 1ULL << to;
    piece = 0;
    for (unsigned int i = 1; i < 6; ++i) {
      if (child_own[i] & to_bit) piece = i;
    }
    if (piece != 0 && (own[0] & (1ULL << from))) {
      kind = kDescPromotion;
    } else if (piece == 0 && ((from ^ to) & 7) != 0) {
      const Bitboard enemy_before = enemy[0] | enemy[1] | enemy[2] | enemy[3] | enemy[4] | enemy[5];
      if ((enemy_before & to_bit) == 0) kind = kDescEnPassant;
    }
  }
  return TemplatedMoveDesc{parent_index,
                           TemplatedPackDescMove(from, to, DescMoveByte(piece, kind)) |
                               (static_cast<unsigned int>(child_status) << kDescStatusShift)};
}

// The position after the descriptor's move: the child board, its ep_mask and
// its status byte, exactly as the generator built them.
__device__ __forceinline__ Position TemplatedApplyDesc(const RampBits& parent,
                                                       const TemplatedMoveDesc& d) {
  Bitboard p[12];
  for (int i = 0; i < 12; ++i) p[i] = parent.pieces[i];

  const unsigned int from = d.move & 63;
  const unsigned int to = (d.move >> 6) & 63;
  const unsigned int piece = (d.move >> 12) & 7;
  const unsigned int kind = (d.move >> 15) & 3;
  const auto status = static_cast<unsigned char>((d.move >> kDescStatusShift) & 63);
  const bool white = DescMoverIsWhite(status);
  Bitboard* own = p + (white ? 6 : 0);
  Bitboard* enemy = p + (white ? 0 : 6);
  const Bitboard from_bit = 1ULL << from;
  const Bitboard to_bit = 1ULL << to;

  if (white) {
    TemplatedClearBlackAt(to_bit, p[0], p[1], p[2], p[3], p[4], p[5]);
  } else {
    TemplatedClearWhiteAt(to_bit, p[6], p[7], p[8], p[9], p[10], p[11]);
  }
  switch (kind) {
    case kDescPlain: own[piece] ^= from_bit | to_bit; break;
    case kDescPromotion:
      own[0] ^= from_bit;
      own[piece] |= to_bit;
      break;
    case kDescCastle: {
      // King e -> c takes the rook from a to d, e -> g the rook from h to f;
      // the a-file is the high end of a rank.
      const unsigned int rook_from = to > from ? from + 4 : from - 3;
      const unsigned int rook_to = (from + to) / 2;
      own[5] ^= from_bit | to_bit;
      own[3] ^= (1ULL << rook_from) | (1ULL << rook_to);
      break;
    }
    default: {  // en passant: the captured pawn stands beside `from`, on the file of `to`
      own[0] ^= from_bit | to_bit;
      enemy[0] &= ~(1ULL << ((from & ~7U) | (to & 7U)));
      break;
    }
  }
  const unsigned long long ep = (status & status_bits::kHasEnPassantPawn) ? to_bit : 0;
  return Position{BoardFromPieces(p), ep, status};
}

// The even-ply position that descriptor j stands for; reply counting and the
// advance both rebuild it through here, so they see the same positions.
__device__ __forceinline__ Position DescribedPosition(const RampBits* parents,
                                                      const TemplatedMoveDesc* descriptors,
                                                      unsigned int j) {
  const TemplatedMoveDesc d = descriptors[j];
  return TemplatedApplyDesc(parents[d.parent], d);
}

// Board, status byte and BoardStatus.
//
// Square numbering: bit = 8 * (rank - 1) + (7 - file), file a = 0 .. h = 7.
// So h1 = bit 0, a1 = bit 7, h8 = bit 56, a8 = bit 63; within a rank the
// a-file is the highest bit, and FEN reading order walks bits 63 down to 0.
#pragma once

#include "device/qualifiers.h"

using Bitboard = unsigned long long;

// Fifteen bitboards: twelve piece words and three derived occupancy words.
// The derived words are always rebuilt from the piece words by the
// constructor, never set on their own.
struct Board {
  Bitboard BlackPawns = 0, BlackKnights = 0, BlackBishops = 0, BlackRooks = 0, BlackQueens = 0,
           BlackKing = 0;
  Bitboard WhitePawns = 0, WhiteKnights = 0, WhiteBishops = 0, WhiteRooks = 0, WhiteQueens = 0,
           WhiteKing = 0;
  Bitboard BlackPieces = 0, WhitePieces = 0, Occupied = 0;

  Board() = default;

  __host__ __device__ __forceinline__ constexpr Board(Bitboard bp, Bitboard bn, Bitboard bb,
                                                      Bitboard br, Bitboard bq, Bitboard bk,
                                                      Bitboard wp, Bitboard wn, Bitboard wb,
                                                      Bitboard wr, Bitboard wq, Bitboard wk)
      : BlackPawns(bp), BlackKnights(bn), BlackBishops(bb), BlackRooks(br), BlackQueens(bq),
        BlackKing(bk), WhitePawns(wp), WhiteKnights(wn), WhiteBishops(wb), WhiteRooks(wr),
        WhiteQueens(wq), WhiteKing(wk), BlackPieces(bp | bn | bb | br | bq | bk),
        WhitePieces(wp | wn | wb | wr | wq | wk), Occupied(BlackPieces | WhitePieces) {}

  // Word i in the fixed order BlackPawns .. Occupied.
  __host__ __device__ __forceinline__ constexpr Bitboard Word(int i) const {
    const Bitboard words[15] = {BlackPawns,  BlackKnights, BlackBishops, BlackRooks, BlackQueens,
                                BlackKing,   WhitePawns,   WhiteKnights, WhiteBishops, WhiteRooks,
                                WhiteQueens, WhiteKing,    BlackPieces,  WhitePieces, Occupied};
    return words[i];
  }

  friend constexpr bool operator==(const Board&, const Board&) = default;
};

static_assert(sizeof(Board) == 120, "Board is passed by value in a 160-byte parameter block");

// Status byte bits: WhiteToMove 5, HasEnPassantPawn 4, WhiteCastleQueenSide 3,
// WhiteCastleKingSide 2, BlackCastleQueenSide 1, BlackCastleKingSide 0.
// Statuses 0..31 have black to move, 32..63 white.
struct BoardStatus {
  bool WhiteToMove;
  bool HasEnPassantPawn;
  bool WhiteCastleQueenSide;
  bool WhiteCastleKingSide;
  bool BlackCastleQueenSide;
  bool BlackCastleKingSide;

  friend constexpr bool operator==(const BoardStatus&, const BoardStatus&) = default;
};

__host__ __device__ constexpr unsigned char StatusByteOf(BoardStatus s) {
  return static_cast<unsigned char>(32 * s.WhiteToMove + 16 * s.HasEnPassantPawn +
                                    8 * s.WhiteCastleQueenSide + 4 * s.WhiteCastleKingSide +
                                    2 * s.BlackCastleQueenSide + s.BlackCastleKingSide);
}

__host__ __device__ constexpr BoardStatus StatusFromByte(unsigned v) {
  return BoardStatus{(v & 32) != 0, (v & 16) != 0, (v & 8) != 0,
                     (v & 4) != 0,  (v & 2) != 0,  (v & 1) != 0};
}

// The byte stored with a child whose status is the compile-time constant S.
template <BoardStatus S>
__host__ __device__ __forceinline__ constexpr unsigned char TemplatedStatusByte() {
  return StatusByteOf(S);
}

namespace status_bits {
inline constexpr unsigned kWhiteToMove = 0x20;
inline constexpr unsigned kHasEnPassantPawn = 0x10;
}  // namespace status_bits

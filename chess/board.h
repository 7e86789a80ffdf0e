// Board, status byte and BoardStatus.
//
// Square numbering: bit = 8 * (rank - 1) + (7 - file), file a = 0 .. h = 7.
// So h1 = bit 0, a1 = bit 7, h8 = bit 56, a8 = bit 63; within a rank the
// a-file is the highest bit, and FEN reading order walks bits 63 down to 0.
#pragma once

#include "device/qualifiers.h"

using Bitboard = unsigned long long;

// Piece kind of the move-making members.
enum class BoardPiece : int { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5 };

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
    const Bitboard words[15] = {BlackPawns,  BlackKnights, BlackBishops, BlackRooks,   BlackQueens,
                                BlackKing,   WhitePawns,   WhiteKnights, WhiteBishops, WhiteRooks,
                                WhiteQueens, WhiteKing,    BlackPieces,  WhitePieces,  Occupied};
    return words[i];
  }

  // Children of a move (movegen/board_moves.h); from and to are one-square
  // bitboards and the parent is never changed.
  template <BoardPiece P, bool White, bool Capture>
  __device__ static Board Move(const Board& b, Bitboard from, Bitboard to);
  template <BoardPiece P, bool White>
  __device__ static Board Move(const Board& b, Bitboard from, Bitboard to, bool capture);
  template <bool White>
  __device__ static Board MoveCastle(const Board& b, Bitboard king_toggle, Bitboard rook_toggle);
  template <bool White>
  __device__ static Board MoveEP(const Board& b, Bitboard from, Bitboard to, Bitboard ep_pawn);
  template <BoardPiece P, bool White>
  __device__ static Board MovePromote(const Board& b, Bitboard from, Bitboard to);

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

  // Castling test of the side to move, queen side (left) or king side
  // (right): the right is held, the own rook stands on its corner, the
  // squares between king and rook are empty, and none of the squares the king
  // stands on, crosses or lands on is attacked.
  __host__ __device__ constexpr bool CanCastleLeft(Bitboard attacked, Bitboard occupied,
                                                   Bitboard rooks) const {
    return WhiteToMove ? WhiteCastleQueenSide &&
                             CastlePathClear(0x80, 0x70, kLeftKingPath, attacked, occupied, rooks)
                       : BlackCastleQueenSide &&
                             CastlePathClear(0x80ULL << 56, 0x70ULL << 56, kLeftKingPath << 56,
                                             attacked, occupied, rooks);
  }
  __host__ __device__ constexpr bool CanCastleRight(Bitboard attacked, Bitboard occupied,
                                                    Bitboard rooks) const {
    return WhiteToMove ? WhiteCastleKingSide &&
                             CastlePathClear(0x01, 0x06, kRightKingPath, attacked, occupied, rooks)
                       : BlackCastleKingSide &&
                             CastlePathClear(0x01ULL << 56, 0x06ULL << 56, kRightKingPath << 56,
                                             attacked, occupied, rooks);
  }

  // The squares the two tests above read from `attacked`: those the king
  // stands on, crosses and lands on in the castlings that pass every other
  // condition (right held, rook on its corner, squares between empty).
  __host__ __device__ constexpr Bitboard CastlingKingPath(Bitboard occupied, Bitboard rooks) const {
    const Bitboard shift = WhiteToMove ? 0 : 56;
    const Bitboard left = CanCastleLeft(0, occupied, rooks) ? kLeftKingPath << shift : 0;
    const Bitboard right = CanCastleRight(0, occupied, rooks) ? kRightKingPath << shift : 0;
    return left | right;
  }

  // The squares the castlings of the side to move need as they are, for
  // each right held: the rook's corner and the squares between king and
  // rook.
  __host__ __device__ constexpr Bitboard CastlingSquares() const {
    const bool left = WhiteToMove ? WhiteCastleQueenSide : BlackCastleQueenSide;
    const bool right = WhiteToMove ? WhiteCastleKingSide : BlackCastleKingSide;
    return ((left ? 0xf0ULL : 0) | (right ? 0x07ULL : 0)) << (WhiteToMove ? 0 : 56);
  }

  // Whether `from` (a one-square bitboard) is the mover's queen-side (a1,
  // a8) or king-side (h1, h8) rook corner.
  __host__ __device__ constexpr bool IsLeftRook(Bitboard from) const {
    return from == (WhiteToMove ? 0x80ULL : 0x80ULL << 56);
  }
  __host__ __device__ constexpr bool IsRightRook(Bitboard from) const {
    return from == (WhiteToMove ? 0x01ULL : 0x01ULL << 56);
  }

  // The corners of the side to move whose right it holds. A right is held
  // only while its rook stands there, so a move onto one of them captures
  // that rook.
  __host__ __device__ constexpr Bitboard HeldRookCorners() const {
    const bool left = WhiteToMove ? WhiteCastleQueenSide : BlackCastleQueenSide;
    const bool right = WhiteToMove ? WhiteCastleKingSide : BlackCastleKingSide;
    return ((left ? 0x80ULL : 0) | (right ? 0x01ULL : 0)) << (WhiteToMove ? 0 : 56);
  }

  // Statuses of the children: the other side moves and no pawn may be taken
  // en passant, except after a double step; a king move gives up both of the
  // mover's rights, a rook leaving its corner the right of that side. A
  // capture on a corner takes the other side's right there as well (the
  // generator applies WithoutRookCorner to the child's status).
  __host__ __device__ constexpr BoardStatus ChildAfterMove() const {
    return {!WhiteToMove,         false,
            WhiteCastleQueenSide, WhiteCastleKingSide,
            BlackCastleQueenSide, BlackCastleKingSide};
  }
  __host__ __device__ constexpr BoardStatus ChildAfterDoubleStep() const {
    BoardStatus child = ChildAfterMove();
    child.HasEnPassantPawn = true;
    return child;
  }
  __host__ __device__ constexpr BoardStatus ChildAfterKingMove() const {
    return ChildAfterRookMove(true, true);
  }
  __host__ __device__ constexpr BoardStatus ChildAfterLeftRookMove() const {
    return ChildAfterRookMove(true, false);
  }
  __host__ __device__ constexpr BoardStatus ChildAfterRightRookMove() const {
    return ChildAfterRookMove(false, true);
  }
  // The same status after the side to move lost the rook on `corner`, one of
  // HeldRookCorners(): the right of that corner goes.
  __host__ __device__ constexpr BoardStatus WithoutRookCorner(Bitboard corner) const {
    return WithoutRights(WhiteToMove, IsLeftRook(corner), IsRightRook(corner));
  }

  friend constexpr bool operator==(const BoardStatus&, const BoardStatus&) = default;

 private:
  // King paths on rank 1 (e1-c1, e1-g1); rank 8 is the same shifted by 56.
  static constexpr Bitboard kLeftKingPath = 0x38;
  static constexpr Bitboard kRightKingPath = 0x0e;

  __host__ __device__ static constexpr bool CastlePathClear(Bitboard corner, Bitboard between,
                                                            Bitboard king_path, Bitboard attacked,
                                                            Bitboard occupied, Bitboard rooks) {
    return (rooks & corner) != 0 && (occupied & between) == 0 && (attacked & king_path) == 0;
  }
  __host__ __device__ constexpr BoardStatus ChildAfterRookMove(bool drop_left,
                                                               bool drop_right) const {
    return ChildAfterMove().WithoutRights(WhiteToMove, drop_left, drop_right);
  }
  // This status without the queen-side (left) and king-side (right) rights
  // of one side, where asked.
  __host__ __device__ constexpr BoardStatus WithoutRights(bool white, bool drop_left,
                                                          bool drop_right) const {
    BoardStatus status = *this;
    if (white) {
      status.WhiteCastleQueenSide = status.WhiteCastleQueenSide && !drop_left;
      status.WhiteCastleKingSide = status.WhiteCastleKingSide && !drop_right;
    } else {
      status.BlackCastleQueenSide = status.BlackCastleQueenSide && !drop_left;
      status.BlackCastleKingSide = status.BlackCastleKingSide && !drop_right;
    }
    return status;
  }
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

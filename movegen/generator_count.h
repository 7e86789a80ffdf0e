// Counting the legal moves of a position from whole move sets, without
// building a child.
#pragma once

#include "movegen/generator_state.h"

// Legal pawn moves but the en-passant captures, for the given check mask,
// targets and pin masks.
template <BoardStatus S>
__device__ __forceinline__ unsigned long long TemplatedLocalPawnMoveCount(
    const Board& b, Bitboard checkMask, Bitboard movable, Bitboard pinHV, Bitboard pinD12) {
  constexpr bool W = S.WhiteToMove;
  const PawnTargets pawns = TemplatedLocalPawnTargets<S>(b, checkMask, movable, pinHV, pinD12);
  constexpr Bitboard last = generator_squares::kLastRank<W>;
  // Captures land on enemy pieces and advances on empty squares, and a
  // double advance needs the square behind it empty, so no single advance
  // lands there: only the two capture sets may share squares.
  unsigned long long count = TemplatedCudaPopcount64(pawns.left | pawns.forward | pawns.forward2) +
                             TemplatedCudaPopcount64(pawns.right);
  // Each promotion is four moves. Two pawns may take onto the same square
  // from either side, so the capture sets are counted apart.
  if ((pawns.left | pawns.right | pawns.forward) & last)
    count += 3 * (TemplatedCudaPopcount64(pawns.left & last) +
                  TemplatedCudaPopcount64(pawns.right & last) +
                  TemplatedCudaPopcount64(pawns.forward & last));
  return count;
}

// Every legal move but the en-passant captures, for the given king ban and
// pin masks. With both pin masks 0 this is TemplatedNoPinCount.
template <BoardStatus S>
__device__ __forceinline__ unsigned long long TemplatedLocalPinnedCount(
    const Board& b, Bitboard kingSquare, Bitboard kingBan, Bitboard checkMask, Bitboard pinHV,
    Bitboard pinD12) {
  constexpr bool W = S.WhiteToMove;
  const Bitboard occupied = b.Occupied;
  const Bitboard movable = EnemyOrEmpty<W>(b) & checkMask;

  unsigned long long count =
      TemplatedCudaPopcount64(TemplatedLocalKingTargets<S>(b, kingSquare, kingBan));
  if constexpr (W ? S.WhiteCastleQueenSide : S.BlackCastleQueenSide)
    count += S.CanCastleLeft(kingBan, occupied, Rooks<W>(b));
  if constexpr (W ? S.WhiteCastleKingSide : S.BlackCastleKingSide)
    count += S.CanCastleRight(kingBan, occupied, Rooks<W>(b));

  count += TemplatedLocalPawnMoveCount<S>(b, checkMask, movable, pinHV, pinD12);

  const Bitboard pinned = pinHV | pinD12;
  count += TemplatedKnightMoveCountFromSet(Knights<W>(b) & ~pinned, movable);

  // A queen counts as a bishop and a rook; a piece pinned one way has no
  // move the other way.
  for (Bitboard s = BishopQueen<W>(b) & ~pinHV; s; s = TemplatedCudaBlsr64(s)) {
    const Bitboard limit = TemplatedCudaBlsi64(s) & pinD12 ? pinD12 : ~0ULL;
    count += TemplatedCudaPopcount64(Lookup::Bishop(TemplatedCudaTzcnt64(s), occupied) & movable &
                                     limit);
  }
  for (Bitboard s = RookQueen<W>(b) & ~pinD12; s; s = TemplatedCudaBlsr64(s)) {
    const Bitboard limit = TemplatedCudaBlsi64(s) & pinHV ? pinHV : ~0ULL;
    count +=
        TemplatedCudaPopcount64(Lookup::Rook(TemplatedCudaTzcnt64(s), occupied) & movable & limit);
  }
  return count;
}

// Every legal move but the en-passant captures of a position without pins;
// a king ban of all squares leaves the king and castling out.
template <BoardStatus S>
__device__ __forceinline__ unsigned long long TemplatedNoPinCount(const Board& b,
                                                                  Bitboard checkMask,
                                                                  Bitboard kingBan) {
  return TemplatedLocalPinnedCount<S>(b, TemplatedCudaTzcnt64(King<S.WhiteToMove>(b)), kingBan,
                                      checkMask, 0, 0);
}

template <BoardStatus S>
__device__ __forceinline__ unsigned long long TemplatedLocalEnPassantCount(
    const Board& b, Bitboard epTarget, Bitboard checkMask, Bitboard pinHV, Bitboard pinD12) {
  if constexpr (S.HasEnPassantPawn) {
    Bitboard left, right;
    TemplatedLocalEnPassantCapturers<S>(b, epTarget, checkMask, pinHV, pinD12, left, right);
    return TemplatedCudaPopcount64(left | right);
  } else {
    return 0;
  }
}

// Number of legal moves. When the king cannot step anywhere (every
// neighbour square is an own piece or attacked by the enemy king or pawns)
// and no enemy slider shares a line with it, there is no king move, no
// castling, no pin and no slider check, so the ban and the line searches are
// skipped.
//
// Not inlined: callbacks count every child of an enumeration, and one copy
// per status keeps the enumerating kernels small. The board is read where
// the caller built it: a by-value copy of a child just written word by word
// costs more than the count's own loads of it.
template <BoardStatus S>
__device__ VARNOCK_NOINLINE unsigned long long TemplatedLocalCountAt(const Board& b,
                                                                     Bitboard ep_mask) {
  constexpr bool W = S.WhiteToMove;
  Bitboard kingSquare, kingBan, checkMask;
  TemplatedLocalInitStack<S>(b, kingSquare, kingBan, checkMask);

  if (!(Lookup::King(kingSquare) & ~OwnColor<W>(b) & ~kingBan) &&
      !(Chess_Lookup::RookMask[static_cast<int>(kingSquare)] & EnemyRookQueen<W>(b)) &&
      !(Chess_Lookup::BishopMask[static_cast<int>(kingSquare)] & EnemyBishopQueen<W>(b)))
    return TemplatedNoPinCount<S>(b, checkMask, ~0ULL) +
           TemplatedLocalEnPassantCount<S>(b, ep_mask, checkMask, 0, 0);

  Bitboard pinHV, pinD12, epTarget;
  TemplatedLocalRefresh<S>(b, kingSquare, ep_mask, kingBan, checkMask, pinHV, pinD12, epTarget);
  const unsigned long long enPassant =
      TemplatedLocalEnPassantCount<S>(b, epTarget, checkMask, pinHV, pinD12);
  if (!(pinHV | pinD12)) return TemplatedNoPinCount<S>(b, checkMask, kingBan) + enPassant;
  return TemplatedLocalPinnedCount<S>(b, kingSquare, kingBan, checkMask, pinHV, pinD12) + enPassant;
}

// The entry point with the position by value. The dispatch and the
// callbacks call TemplatedLocalCountAt on the board where they hold it.
template <BoardStatus S>
__device__ __forceinline__ unsigned long long TemplatedLocalCount(Board b, Bitboard ep_mask) {
  return TemplatedLocalCountAt<S>(b, ep_mask);
}

// Enumerating the legal moves of a position: every child is built in a fixed
// order and handed to a callback,
//
//   cb.template AddF<Kind, S'>(child, childEp)
//
// Kind the MoveKind, S' the child's status, childEp the child's ep_mask (the
// pushed pawn after a double advance, else 0). Promotions come as four
// children (queen, knight, bishop, rook) with the kind of the pawn move.
#pragma once

#include "movegen/generator_state.h"
#include "movegen/move_kind.h"

// Hands the child of a move onto `to` to the callback, C the child's status
// as the move's kind makes it. A move onto a corner whose right the side now
// to move holds captures the rook there, and that right goes with it: one
// test of the square picks between compile-time statuses.
template <MoveKind Kind, BoardStatus C, class CB>
__device__ __forceinline__ void TemplatedLocalAdd(CB& cb, const Board& child, Bitboard to) {
  constexpr Bitboard corners = C.HeldRookCorners();
  constexpr Bitboard low = corners & (~corners + 1);
  if constexpr (corners != 0) {
    if (to & corners) {
      if constexpr (corners != low) {
        if (to != low) {
          cb.template AddF<Kind, C.WithoutRookCorner(corners ^ low)>(child, 0ULL);
          return;
        }
      }
      cb.template AddF<Kind, C.WithoutRookCorner(low)>(child, 0ULL);
      return;
    }
  }
  cb.template AddF<Kind, C>(child, 0ULL);
}

// The four promotions of one pawn move, queen first. An advance lands on an
// empty square, so only a capture can take a corner rook.
template <BoardStatus S, MoveKind Kind, class CB>
__device__ __forceinline__ void TemplatedLocalPromote(const Board& b, Bitboard from, Bitboard to,
                                                      CB& cb) {
  constexpr bool W = S.WhiteToMove;
  constexpr BoardStatus child = S.ChildAfterMove();
  const auto add = [&](const Board& promoted) {
    if constexpr (Kind == MoveKind::PawnAdvance)
      cb.template AddF<Kind, child>(promoted, 0ULL);
    else
      TemplatedLocalAdd<Kind, child>(cb, promoted, to);
  };
  add(Board::MovePromote<BoardPiece::Queen, W>(b, from, to));
  add(Board::MovePromote<BoardPiece::Knight, W>(b, from, to));
  add(Board::MovePromote<BoardPiece::Bishop, W>(b, from, to));
  add(Board::MovePromote<BoardPiece::Rook, W>(b, from, to));
}

// Promotions onto `targets`, each from the square `source` maps it back to.
template <BoardStatus S, MoveKind Kind, class CB, class Source>
__device__ __forceinline__ void TemplatedLocalPromotions(const Board& b, Bitboard targets,
                                                         Source source, CB& cb) {
  for (; targets; targets = TemplatedCudaBlsr64(targets)) {
    const Bitboard to = TemplatedCudaBlsi64(targets);
    TemplatedLocalPromote<S, Kind>(b, source(to), to, cb);
  }
}

// Non-promoting pawn moves onto `targets`.
template <BoardStatus S, MoveKind Kind, bool Capture, class CB, class Source>
__device__ __forceinline__ void TemplatedLocalPawnMoves(const Board& b, Bitboard targets,
                                                        Source source, CB& cb) {
  constexpr BoardStatus child =
      Kind == MoveKind::PawnDoubleAdvance ? S.ChildAfterDoubleStep() : S.ChildAfterMove();
  for (; targets; targets = TemplatedCudaBlsr64(targets)) {
    const Bitboard to = TemplatedCudaBlsi64(targets);
    cb.template AddF<Kind, child>(
        Board::Move<BoardPiece::Pawn, S.WhiteToMove, Capture>(b, source(to), to),
        Kind == MoveKind::PawnDoubleAdvance ? to : 0ULL);
  }
}

// A rook move; leaving a corner gives up that side's castling right.
template <BoardStatus S, class CB>
__device__ __forceinline__ void TemplatedLocalRookMove(const Board& b, Bitboard from, Bitboard to,
                                                       bool capture, CB& cb) {
  constexpr bool W = S.WhiteToMove;
  const Board child = Board::Move<BoardPiece::Rook, W>(b, from, to, capture);
  if constexpr (W ? S.WhiteCastleQueenSide : S.BlackCastleQueenSide) {
    if (S.IsLeftRook(from)) {
      TemplatedLocalAdd<MoveKind::Slider, S.ChildAfterLeftRookMove()>(cb, child, to);
      return;
    }
  }
  if constexpr (W ? S.WhiteCastleKingSide : S.BlackCastleKingSide) {
    if (S.IsRightRook(from)) {
      TemplatedLocalAdd<MoveKind::Slider, S.ChildAfterRightRookMove()>(cb, child, to);
      return;
    }
  }
  TemplatedLocalAdd<MoveKind::Slider, S.ChildAfterMove()>(cb, child, to);
}

// Calls move(from, to) for every piece of `pieces` and every destination in
// attacks(square) & limit, pieces and destinations in ascending order.
template <class Attacks, class MoveFn>
__device__ __forceinline__ void TemplatedLocalForEachTarget(Bitboard pieces, Bitboard limit,
                                                            Attacks attacks, MoveFn move) {
  for (; pieces; pieces = TemplatedCudaBlsr64(pieces)) {
    const Bitboard from = TemplatedCudaBlsi64(pieces);
    for (Bitboard t = attacks(TemplatedCudaTzcnt64(pieces)) & limit; t; t = TemplatedCudaBlsr64(t))
      move(from, TemplatedCudaBlsi64(t));
  }
}

// Every legal move, in the fixed order: king steps, castling (queen side
// first), en passant, promotions, pawn captures left and right, single and
// double advances, knights, diagonally pinned bishops and queens, bishops,
// orthogonally pinned rooks and queens, rooks, queens.
template <BoardStatus S, class CB>
__device__ __forceinline__ void TemplatedLocalForEach(Board b, Bitboard ep_mask, CB& cb) {
  constexpr bool W = S.WhiteToMove;
  constexpr BoardStatus moved = S.ChildAfterMove();
  constexpr BoardStatus kingMoved = S.ChildAfterKingMove();
  Bitboard kingSquare, kingBan, checkMask, pinHV, pinD12, epTarget;
  TemplatedLocalInitStack<S>(b, kingSquare, kingBan, checkMask);
  const Bitboard movable =
      TemplatedLocalRefresh<S>(b, kingSquare, ep_mask, kingBan, checkMask, pinHV, pinD12, epTarget);
  const Bitboard occupied = b.Occupied;
  const Bitboard enemy = Enemy<W>(b);

  const Bitboard king = King<W>(b);
  for (Bitboard t = TemplatedLocalKingTargets<S>(b, kingSquare, kingBan); t;
       t = TemplatedCudaBlsr64(t)) {
    const Bitboard to = TemplatedCudaBlsi64(t);
    TemplatedLocalAdd<MoveKind::King, kingMoved>(
        cb, Board::Move<BoardPiece::King, W>(b, king, to, (to & enemy) != 0), to);
  }
  if constexpr (W ? S.WhiteCastleQueenSide : S.BlackCastleQueenSide) {
    if (S.CanCastleLeft(kingBan, occupied, Rooks<W>(b)))
      cb.template AddF<MoveKind::King, kingMoved>(
          Board::MoveCastle<W>(b, generator_squares::kQueenSideKing<W>,
                               generator_squares::kQueenSideRook<W>),
          0ULL);
  }
  if constexpr (W ? S.WhiteCastleKingSide : S.BlackCastleKingSide) {
    if (S.CanCastleRight(kingBan, occupied, Rooks<W>(b)))
      cb.template AddF<MoveKind::King, kingMoved>(
          Board::MoveCastle<W>(b, generator_squares::kKingSideKing<W>,
                               generator_squares::kKingSideRook<W>),
          0ULL);
  }

  if constexpr (S.HasEnPassantPawn) {
    Bitboard left, right;
    TemplatedLocalEnPassantCapturers<S>(b, epTarget, checkMask, pinHV, pinD12, left, right);
    const Bitboard to = Pawn_Forward<W>(epTarget);
    if (left)
      cb.template AddF<MoveKind::EnPassant, moved>(Board::MoveEP<W>(b, left, to, epTarget), 0ULL);
    if (right)
      cb.template AddF<MoveKind::EnPassant, moved>(Board::MoveEP<W>(b, right, to, epTarget), 0ULL);
  }

  const PawnTargets pawns = TemplatedLocalPawnTargets<S>(b, checkMask, movable, pinHV, pinD12);
  constexpr Bitboard last = generator_squares::kLastRank<W>;
  const auto fromLeft = [](Bitboard to) { return Pawn_InvertLeft<W>(to); };
  const auto fromRight = [](Bitboard to) { return Pawn_InvertRight<W>(to); };
  const auto fromBehind = [](Bitboard to) { return Pawn_Backward<W>(to); };
  const auto fromBehind2 = [](Bitboard to) { return Pawn_Backward2<W>(to); };
  if ((pawns.left | pawns.right | pawns.forward) & last) {
    TemplatedLocalPromotions<S, MoveKind::PawnCaptureLeft>(b, pawns.left & last, fromLeft, cb);
    TemplatedLocalPromotions<S, MoveKind::PawnCaptureRight>(b, pawns.right & last, fromRight, cb);
    TemplatedLocalPromotions<S, MoveKind::PawnAdvance>(b, pawns.forward & last, fromBehind, cb);
  }
  TemplatedLocalPawnMoves<S, MoveKind::PawnCaptureLeft, true>(b, pawns.left & ~last, fromLeft, cb);
  TemplatedLocalPawnMoves<S, MoveKind::PawnCaptureRight, true>(b, pawns.right & ~last, fromRight,
                                                               cb);
  TemplatedLocalPawnMoves<S, MoveKind::PawnAdvance, false>(b, pawns.forward & ~last, fromBehind,
                                                           cb);
  TemplatedLocalPawnMoves<S, MoveKind::PawnDoubleAdvance, false>(b, pawns.forward2, fromBehind2,
                                                                 cb);

  const Bitboard pinned = pinHV | pinD12;
  const auto knight = [](Bitboard square) { return Lookup::Knight(square); };
  const auto bishop = [occupied](Bitboard square) { return Lookup::Bishop(square, occupied); };
  const auto rook = [occupied](Bitboard square) { return Lookup::Rook(square, occupied); };
  const auto queen = [occupied](Bitboard square) {
    return Lookup::Bishop(square, occupied) | Lookup::Rook(square, occupied);
  };
  const Bitboard queens = Queens<W>(b);

  TemplatedLocalForEachTarget(
      Knights<W>(b) & ~pinned, movable, knight, [&](Bitboard from, Bitboard to) {
        TemplatedLocalAdd<MoveKind::Knight, moved>(
            cb, Board::Move<BoardPiece::Knight, W>(b, from, to, (to & enemy) != 0), to);
      });
  const auto moveBishop = [&](Bitboard from, Bitboard to) {
    TemplatedLocalAdd<MoveKind::Slider, moved>(
        cb, Board::Move<BoardPiece::Bishop, W>(b, from, to, (to & enemy) != 0), to);
  };
  const auto moveRook = [&](Bitboard from, Bitboard to) {
    TemplatedLocalRookMove<S>(b, from, to, (to & enemy) != 0, cb);
  };
  const auto moveQueen = [&](Bitboard from, Bitboard to) {
    TemplatedLocalAdd<MoveKind::Slider, moved>(
        cb, Board::Move<BoardPiece::Queen, W>(b, from, to, (to & enemy) != 0), to);
  };
  TemplatedLocalForEachTarget(BishopQueen<W>(b) & pinD12, movable & pinD12, bishop,
                              [&](Bitboard from, Bitboard to) {
                                if (from & queens)
                                  moveQueen(from, to);
                                else
                                  moveBishop(from, to);
                              });
  TemplatedLocalForEachTarget(Bishops<W>(b) & ~pinned, movable, bishop, moveBishop);
  TemplatedLocalForEachTarget(RookQueen<W>(b) & pinHV, movable & pinHV, rook,
                              [&](Bitboard from, Bitboard to) {
                                if (from & queens)
                                  moveQueen(from, to);
                                else
                                  moveRook(from, to);
                              });
  TemplatedLocalForEachTarget(Rooks<W>(b) & ~pinned, movable, rook, moveRook);
  TemplatedLocalForEachTarget(queens & ~pinned, movable, queen, moveQueen);
}

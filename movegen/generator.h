// Legal move generator, specialised at compile time for the position status.
//
// Moves are never made and tested: a check mask, two pin masks and the set
// of squares banned to the king are built first, and every move set is cut
// down with them. TemplatedLocalCount counts the legal moves from whole move
// sets without building a child; TemplatedLocalForEach builds every child in
// a fixed order and hands it to a callback:
//
//   cb.template AddF<k, S'>(child, childEp)
//
// k is the move kind, S' the child's status, childEp the child's ep_mask:
//   0 king steps and castling       4 pawn double advances (childEp = pawn)
//   1 pawn captures to the left     5 en-passant captures
//   2 pawn captures to the right    6 knight moves
//   3 pawn single advances          7 bishop, rook and queen moves
// Promotions come as four children (queen, knight, bishop, rook) with the
// kind of the pawn move.
#pragma once

#include "chess/attack_tables.h"
#include "chess/board.h"
#include "chess/compile_time_tables.h"
#include "device/facilities.h"
#include "movegen/bit_ops.h"
#include "movegen/board_moves.h"
#include "movegen/lookups.h"
#include "movegen/pawn_shifts.h"
#include "movegen/piece_sets.h"

namespace generator_squares {

// Rank masks seen from the side to move: the last rank, the start rank of
// double advances and the rank on which an en-passant pawn stands.
template <bool White>
inline constexpr Bitboard kLastRank = White ? 0xff00000000000000ULL : 0xffULL;
template <bool White>
inline constexpr Bitboard kDoubleStepRank = White ? 0xff00ULL : 0x00ff000000000000ULL;
template <bool White>
inline constexpr Bitboard kEnPassantRank = White ? 0x000000ff00000000ULL : 0x00000000ff000000ULL;

// Castling toggles: king e1-c1 and rook a1-d1 (queen side), king e1-g1 and
// rook h1-f1 (king side); rank 8 for black.
template <bool White>
inline constexpr Bitboard kCastleShift = White ? 0 : 56;
template <bool White>
inline constexpr Bitboard kQueenSideKing = 0x28ULL << kCastleShift<White>;
template <bool White>
inline constexpr Bitboard kQueenSideRook = 0x90ULL << kCastleShift<White>;
template <bool White>
inline constexpr Bitboard kKingSideKing = 0x0aULL << kCastleShift<White>;
template <bool White>
inline constexpr Bitboard kKingSideRook = 0x05ULL << kCastleShift<White>;

}  // namespace generator_squares

namespace Lookup = Chess_Lookup::Lookup_CudaMagic;

// ---------------------------------------------------------------------------
// State building

// King square, the squares banned by the enemy king and pawns, and the check
// mask of pawn and knight checks (all squares when there is none; there is
// never more than one such checker).
template <BoardStatus S>
__device__ __forceinline__ void TemplatedLocalInitStack(const Board& b, Bitboard& kingSquare,
                                                        Bitboard& kingBan, Bitboard& checkMask) {
  constexpr bool W = S.WhiteToMove;
  const Bitboard king = King<W>(b);
  const Bitboard enemyPawns = Pawns<!W>(b);
  kingSquare = TemplatedCudaTzcnt64(king);
  kingBan = Lookup::King(TemplatedCudaTzcnt64(King<!W>(b))) | Pawn_AttackLeft<!W>(enemyPawns) |
            Pawn_AttackRight<!W>(enemyPawns);
  const Bitboard checkers = ((Pawn_AttackLeft<W>(king) | Pawn_AttackRight<W>(king)) & enemyPawns) |
                            (Lookup::Knight(kingSquare) & Knights<!W>(b));
  checkMask = checkers ? checkers : ~0ULL;
}

// A slider checks the king: non-king moves must end on its path (two checks
// leave no square), and the king may not stay on the line, nor step back
// along it.
__device__ __forceinline__ void TemplatedLocalCheckBySlider(Bitboard kingSquare,
                                                            Bitboard sliderSquare,
                                                            Bitboard& checkMask,
                                                            Bitboard& kingBan) {
  checkMask &=
      Chess_Lookup::PinBetween[static_cast<int>(kingSquare)][static_cast<int>(sliderSquare)];
  kingBan |=
      Chess_Lookup::CheckBetween[static_cast<int>(kingSquare)][static_cast<int>(sliderSquare)];
}

// The x-ray search stops at the second piece on a ray, so the path from the
// king to the pinner holds at most one piece besides the pinner: when it is
// an own piece, that piece is pinned.
template <BoardStatus S>
__device__ __forceinline__ void TemplatedLocalRegisterPinHV(Bitboard kingSquare,
                                                            Bitboard pinnerSquare, const Board& b,
                                                            Bitboard& pinHV) {
  const Bitboard path =
      Chess_Lookup::PinBetween[static_cast<int>(kingSquare)][static_cast<int>(pinnerSquare)];
  if (path & OwnColor<S.WhiteToMove>(b)) pinHV |= path;
}

// As above on a diagonal; when the single piece on the path is the
// en-passant pawn, taking it would open the diagonal onto the king.
template <BoardStatus S>
__device__ __forceinline__ void TemplatedLocalRegisterPinD12(Bitboard kingSquare,
                                                             Bitboard pinnerSquare, const Board& b,
                                                             Bitboard& pinD12, Bitboard& epTarget) {
  const Bitboard path =
      Chess_Lookup::PinBetween[static_cast<int>(kingSquare)][static_cast<int>(pinnerSquare)];
  if (path & OwnColor<S.WhiteToMove>(b)) pinD12 |= path;
  if constexpr (S.HasEnPassantPawn) {
    if (path & epTarget) epTarget = 0;
  }
}

// King on the en-passant pawn's rank: an en-passant capture removes two
// pawns from that rank at once. When exactly one own pawn can capture and the
// rank without both pawns lets an enemy rook or queen see the king, the
// capture is illegal. With capturers on both sides one of them still shields
// the king.
template <BoardStatus S>
__device__ __forceinline__ void TemplatedLocalRegisterPinEP(Bitboard kingSquare, Bitboard king,
                                                            Bitboard enemyRookQueen, const Board& b,
                                                            Bitboard& epTarget) {
  static_assert(S.HasEnPassantPawn);
  constexpr bool W = S.WhiteToMove;
  constexpr Bitboard rank = generator_squares::kEnPassantRank<W>;
  if (!(king & rank)) return;
  const Bitboard capturers =
      (((epTarget & ~pawn_masks::kFileA) << 1) | ((epTarget & ~pawn_masks::kFileH) >> 1)) &
      Pawns<W>(b);
  if (capturers == 0 || TemplatedCudaBlsr64(capturers) != 0) return;
  const Bitboard occupancy = b.Occupied & ~(capturers | epTarget);
  if (Lookup::Rook(kingSquare, occupancy) & rank & enemyRookQueen) epTarget = 0;
}

// Adds the slider checks, pins and attacks to the state begun by
// TemplatedLocalInitStack; returns `movable`, the targets open to pawn
// captures, knights and sliders. The line searches run only when an enemy
// slider shares a line with the king.
template <BoardStatus S>
__device__ __forceinline__ Bitboard TemplatedLocalRefresh(const Board& b, Bitboard kingSquare,
                                                          Bitboard ep_mask, Bitboard& kingBan,
                                                          Bitboard& checkMask, Bitboard& pinHV,
                                                          Bitboard& pinD12, Bitboard& epTarget) {
  constexpr bool W = S.WhiteToMove;
  const Bitboard occupied = b.Occupied;
  const Bitboard enemyRQ = EnemyRookQueen<W>(b);
  const Bitboard enemyBQ = EnemyBishopQueen<W>(b);
  pinHV = 0;
  pinD12 = 0;
  epTarget = ep_mask;

  if (Chess_Lookup::RookMask[static_cast<int>(kingSquare)] & enemyRQ) {
    const Bitboard checkers = Lookup::Rook(kingSquare, occupied) & enemyRQ;
    for (Bitboard c = checkers; c; c = TemplatedCudaBlsr64(c))
      TemplatedLocalCheckBySlider(kingSquare, TemplatedCudaTzcnt64(c), checkMask, kingBan);
    for (Bitboard p = Lookup::Rook_Xray(kingSquare, occupied) & enemyRQ & ~checkers; p;
         p = TemplatedCudaBlsr64(p))
      TemplatedLocalRegisterPinHV<S>(kingSquare, TemplatedCudaTzcnt64(p), b, pinHV);
    if constexpr (S.HasEnPassantPawn)
      TemplatedLocalRegisterPinEP<S>(kingSquare, King<W>(b), enemyRQ, b, epTarget);
  }
  if (Chess_Lookup::BishopMask[static_cast<int>(kingSquare)] & enemyBQ) {
    const Bitboard checkers = Lookup::Bishop(kingSquare, occupied) & enemyBQ;
    for (Bitboard c = checkers; c; c = TemplatedCudaBlsr64(c))
      TemplatedLocalCheckBySlider(kingSquare, TemplatedCudaTzcnt64(c), checkMask, kingBan);
    for (Bitboard p = Lookup::Bishop_Xray(kingSquare, occupied) & enemyBQ & ~checkers; p;
         p = TemplatedCudaBlsr64(p))
      TemplatedLocalRegisterPinD12<S>(kingSquare, TemplatedCudaTzcnt64(p), b, pinD12, epTarget);
  }

  // The rest of the ban matters only while the king has a square left to
  // step to; castling needs one too (the square next to the king). It is
  // read only on those squares and on the ones an open castling crosses, so
  // a slider whose lines miss all of them is not looked up.
  if (const Bitboard steps = Lookup::King(kingSquare) & ~OwnColor<W>(b) & ~kingBan) {
    const Bitboard watched = steps | S.CastlingKingPath(occupied, Rooks<W>(b));
    kingBan |= TemplatedKnightAttacksFromSetLookup(Knights<!W>(b));
    for (Bitboard s = enemyBQ; s; s = TemplatedCudaBlsr64(s)) {
      const Bitboard square = TemplatedCudaTzcnt64(s);
      if (Chess_Lookup::BishopMask[static_cast<int>(square)] & watched)
        kingBan |= Lookup::Bishop(square, occupied);
    }
    for (Bitboard s = enemyRQ; s; s = TemplatedCudaBlsr64(s)) {
      const Bitboard square = TemplatedCudaTzcnt64(s);
      if (Chess_Lookup::RookMask[static_cast<int>(square)] & watched)
        kingBan |= Lookup::Rook(square, occupied);
    }
  }

  return EnemyOrEmpty<W>(b) & checkMask;
}

// ---------------------------------------------------------------------------
// Move sets shared by counting and enumeration

// The king's legal destinations.
template <BoardStatus S>
__device__ __forceinline__ Bitboard TemplatedLocalKingTargets(const Board& b, Bitboard kingSquare,
                                                              Bitboard kingBan) {
  return Lookup::King(kingSquare) & ~kingBan & ~OwnColor<S.WhiteToMove>(b);
}

// Destination sets of the pawns that may move each way, promotions included.
struct PawnTargets {
  Bitboard left;
  Bitboard right;
  Bitboard forward;
  Bitboard forward2;
};

template <BoardStatus S>
__device__ __forceinline__ PawnTargets TemplatedLocalPawnTargets(const Board& b, Bitboard checkMask,
                                                                 Bitboard movable, Bitboard pinHV,
                                                                 Bitboard pinD12) {
  constexpr bool W = S.WhiteToMove;
  const Bitboard pawns = Pawns<W>(b);
  const Bitboard empty = Empty(b);
  const Bitboard captureTargets = Enemy<W>(b) & movable;

  Bitboard left = pawns & ~pinHV;
  Bitboard right = left;
  Movelist::Pawn_PruneLeft<W>(left, pinD12);
  Movelist::Pawn_PruneRight<W>(right, pinD12);
  Bitboard forward = pawns & ~pinD12;
  Bitboard forward2 = forward & generator_squares::kDoubleStepRank<W>;
  Movelist::Pawn_PruneMove<W>(forward, pinHV);
  Movelist::Pawn_PruneMove2<W>(forward2, pinHV);

  const Bitboard step = Pawn_Forward<W>(forward2) & empty;
  return {Pawn_AttackLeft<W>(left) & captureTargets, Pawn_AttackRight<W>(right) & captureTargets,
          Pawn_Forward<W>(forward) & empty & checkMask, Pawn_Forward<W>(step) & empty & checkMask};
}

// The own pawns that may capture the en-passant pawn: left and right each
// hold at most one pawn.
template <BoardStatus S>
__device__ __forceinline__ void TemplatedLocalEnPassantCapturers(const Board& b, Bitboard epTarget,
                                                                 Bitboard checkMask, Bitboard pinHV,
                                                                 Bitboard pinD12, Bitboard& left,
                                                                 Bitboard& right) {
  constexpr bool W = S.WhiteToMove;
  const Bitboard to = Pawn_Forward<W>(epTarget);
  const Bitboard pawns = (epTarget | to) & checkMask ? Pawns<W>(b) & ~pinHV : 0;
  left = Pawn_InvertLeft<W>(to) & pawns;
  right = Pawn_InvertRight<W>(to) & pawns;
  Movelist::Pawn_PruneLeftEP<W>(left, pinD12);
  Movelist::Pawn_PruneRightEP<W>(right, pinD12);
}

// ---------------------------------------------------------------------------
// Counting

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

  const PawnTargets pawns = TemplatedLocalPawnTargets<S>(b, checkMask, movable, pinHV, pinD12);
  constexpr Bitboard last = generator_squares::kLastRank<W>;
  count += TemplatedCudaPopcount64(pawns.left) + TemplatedCudaPopcount64(pawns.right) +
           TemplatedCudaPopcount64(pawns.forward) + TemplatedCudaPopcount64(pawns.forward2);
  // Each promotion is four moves. Two pawns may take onto the same square
  // from either side, so the capture sets are counted apart.
  if ((pawns.left | pawns.right | pawns.forward) & last)
    count += 3 * (TemplatedCudaPopcount64(pawns.left & last) +
                  TemplatedCudaPopcount64(pawns.right & last) +
                  TemplatedCudaPopcount64(pawns.forward & last));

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

// ---------------------------------------------------------------------------
// Enumeration

// The four promotions of one pawn move, queen first.
template <BoardStatus S, int Kind, class CB>
__device__ __forceinline__ void TemplatedLocalPromote(const Board& b, Bitboard from, Bitboard to,
                                                      CB& cb) {
  constexpr bool W = S.WhiteToMove;
  constexpr BoardStatus child = S.ChildAfterMove();
  cb.template AddF<Kind, child>(Board::MovePromote<BoardPiece::Queen, W>(b, from, to), 0ULL);
  cb.template AddF<Kind, child>(Board::MovePromote<BoardPiece::Knight, W>(b, from, to), 0ULL);
  cb.template AddF<Kind, child>(Board::MovePromote<BoardPiece::Bishop, W>(b, from, to), 0ULL);
  cb.template AddF<Kind, child>(Board::MovePromote<BoardPiece::Rook, W>(b, from, to), 0ULL);
}

// Promotions onto `targets`, each from the square `source` maps it back to.
template <BoardStatus S, int Kind, class CB, class Source>
__device__ __forceinline__ void TemplatedLocalPromotions(const Board& b, Bitboard targets,
                                                         Source source, CB& cb) {
  for (; targets; targets = TemplatedCudaBlsr64(targets)) {
    const Bitboard to = TemplatedCudaBlsi64(targets);
    TemplatedLocalPromote<S, Kind>(b, source(to), to, cb);
  }
}

// Non-promoting pawn moves onto `targets`.
template <BoardStatus S, int Kind, bool Capture, class CB, class Source>
__device__ __forceinline__ void TemplatedLocalPawnMoves(const Board& b, Bitboard targets,
                                                        Source source, CB& cb) {
  constexpr BoardStatus child = Kind == 4 ? S.ChildAfterDoubleStep() : S.ChildAfterMove();
  for (; targets; targets = TemplatedCudaBlsr64(targets)) {
    const Bitboard to = TemplatedCudaBlsi64(targets);
    cb.template AddF<Kind, child>(
        Board::Move<BoardPiece::Pawn, S.WhiteToMove, Capture>(b, source(to), to),
        Kind == 4 ? to : 0ULL);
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
      cb.template AddF<7, S.ChildAfterLeftRookMove()>(child, 0ULL);
      return;
    }
  }
  if constexpr (W ? S.WhiteCastleKingSide : S.BlackCastleKingSide) {
    if (S.IsRightRook(from)) {
      cb.template AddF<7, S.ChildAfterRightRookMove()>(child, 0ULL);
      return;
    }
  }
  cb.template AddF<7, S.ChildAfterMove()>(child, 0ULL);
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
    cb.template AddF<0, kingMoved>(Board::Move<BoardPiece::King, W>(b, king, to, (to & enemy) != 0),
                                   0ULL);
  }
  if constexpr (W ? S.WhiteCastleQueenSide : S.BlackCastleQueenSide) {
    if (S.CanCastleLeft(kingBan, occupied, Rooks<W>(b)))
      cb.template AddF<0, kingMoved>(Board::MoveCastle<W>(b, generator_squares::kQueenSideKing<W>,
                                                          generator_squares::kQueenSideRook<W>),
                                     0ULL);
  }
  if constexpr (W ? S.WhiteCastleKingSide : S.BlackCastleKingSide) {
    if (S.CanCastleRight(kingBan, occupied, Rooks<W>(b)))
      cb.template AddF<0, kingMoved>(Board::MoveCastle<W>(b, generator_squares::kKingSideKing<W>,
                                                          generator_squares::kKingSideRook<W>),
                                     0ULL);
  }

  if constexpr (S.HasEnPassantPawn) {
    Bitboard left, right;
    TemplatedLocalEnPassantCapturers<S>(b, epTarget, checkMask, pinHV, pinD12, left, right);
    const Bitboard to = Pawn_Forward<W>(epTarget);
    if (left) cb.template AddF<5, moved>(Board::MoveEP<W>(b, left, to, epTarget), 0ULL);
    if (right) cb.template AddF<5, moved>(Board::MoveEP<W>(b, right, to, epTarget), 0ULL);
  }

  const PawnTargets pawns = TemplatedLocalPawnTargets<S>(b, checkMask, movable, pinHV, pinD12);
  constexpr Bitboard last = generator_squares::kLastRank<W>;
  const auto fromLeft = [](Bitboard to) { return Pawn_InvertLeft<W>(to); };
  const auto fromRight = [](Bitboard to) { return Pawn_InvertRight<W>(to); };
  const auto fromBehind = [](Bitboard to) { return Pawn_Backward<W>(to); };
  const auto fromBehind2 = [](Bitboard to) { return Pawn_Backward2<W>(to); };
  if ((pawns.left | pawns.right | pawns.forward) & last) {
    TemplatedLocalPromotions<S, 1>(b, pawns.left & last, fromLeft, cb);
    TemplatedLocalPromotions<S, 2>(b, pawns.right & last, fromRight, cb);
    TemplatedLocalPromotions<S, 3>(b, pawns.forward & last, fromBehind, cb);
  }
  TemplatedLocalPawnMoves<S, 1, true>(b, pawns.left & ~last, fromLeft, cb);
  TemplatedLocalPawnMoves<S, 2, true>(b, pawns.right & ~last, fromRight, cb);
  TemplatedLocalPawnMoves<S, 3, false>(b, pawns.forward & ~last, fromBehind, cb);
  TemplatedLocalPawnMoves<S, 4, false>(b, pawns.forward2, fromBehind2, cb);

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
        cb.template AddF<6, moved>(
            Board::Move<BoardPiece::Knight, W>(b, from, to, (to & enemy) != 0), 0ULL);
      });
  const auto moveBishop = [&](Bitboard from, Bitboard to) {
    cb.template AddF<7, moved>(Board::Move<BoardPiece::Bishop, W>(b, from, to, (to & enemy) != 0),
                               0ULL);
  };
  const auto moveRook = [&](Bitboard from, Bitboard to) {
    TemplatedLocalRookMove<S>(b, from, to, (to & enemy) != 0, cb);
  };
  const auto moveQueen = [&](Bitboard from, Bitboard to) {
    cb.template AddF<7, moved>(Board::Move<BoardPiece::Queen, W>(b, from, to, (to & enemy) != 0),
                               0ULL);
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

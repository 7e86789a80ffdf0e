// The generator's per-call state: the king's square, the squares banned to
// it, the check mask, the two pin masks and the capturable en-passant pawn,
// and the move sets that counting and enumeration both cut down with them.
#pragma once

#include "chess/attack_tables.h"
#include "chess/bit_ops.h"
#include "chess/board.h"
#include "chess/compile_time_tables.h"
#include "device/facilities.h"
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
  // step to; castling needs one too (the square next to the king). Every
  // enemy slider is looked up: asking first whether its lines reach the
  // king's squares costs a branch that siblings do not predict for one
  // another, dearer than the lookup it saves.
  if (Lookup::King(kingSquare) & ~OwnColor<W>(b) & ~kingBan) {
    kingBan |= TemplatedKnightAttacksFromSetLookup(Knights<!W>(b));
    for (Bitboard s = enemyBQ; s; s = TemplatedCudaBlsr64(s))
      kingBan |= Lookup::Bishop(TemplatedCudaTzcnt64(s), occupied);
    for (Bitboard s = enemyRQ; s; s = TemplatedCudaBlsr64(s))
      kingBan |= Lookup::Rook(TemplatedCudaTzcnt64(s), occupied);
  }

  return EnemyOrEmpty<W>(b) & checkMask;
}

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

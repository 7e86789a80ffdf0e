// Piece sets of a Board by colour (White true for white).
#pragma once

#include "chess/board.h"
#include "device/facilities.h"

// The result is a one-bit set, not a square index: a king on e1 gives 0x08, and callers take the
// trailing zero count, 3.
template <bool White>
__device__ __forceinline__ Bitboard King(const Board& b) {
  return White ? b.WhiteKing : b.BlackKing;
}
template <bool White>
__device__ __forceinline__ Bitboard Pawns(const Board& b) {
  return White ? b.WhitePawns : b.BlackPawns;
}
template <bool White>
__device__ __forceinline__ Bitboard Knights(const Board& b) {
  return White ? b.WhiteKnights : b.BlackKnights;
}
template <bool White>
__device__ __forceinline__ Bitboard Bishops(const Board& b) {
  return White ? b.WhiteBishops : b.BlackBishops;
}
template <bool White>
__device__ __forceinline__ Bitboard Rooks(const Board& b) {
  return White ? b.WhiteRooks : b.BlackRooks;
}
template <bool White>
__device__ __forceinline__ Bitboard Queens(const Board& b) {
  return White ? b.WhiteQueens : b.BlackQueens;
}
// Queens belong to both this set and RookQueen, so a loop over each looks a queen up once per line
// type.
template <bool White>
__device__ __forceinline__ Bitboard BishopQueen(const Board& b) {
  return Bishops<White>(b) | Queens<White>(b);
}
template <bool White>
__device__ __forceinline__ Bitboard RookQueen(const Board& b) {
  return Rooks<White>(b) | Queens<White>(b);
}
// Reads the stored union instead of joining the six piece sets, so whoever edits a Board must keep
// both in step.
template <bool White>
__device__ __forceinline__ Bitboard OwnColor(const Board& b) {
  return White ? b.WhitePieces : b.BlackPieces;
}
// White still names the side asking: Enemy<true> yields the black pieces.
template <bool White>
__device__ __forceinline__ Bitboard Enemy(const Board& b) {
  return OwnColor<!White>(b);
}
// Complementing the own pieces keeps captures and quiet targets in one mask; the generator cuts it
// with the check mask.
template <bool White>
__device__ __forceinline__ Bitboard EnemyOrEmpty(const Board& b) {
  return ~OwnColor<White>(b);
}
template <bool White>
__device__ __forceinline__ Bitboard EnemyBishopQueen(const Board& b) {
  return BishopQueen<!White>(b);
}
template <bool White>
__device__ __forceinline__ Bitboard EnemyRookQueen(const Board& b) {
  return RookQueen<!White>(b);
}

__device__ __forceinline__ Bitboard Empty(const Board& b) { return ~b.Occupied; }

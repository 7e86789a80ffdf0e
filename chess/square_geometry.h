// Board geometry as constexpr rules: rays, slider attack sets, occupancy
// masks and jump targets. The compile-time tables are evaluated from these
// by the compiler, the runtime tables by the host builder, and the magic
// search tool checks its records against the same rules.
//
// A square is addressed here by (rank, col) with square = 8 * rank + col;
// col counts files from h (0) to a (7), like the bit index within a rank.
// Every rule below is symmetric in the files, so the mirrored column order
// changes no set.
#pragma once

#include "chess/board.h"

namespace square_geometry {

struct Step {
  int rank;
  int col;
};

enum class Slider { Rook, Bishop };

constexpr bool OnBoard(int rank, int col) { return rank >= 0 && rank < 8 && col >= 0 && col < 8; }

constexpr Bitboard SquareBit(int rank, int col) { return 1ULL << (8 * rank + col); }

// The four line directions of a slider kind, i = 0..3.
constexpr Step SliderStep(Slider kind, int i) {
  constexpr Step rook[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  constexpr Step bishop[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  return kind == Slider::Rook ? rook[i] : bishop[i];
}

// All eight line directions: the rook's four, then the bishop's four.
constexpr Step LineStep(int i) {
  return i < 4 ? SliderStep(Slider::Rook, i) : SliderStep(Slider::Bishop, i - 4);
}

// The squares from `square` outwards along `step`, up to and including the
// first one in `occupancy`, or to the edge; `square` itself is excluded.
constexpr Bitboard Ray(int square, Step step, Bitboard occupancy) {
  Bitboard ray = 0;
  int rank = square / 8 + step.rank;
  int col = square % 8 + step.col;
  for (; OnBoard(rank, col); rank += step.rank, col += step.col) {
    ray |= SquareBit(rank, col);
    if (occupancy & SquareBit(rank, col)) break;
  }
  return ray;
}

constexpr Bitboard SliderAttacks(Slider kind, int square, Bitboard occupancy) {
  Bitboard attacks = 0;
  for (int i = 0; i < 4; ++i) attacks |= Ray(square, SliderStep(kind, i), occupancy);
  return attacks;
}

// The slider's empty-board rays without their edge squares: a piece on the
// last square of a ray never shortens it, so only these squares need to
// take part in the magic index.
constexpr Bitboard OccupancyMask(Slider kind, int square) {
  Bitboard mask = 0;
  for (int i = 0; i < 4; ++i) {
    const Step step = SliderStep(kind, i);
    int rank = square / 8 + step.rank;
    int col = square % 8 + step.col;
    for (; OnBoard(rank + step.rank, col + step.col); rank += step.rank, col += step.col)
      mask |= SquareBit(rank, col);
  }
  return mask;
}

// The square one `step` away from `square`, or 0 off the board.
constexpr Bitboard StepTarget(int square, Step step) {
  const int rank = square / 8 + step.rank;
  const int col = square % 8 + step.col;
  return OnBoard(rank, col) ? SquareBit(rank, col) : 0;
}

constexpr Bitboard KingTargets(int square) {
  Bitboard targets = 0;
  for (int i = 0; i < 8; ++i) targets |= StepTarget(square, LineStep(i));
  return targets;
}

constexpr Bitboard KnightTargets(int square) {
  constexpr Step jumps[8] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                             {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  Bitboard targets = 0;
  for (const Step jump : jumps) targets |= StepTarget(square, jump);
  return targets;
}

}  // namespace square_geometry

// Lookup tables fixed when the program is built: the slider line masks and
// the two square-pair tables of pins and checks.
//
// The compiler evaluates them from the geometric rules below. They have
// internal linkage, so every device module carries its own initialised copy
// in device global memory, in place as soon as the module is loaded; in the
// CPU build they are ordinary constants that host code reads directly.
#pragma once

#include "chess/square_geometry.h"
#include "device/qualifiers.h"

namespace Chess_Lookup {

// One bitboard per square.
struct SquareTable {
  Bitboard at[64];
  __host__ __device__ constexpr const Bitboard& operator[](int square) const { return at[square]; }
};

// One bitboard per ordered pair of squares, read as table[a][b].
struct SquarePairTable {
  SquareTable at[64];
  __host__ __device__ constexpr const SquareTable& operator[](int a) const { return at[a]; }
};

namespace rules {

using square_geometry::Slider;

// The rook's (bishop's) lines through s on an empty board, edges included.
constexpr Bitboard RookLines(int s) { return square_geometry::SliderAttacks(Slider::Rook, s, 0); }
constexpr Bitboard BishopLines(int s) {
  return square_geometry::SliderAttacks(Slider::Bishop, s, 0);
}

constexpr SquareTable MakeSquareTable(Bitboard (*rule)(int)) {
  SquareTable table{};
  for (int s = 0; s < 64; ++s) table.at[s] = rule(s);
  return table;
}

// What a pair table holds for squares a and b on one line: `between`, the
// squares strictly between them, and `step`, the direction from a to b.
using LineRule = Bitboard (*)(int a, int b, Bitboard between, square_geometry::Step step);

// For a and b on one line: the squares between them and b itself.
constexpr Bitboard PinBetween(int, int b, Bitboard between, square_geometry::Step) {
  return between | (1ULL << b);
}

// For a and b on one line: the squares between them, a itself, and the
// square one step beyond a away from b when it is on the board (a king on a
// that steps back along the line is still attacked there); b never.
constexpr Bitboard CheckBetween(int a, int, Bitboard between, square_geometry::Step step) {
  return between | (1ULL << a) | square_geometry::StepTarget(a, {-step.rank, -step.col});
}

// The rule for every pair on one line, 0 for the others. Each line from a is
// walked once, gathering the squares between as it goes: the compiler
// evaluates this table in every translation unit that includes it, and a walk
// per pair would cost it seconds each time.
constexpr SquarePairTable MakeSquarePairTable(LineRule rule) {
  SquarePairTable table{};
  for (int a = 0; a < 64; ++a) {
    for (int i = 0; i < 8; ++i) {
      const square_geometry::Step step = square_geometry::LineStep(i);
      Bitboard between = 0;
      int rank = a / 8 + step.rank;
      int col = a % 8 + step.col;
      for (; square_geometry::OnBoard(rank, col); rank += step.rank, col += step.col) {
        const int b = 8 * rank + col;
        table.at[a].at[b] = rule(a, b, between, step);
        between |= 1ULL << b;
      }
    }
  }
  return table;
}

}  // namespace rules

static __device__ constexpr SquareTable RookMask = rules::MakeSquareTable(rules::RookLines);
static __device__ constexpr SquareTable BishopMask = rules::MakeSquareTable(rules::BishopLines);
static __device__ constexpr SquarePairTable PinBetween =
    rules::MakeSquarePairTable(rules::PinBetween);
static __device__ constexpr SquarePairTable CheckBetween =
    rules::MakeSquarePairTable(rules::CheckBetween);

}  // namespace Chess_Lookup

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

// For a and b on one line: the squares between them and b itself. The walk
// from a stops at b, so it collects exactly those; 0 when no line joins them.
constexpr Bitboard PinBetween(int a, int b) {
  const Bitboard target = 1ULL << b;
  for (int i = 0; i < 8; ++i) {
    const Bitboard ray = square_geometry::Ray(a, square_geometry::LineStep(i), target);
    if (ray & target) return ray;
  }
  return 0;
}

// For a and b on one line: the squares between them, a itself, and the
// square one step beyond a away from b when it is on the board (a king on a
// that steps back along the line is still attacked there); b never.
constexpr Bitboard CheckBetween(int a, int b) {
  const Bitboard target = 1ULL << b;
  for (int i = 0; i < 8; ++i) {
    const square_geometry::Step step = square_geometry::LineStep(i);
    const Bitboard ray = square_geometry::Ray(a, step, target);
    if (ray & target)
      return (ray & ~target) | (1ULL << a) |
             square_geometry::StepTarget(a, {-step.rank, -step.col});
  }
  return 0;
}

constexpr SquareTable MakeSquareTable(Bitboard (*rule)(int)) {
  SquareTable table{};
  for (int s = 0; s < 64; ++s) table.at[s] = rule(s);
  return table;
}

constexpr SquarePairTable MakeSquarePairTable(Bitboard (*rule)(int, int)) {
  SquarePairTable table{};
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) table.at[a].at[b] = rule(a, b);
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

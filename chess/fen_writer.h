// Writing a position as FEN, for a user to paste into another program.
#pragma once

#include <string>
#include <string_view>

#include "chess/position.h"

// A position with the move counters that FEN carries and Position does not.
struct CountedPosition {
  Position position;
  unsigned halfmove_clock = 0;
  unsigned fullmove_number = 1;

  // The game one move on, at `child`: the halfmove clock starts again when a
  // pawn moved or a piece was taken, and the fullmove number goes up after
  // black's move.
  CountedPosition After(const Position& child) const;
};

// ReadPosition's position of `text` with its counters (0 and 1 when the FEN
// leaves them out).
CountedPosition ReadCountedPosition(std::string_view text);

// The FEN of `counted`. The en-passant square is written after every double
// step, whether or not a pawn can take there.
std::string FenText(const CountedPosition& counted);

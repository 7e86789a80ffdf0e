// The kind of a generated move, handed to every callback with the child.
#pragma once

enum class MoveKind : int {
  King = 0,              // king steps and castling
  PawnCaptureLeft = 1,   // promotions included
  PawnCaptureRight = 2,  // promotions included
  PawnAdvance = 3,       // single advances, promotions included
  PawnDoubleAdvance = 4,
  EnPassant = 5,
  Knight = 6,
  Slider = 7,  // bishop, rook and queen moves
};

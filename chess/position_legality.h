// The rules a position read from user input must keep before the move
// generator may see it: the generator reads outside its tables on a position
// without a king or one where the side to move can take the enemy king, and
// trusts the castling rights and the en-passant pawn it is given.
#pragma once

#include "chess/position.h"

// Throws std::runtime_error with a one-line message naming the first rule
// `position` breaks, in this order: each side has exactly one king; no pawn
// stands on rank 1 or 8; the side not to move is not in check; each castling
// right has its king and rook on their home squares; and with the en-passant
// bit set, the ep_mask square holds an enemy pawn that can just have
// advanced two squares: the two squares it crossed are empty. The ep_mask is
// then one square on rank 5 with white to move, rank 4 with black.
void CheckPositionLegal(const Position& position);

// Moves as UCI text: from and to square, and for a promotion the new
// piece's lower-case letter ("e2e4", "e7e8q"). Castling is the king's move
// ("e1g1"), en passant the capturing pawn's ("e5d6").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chess/position.h"

// The text of the move that leads from `parent` to `child`, a child the
// generator made from it. Read from the mover's pieces: the square that
// emptied and the one that filled, the king's squares when the king moved
// (castling moves a rook too), and the piece standing on the destination
// when it is not the piece that left. Throws std::invalid_argument when the
// boards differ by no single move of the side to move.
std::string UciMoveText(const Position& parent, const Position& child);

// Whether `text` has the form of a UCI move: [a-h][1-8][a-h][1-8], then
// optionally one of q, r, b, n.
bool IsUciMoveText(std::string_view text);

// The moves of a space- or tab-separated list, empty parts skipped.
std::vector<std::string> SplitMoves(std::string_view moves);

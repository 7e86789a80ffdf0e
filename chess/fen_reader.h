// Reading a position from user input, strictly: unlike the benchmark's
// lenient PositionFromFen (fen.h), every field is checked and the position
// must be legal enough for the move generator (position_legality.h).
#pragma once

#include <string_view>

#include "chess/position.h"

// The initial position, which "startpos" stands for.
inline constexpr std::string_view kStartFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// FEN's letters for the pieces of Board words 0..11, and for the castling
// rights of status bits 3..0.
inline constexpr std::string_view kPieceLetters = "pnbrqkPNBRQK";
inline constexpr std::string_view kCastlingLetters = "QKqk";

// The position of `text`: "startpos" for the initial position, or a FEN
// with 6 fields (placement, side, castling, en passant, halfmove clock,
// fullmove number), or with 4 when the two counters are left out; they do
// not change the position. Fields are separated by runs of spaces or tabs.
// The counters must be decimal, the halfmove clock 0 to 9999, the fullmove
// number 1 to 9999. Throws std::runtime_error with a one-line message that
// names the offending field and its text, or the rule the position breaks.
Position ReadPosition(std::string_view text);

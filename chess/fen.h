// Reading a position from FEN text on the host.
#pragma once

#include <string_view>

#include "chess/board.h"
#include "chess/position.h"

// The `index`-th space-separated field of `fen` (0 is the placement), or an
// empty view when there are fewer fields.
std::string_view FenField(std::string_view fen, int index);

// The Board of the FEN's placement field (the text up to its first space).
// Never fails: piece letters set the cursor square, digits 2 to 8 skip that
// many squares, "/" does nothing, and any other character skips one square;
// the cursor starts at a8 (bit 63), walks down and wraps modulo 64.
Board BoardFromFen(std::string_view fen);

// En-passant mask of a root position from the FEN's side-to-move field and
// the first character x of its en-passant field: "-" gives 0, side "w" the
// bit (136 - x) mod 64, side "b" the bit (128 - x) mod 64, anything else 0.
// For files a..h that is the rank-5 (white to move) or rank-4 (black to move)
// square of the pawn that just advanced two squares; the rank digit is unread.
Bitboard RootEnPassantMask(std::string_view fen);

// The position of a FEN: BoardFromFen's board, the status byte from the
// side, castling and en-passant fields, and RootEnPassantMask's ep_mask.
Position PositionFromFen(std::string_view fen);

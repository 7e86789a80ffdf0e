// Move making: each member builds the child Board from the parent's words.
// A capture clears the destination in all six enemy words without asking
// which piece stood there. The colour words follow from the parent's: the
// mover's toggles the squares its pieces left and reached, the enemy's
// loses the captured square.
#pragma once

#include "chess/board.h"
#include "device/facilities.h"

namespace board_moves {

// A piece word of kind `kind` after the mover's piece of kind P toggled
// `change`.
template <BoardPiece P>
__device__ __forceinline__ constexpr Bitboard Toggle(BoardPiece kind, Bitboard word,
                                                     Bitboard change) {
  return kind == P ? word ^ change : word;
}

// The child whose own words are own(kind, word), whose own pieces occupy the
// parent's squares toggled by `own_change`, and whose enemy words keep only
// the squares in `enemy_keep`.
template <bool White, class OwnWord>
__device__ __forceinline__ Board Child(const Board& b, OwnWord own, Bitboard own_change,
                                       Bitboard enemy_keep) {
  using enum BoardPiece;
  Board child;
  if constexpr (White) {
    child.BlackPawns = b.BlackPawns & enemy_keep;
    child.BlackKnights = b.BlackKnights & enemy_keep;
    child.BlackBishops = b.BlackBishops & enemy_keep;
    child.BlackRooks = b.BlackRooks & enemy_keep;
    child.BlackQueens = b.BlackQueens & enemy_keep;
    child.BlackKing = b.BlackKing & enemy_keep;
    child.WhitePawns = own(Pawn, b.WhitePawns);
    child.WhiteKnights = own(Knight, b.WhiteKnights);
    child.WhiteBishops = own(Bishop, b.WhiteBishops);
    child.WhiteRooks = own(Rook, b.WhiteRooks);
    child.WhiteQueens = own(Queen, b.WhiteQueens);
    child.WhiteKing = own(King, b.WhiteKing);
    child.BlackPieces = b.BlackPieces & enemy_keep;
    child.WhitePieces = b.WhitePieces ^ own_change;
  } else {
    child.BlackPawns = own(Pawn, b.BlackPawns);
    child.BlackKnights = own(Knight, b.BlackKnights);
    child.BlackBishops = own(Bishop, b.BlackBishops);
    child.BlackRooks = own(Rook, b.BlackRooks);
    child.BlackQueens = own(Queen, b.BlackQueens);
    child.BlackKing = own(King, b.BlackKing);
    child.WhitePawns = b.WhitePawns & enemy_keep;
    child.WhiteKnights = b.WhiteKnights & enemy_keep;
    child.WhiteBishops = b.WhiteBishops & enemy_keep;
    child.WhiteRooks = b.WhiteRooks & enemy_keep;
    child.WhiteQueens = b.WhiteQueens & enemy_keep;
    child.WhiteKing = b.WhiteKing & enemy_keep;
    child.BlackPieces = b.BlackPieces ^ own_change;
    child.WhitePieces = b.WhitePieces & enemy_keep;
  }
  child.Occupied = child.BlackPieces | child.WhitePieces;
  return child;
}

}  // namespace board_moves

template <BoardPiece P, bool White, bool Capture>
__device__ __forceinline__ Board Board::Move(const Board& b, Bitboard from, Bitboard to) {
  const Bitboard change = from | to;
  return board_moves::Child<White>(
      b,
      [change](BoardPiece kind, Bitboard word) {
        return board_moves::Toggle<P>(kind, word, change);
      },
      change, Capture ? ~to : ~0ULL);
}

template <BoardPiece P, bool White>
__device__ __forceinline__ Board Board::Move(const Board& b, Bitboard from, Bitboard to,
                                             bool capture) {
  return capture ? Move<P, White, true>(b, from, to) : Move<P, White, false>(b, from, to);
}

// king_toggle and rook_toggle each hold the piece's square before and after
// castling (e1 and c1, a1 and d1 for white's queen side).
template <bool White>
__device__ __forceinline__ Board Board::MoveCastle(const Board& b, Bitboard king_toggle,
                                                   Bitboard rook_toggle) {
  return board_moves::Child<White>(
      b,
      [king_toggle, rook_toggle](BoardPiece kind, Bitboard word) {
        return board_moves::Toggle<BoardPiece::Rook>(
            kind, board_moves::Toggle<BoardPiece::King>(kind, word, king_toggle), rook_toggle);
      },
      king_toggle ^ rook_toggle, ~0ULL);
}

// The pawn on `from` captures the enemy pawn on `ep_pawn` by moving to `to`,
// the square that pawn passed over.
template <bool White>
__device__ __forceinline__ Board Board::MoveEP(const Board& b, Bitboard from, Bitboard to,
                                               Bitboard ep_pawn) {
  const Bitboard change = from | to;
  return board_moves::Child<White>(
      b,
      [change](BoardPiece kind, Bitboard word) {
        return board_moves::Toggle<BoardPiece::Pawn>(kind, word, change);
      },
      change, ~ep_pawn);
}

// The pawn leaves `from` and a piece of kind P appears on `to`.
template <BoardPiece P, bool White>
__device__ __forceinline__ Board Board::MovePromote(const Board& b, Bitboard from, Bitboard to) {
  return board_moves::Child<White>(
      b,
      [from, to](BoardPiece kind, Bitboard word) {
        return board_moves::Toggle<P>(kind, board_moves::Toggle<BoardPiece::Pawn>(kind, word, from),
                                      to);
      },
      from | to, ~to);
}

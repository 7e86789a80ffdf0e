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
  Board child =
      White ? Board(b.BlackPawns & enemy_keep, b.BlackKnights & enemy_keep,
                    b.BlackBishops & enemy_keep, b.BlackRooks & enemy_keep,
                    b.BlackQueens & enemy_keep, b.BlackKing & enemy_keep, own(Pawn, b.WhitePawns),
                    own(Knight, b.WhiteKnights), own(Bishop, b.WhiteBishops),
                    own(Rook, b.WhiteRooks), own(Queen, b.WhiteQueens), own(King, b.WhiteKing))
            : Board(own(Pawn, b.BlackPawns), own(Knight, b.BlackKnights),
                    own(Bishop, b.BlackBishops), own(Rook, b.BlackRooks), own(Queen, b.BlackQueens),
                    own(King, b.BlackKing), b.WhitePawns & enemy_keep, b.WhiteKnights & enemy_keep,
                    b.WhiteBishops & enemy_keep, b.WhiteRooks & enemy_keep,
                    b.WhiteQueens & enemy_keep, b.WhiteKing & enemy_keep);
  // The colour words the constructor OR-ed are replaced (the compiler drops
  // those ORs) by the parent's, toggled and masked.
  child.WhitePieces = White ? b.WhitePieces ^ own_change : b.WhitePieces & enemy_keep;
  child.BlackPieces = White ? b.BlackPieces & enemy_keep : b.BlackPieces ^ own_change;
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

/*
 * Derives a move's UCI text from the boards before and after it, and tests or splits such text.
 * Comparing only the mover's own pieces means captures, en passant included, need no separate
 * case.
 */
#include "chess/uci_move.h"

#include <bit>
#include <stdexcept>

#include "chess/square_name.h"
#include "chess/text_words.h"

namespace {

constexpr std::string_view kPieceLetters = "pnbrqk";  // BoardPiece order

// The kind (BoardPiece order) of the piece on `square` of `board`.
int PieceKindOn(const Board& board, Bitboard square) {
  // The loop has no bound, so `square` must be occupied. A white knight is word 7, and 7 % 6 gives
  // kind 1, 'n'.
  int word = 0;
  while ((board.Word(word) & square) == 0) ++word;
  return word % 6;
}

}  // namespace

std::string UciMoveText(const Position& parent, const Position& child) {
  const bool white = (parent.status & status_bits::kWhiteToMove) != 0;
  const Board& before = parent.board;
  const Board& after = child.board;
  const Bitboard own_before = white ? before.WhitePieces : before.BlackPieces;
  const Bitboard own_after = white ? after.WhitePieces : after.BlackPieces;
  const Bitboard king_before = white ? before.WhiteKing : before.BlackKing;
  const Bitboard king_after = white ? after.WhiteKing : after.BlackKing;
  // Castling empties and fills two squares each, which would fail the single-square test below, so
  // a king move is read from the king alone.
  const bool king_moved = king_before != king_after;
  const Bitboard from = king_moved ? king_before : own_before & ~own_after;
  const Bitboard to = king_moved ? king_after : own_after & ~own_before;
  if (std::popcount(from) != 1 || std::popcount(to) != 1)
    throw std::invalid_argument("UciMoveText: the child is no single move away from the parent");
  std::string text = SquareName(std::countr_zero(from)) + SquareName(std::countr_zero(to));
  // A promotion: the piece that arrived is not the one that left.
  const int arrived = PieceKindOn(after, to);
  // For "e7e8q" a pawn (kind 0) left and a queen (kind 4) arrived, which appends 'q'.
  if (arrived != PieceKindOn(before, from))
    text += kPieceLetters[static_cast<std::size_t>(arrived)];
  return text;
}

bool IsUciMoveText(std::string_view text) {
  constexpr std::string_view kPromotionLetters = "qrbn";
  // The length test comes first so that the later reads stay inside the text.
  return (text.size() == 4 || text.size() == 5) && SquareFromName(text.substr(0, 2)) &&
         SquareFromName(text.substr(2, 2)) &&
         (text.size() == 4 || kPromotionLetters.find(text[4]) != std::string_view::npos);
}

std::vector<std::string> SplitMoves(std::string_view moves) {
  std::vector<std::string> texts;
  for (const std::string_view word : SplitWords(moves)) texts.emplace_back(word);
  return texts;
}

/*
 * Keeps FEN's two move counters beside a Position and writes both back as text.
 * ReadCountedPosition lets ReadPosition reject bad input before it converts the counters, After
 * works out the next counters by comparing two boards, and FenText prints the fields in the order
 * and with the letter tables that the reader uses.
 */
#include "chess/fen_writer.h"

#include <bit>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/square_name.h"
#include "chess/text_words.h"

CountedPosition CountedPosition::After(const Position& child) const {
  const Board& before = position.board;
  const Board& after = child.board;
  // A promotion counts as a pawn move because a pawn disappears. Castling changes neither the
  // pawns nor the number of pieces, so the clock runs on.
  const bool resets = before.WhitePawns != after.WhitePawns ||
                      before.BlackPawns != after.BlackPawns ||
                      std::popcount(after.Occupied) < std::popcount(before.Occupied);
  // The mover is the side to move in the parent, not in `child`.
  const bool black_moved = (position.status & status_bits::kWhiteToMove) == 0;
  return {child, resets ? 0 : halfmove_clock + 1, fullmove_number + (black_moved ? 1 : 0)};
}

CountedPosition ReadCountedPosition(std::string_view text) {
  CountedPosition counted{ReadPosition(text)};
  const std::vector<std::string_view> fields = SplitWords(text == "startpos" ? kStartFen : text);
  if (fields.size() == 6) {
    // ReadPosition has checked them: digits, at most 9999.
    counted.halfmove_clock = static_cast<unsigned>(std::stoul(std::string(fields[4])));
    counted.fullmove_number = static_cast<unsigned>(std::stoul(std::string(fields[5])));
  }
  return counted;
}

std::string FenText(const CountedPosition& counted) {
  const Position& position = counted.position;
  const Board& board = position.board;
  std::string fen;
  // FEN reads from a8 to h1: bits 63 down to 0 (board.h).
  for (int rank = 7; rank >= 0; --rank) {
    // Restarting the run on each rank keeps it from crossing a slash; an empty rank gives a single
    // "8".
    int empty = 0;
    for (int bit = 8 * rank + 7; bit >= 8 * rank; --bit) {
      int word = 0;
      while (word < 12 && (board.Word(word) >> bit & 1) == 0) ++word;
      if (word == 12) {
        ++empty;
        continue;
      }
      if (empty != 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += kPieceLetters[static_cast<std::size_t>(word)];
    }
    if (empty != 0) fen += static_cast<char>('0' + empty);
    if (rank != 0) fen += '/';
  }
  const bool white = (position.status & status_bits::kWhiteToMove) != 0;
  fen += white ? " w " : " b ";
  const std::size_t rights_start = fen.size();
  for (const char right : {'K', 'Q', 'k', 'q'}) {
    // Letter index and status bit run in opposite directions: 'K' is at index 1 and so tests bit
    // 2. The loop's own order only fixes how the letters are printed.
    const auto bit = 3 - kCastlingLetters.find(right);
    if ((position.status >> bit & 1) != 0) fen += right;
  }
  if (fen.size() == rights_start) fen += '-';
  fen += ' ';
  // ep_mask holds the pawn that stepped two squares; the square it passed
  // lies behind it.
  if ((position.status & status_bits::kHasEnPassantPawn) != 0)
    fen += SquareName(std::countr_zero(position.ep_mask) + (white ? 8 : -8));
  else
    fen += '-';
  return fen + " " + std::to_string(counted.halfmove_clock) + " " +
         std::to_string(counted.fullmove_number);
}

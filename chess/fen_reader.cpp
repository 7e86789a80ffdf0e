/*
 * Turns FEN text into a Position, or throws a std::runtime_error that quotes the offending text.
 * ReadPosition splits the text into words and hands each to the reader of its field, with the side
 * to move read before the en-passant square because the rank allowed there depends on it. The
 * field readers check form alone; whether the pieces, rights and en-passant pawn fit together is
 * left to CheckPositionLegal, which runs last on the assembled position.
 */
#include "chess/fen_reader.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/position_legality.h"
#include "chess/square_name.h"
#include "chess/text_words.h"

namespace {

[[noreturn]] void BadField(const char* field, std::string_view text, const std::string& problem) {
  throw std::runtime_error("FEN " + std::string(field) + " '" + std::string(text) +
                           "': " + problem);
}

bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// The number of squares one rank of the placement covers.
int RankWidth(std::string_view placement, std::string_view rank) {
  int width = 0;
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const char c = rank[i];
    if (IsRankDigit(c)) {
      // Adjacent digits are refused even when the width adds up, so "44" does not pass for "8".
      if (i > 0 && IsRankDigit(rank[i - 1]))
        BadField("placement", placement, "two digits in a row");
      width += c - '0';
    } else if (kPieceLetters.find(c) != std::string_view::npos) {
      ++width;
    } else {
      BadField("placement", placement, "unknown character '" + std::string(1, c) + "'");
    }
  }
  return width;
}

// Splits at every slash and keeps empty parts, so a stray slash shows up as a wrong rank count or
// as a rank covering 0 squares.
Board ReadPlacement(std::string_view placement) {
  std::vector<std::string_view> ranks;
  for (std::size_t start = 0;;) {
    const std::size_t slash = placement.find('/', start);
    // For the last rank `slash` is npos; the count is then far too large and substr cuts it to the
    // rest of the text.
    ranks.push_back(placement.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (ranks.size() != 8)
    BadField("placement", placement, "expected 8 ranks, got " + std::to_string(ranks.size()));
  std::array<Bitboard, 12> pieces{};
  int square = 63;  // a8; the text walks the bits downwards
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    // This check must precede the walk below: with 8 squares in each of 8 ranks `square` stays in
    // 0..63 at every shift, and RankWidth has already refused letters that find would not locate.
    const int width = RankWidth(placement, ranks[i]);
    if (width != 8)
      BadField("placement", placement,
               "rank " + std::to_string(8 - i) + " '" + std::string(ranks[i]) + "' covers " +
                   std::to_string(width) + " squares, expected 8");
    for (const char c : ranks[i]) {
      if (IsRankDigit(c)) {
        // On rank 8, "4k3" moves from 63 to 59 (e8), sets bit 59 in word 5, steps to 58, and ends
        // at 55, the first square of rank 7.
        square -= c - '0';
      } else {
        pieces[kPieceLetters.find(c)] |= 1ULL << square;
        --square;
      }
    }
  }
  return Board(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5], pieces[6],
               pieces[7], pieces[8], pieces[9], pieces[10], pieces[11]);
}

bool ReadSide(std::string_view side) {
  if (side != "w" && side != "b") BadField("side to move", side, "expected w or b");
  return side == "w";
}

unsigned ReadCastling(std::string_view castling) {
  if (castling == "-") return 0;
  unsigned rights = 0;
  for (const char c : castling) {
    const std::size_t letter = kCastlingLetters.find(c);
    // Q, K, q, k give 8, 4, 2, 1, so "KQ" becomes 12. The npos test comes first because a shift by
    // npos would be undefined.
    const unsigned bit = letter == std::string_view::npos ? 0 : 8u >> letter;
    if (bit == 0 || (rights & bit) != 0)
      BadField("castling rights", castling, "expected - or some of K, Q, k, q, each at most once");
    rights |= bit;
  }
  return rights;
}

// The ep_mask of the en-passant field: the square of the pawn that has just
// advanced two squares past the field's square, on rank 5 with white to
// move, rank 4 with black.
Bitboard ReadEnPassant(std::string_view en_passant, bool white_to_move) {
  if (en_passant == "-") return 0;
  const std::optional<int> target = SquareFromName(en_passant);
  const int target_rank = white_to_move ? 5 : 2;  // rank 6, rank 3
  if (!target || *target / 8 != target_rank)
    BadField("en passant square", en_passant,
             white_to_move ? "expected - or a square on rank 6 with white to move"
                           : "expected - or a square on rank 3 with black to move");
  // "e6" is bit 43 and gives the pawn on e5, bit 35; "e3" is bit 19 and gives e4, bit 27.
  return white_to_move ? 1ULL << (*target - 8) : 1ULL << (*target + 8);
}

void CheckCounter(const char* field, std::string_view text, int least) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing `end` refuses trailing text such as "12x", and a number too large for int arrives as
  // an error.
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > 9999)
    BadField(field, text, "expected a number from " + std::to_string(least) + " to 9999");
}

}  // namespace

Position ReadPosition(std::string_view text) {
  const std::vector<std::string_view> fields = SplitWords(text == "startpos" ? kStartFen : text);
  if (fields.size() != 6 && fields.size() != 4)
    throw std::runtime_error("FEN '" + std::string(text) +
                             "': expected 6 fields (or 4 without the move counters), got " +
                             std::to_string(fields.size()));
  const Board board = ReadPlacement(fields[0]);
  const bool white_to_move = ReadSide(fields[1]);
  const unsigned castling = ReadCastling(fields[2]);
  const Bitboard ep_mask = ReadEnPassant(fields[3], white_to_move);
  if (fields.size() == 6) {
    CheckCounter("halfmove clock", fields[4], 0);
    CheckCounter("fullmove number", fields[5], 1);
  }
  // ReadCastling's bits already sit at their places in the status byte, so they are merged
  // unshifted.
  const unsigned status = (white_to_move ? status_bits::kWhiteToMove : 0) |
                          (ep_mask != 0 ? status_bits::kHasEnPassantPawn : 0) | castling;
  const Position position{board, ep_mask, static_cast<unsigned char>(status)};
  CheckPositionLegal(position);
  return position;
}

/*
 * Tests a Position against the rules that move generation relies on and throws at the first one
 * broken. The order matters: the kings are counted before the check test, which takes the king's
 * square from a bitboard that must hold exactly one bit. Attacks come from walking rays and steps
 * in square_geometry, so no lookup tables have to be built first.
 */
#include "chess/position_legality.h"

#include <array>
#include <bit>
#include <stdexcept>
#include <string>

#include "chess/square_geometry.h"
#include "chess/square_name.h"

namespace {

using square_geometry::Slider;

// Bits 0..7 are rank 1 and bits 56..63 are rank 8.
constexpr Bitboard kBackRanks = 0xff000000000000ffULL;

[[noreturn]] void Illegal(const std::string& rule) {
  throw std::runtime_error("illegal position: " + rule);
}

const char* SideName(bool white) { return white ? "white" : "black"; }

// Whether a piece of the side `by_white` attacks the square at bit `square`.
bool IsAttacked(const Board& b, int square, bool by_white) {
  using namespace square_geometry;
  // The search runs backwards from `square`: a knight, king or slider attacks it exactly when the
  // same kind of piece standing on `square` would reach the attacker. Rays include the first
  // occupied square, so an attacker there is found and anything behind it is shielded.
  const Bitboard pawns = by_white ? b.WhitePawns : b.BlackPawns;
  const Bitboard knights = by_white ? b.WhiteKnights : b.BlackKnights;
  const Bitboard king = by_white ? b.WhiteKing : b.BlackKing;
  const Bitboard queens = by_white ? b.WhiteQueens : b.BlackQueens;
  // Queens join both slider sets because they move along ranks, files and diagonals.
  const Bitboard rook_movers = (by_white ? b.WhiteRooks : b.BlackRooks) | queens;
  const Bitboard bishop_movers = (by_white ? b.WhiteBishops : b.BlackBishops) | queens;
  // A pawn attacks from one rank behind the square, seen from its side.
  const int pawn_rank = by_white ? -1 : 1;
  // For e4 (bit 27) and white attackers the sources are d3 (bit 20) and f3 (bit 18). On the a and
  // h files one step leaves the board and adds nothing.
  const Bitboard pawn_sources =
      StepTarget(square, {pawn_rank, 1}) | StepTarget(square, {pawn_rank, -1});
  return (pawn_sources & pawns) != 0 || (KnightTargets(square) & knights) != 0 ||
         (KingTargets(square) & king) != 0 ||
         (SliderAttacks(Slider::Rook, square, b.Occupied) & rook_movers) != 0 ||
         (SliderAttacks(Slider::Bishop, square, b.Occupied) & bishop_movers) != 0;
}

void CheckKings(const Board& b) {
  for (const bool white : {true, false}) {
    const int kings = std::popcount(white ? b.WhiteKing : b.BlackKing);
    if (kings != 1)
      Illegal(std::string(SideName(white)) + " has " + std::to_string(kings) +
              " kings, expected 1");
  }
}

void CheckPawnRanks(const Board& b) {
  for (const bool white : {true, false}) {
    const Bitboard misplaced = (white ? b.WhitePawns : b.BlackPawns) & kBackRanks;
    // Only the lowest misplaced bit is named, so the message mentions one pawn even if there are
    // several.
    if (misplaced != 0)
      Illegal(std::string(SideName(white)) + " pawn on " + SquareName(std::countr_zero(misplaced)) +
              ", and no pawn can stand on rank 1 or 8");
  }
}

void CheckWaitingSideNotInCheck(const Board& b, bool white_to_move) {
  const Bitboard waiting_king = white_to_move ? b.BlackKing : b.WhiteKing;
  // Needs CheckKings to have passed: for an empty king bitboard countr_zero gives 64, which is no
  // square.
  if (IsAttacked(b, std::countr_zero(waiting_king), white_to_move))
    Illegal(std::string(SideName(!white_to_move)) + " is in check with " + SideName(white_to_move) +
            " to move");
}

// A castling right, named by its FEN letter, and the home squares it needs.
struct CastlingHome {
  char letter;
  // These masks must agree with the bits that ReadCastling sets for the same letters.
  unsigned status_bit;
  bool white;
  const char* king;
  const char* rook;
};

constexpr std::array<CastlingHome, 4> kCastlingHomes = {{
    {'K', 0x04, true, "e1", "h1"},
    {'Q', 0x08, true, "e1", "a1"},
    {'k', 0x01, false, "e8", "h8"},
    {'q', 0x02, false, "e8", "a8"},
}};

// The result is dereferenced unchecked, so `name` has to be a valid square name, as the literals
// in kCastlingHomes are.
Bitboard SquareBitOf(const char* name) { return 1ULL << *SquareFromName(name); }

void CheckCastlingHomes(const Board& b, unsigned status) {
  for (const CastlingHome& home : kCastlingHomes) {
    if ((status & home.status_bit) == 0) continue;
    const Bitboard king = home.white ? b.WhiteKing : b.BlackKing;
    const Bitboard rooks = home.white ? b.WhiteRooks : b.BlackRooks;
    if ((king & SquareBitOf(home.king)) == 0 || (rooks & SquareBitOf(home.rook)) == 0)
      Illegal(std::string("castling right ") + home.letter + " needs the " + SideName(home.white) +
              " king on " + home.king + " and a " + SideName(home.white) + " rook on " + home.rook);
  }
}

// The en-passant pawn on ep_mask, of the side not to move, can just have
// advanced two squares: the square it crossed and the one it left are empty.
void CheckEnPassantPawn(const Board& b, Bitboard ep_mask, bool white_to_move) {
  // With white to move and the pawn on e5 (bit 35), `target` is e6 (bit 43) and `start` is e7 (bit
  // 51); with black to move the shifts go down the board instead.
  const Bitboard target = white_to_move ? ep_mask << 8 : ep_mask >> 8;
  const Bitboard start = white_to_move ? ep_mask << 16 : ep_mask >> 16;
  const Bitboard enemy_pawns = white_to_move ? b.BlackPawns : b.WhitePawns;
  if ((ep_mask & enemy_pawns) == 0 || (b.Occupied & (target | start)) != 0)
    Illegal("en passant square " + SquareName(std::countr_zero(target)) + " needs a " +
            SideName(!white_to_move) + " pawn on " + SquareName(std::countr_zero(ep_mask)) +
            " and " + SquareName(std::countr_zero(target)) + ", " +
            SquareName(std::countr_zero(start)) + " empty");
}

}  // namespace

void CheckPositionLegal(const Position& position) {
  const Board& b = position.board;
  const bool white_to_move = (position.status & status_bits::kWhiteToMove) != 0;
  CheckKings(b);
  CheckPawnRanks(b);
  CheckWaitingSideNotInCheck(b, white_to_move);
  CheckCastlingHomes(b, position.status);
  // Without this status bit ep_mask has no meaning, so it is not looked at.
  if (position.status & status_bits::kHasEnPassantPawn)
    CheckEnPassantPawn(b, position.ep_mask, white_to_move);
}

/*
 * Checks the lenient FEN reader bit by bit, on ordinary positions and on placements that break the
 * format. Boards are compared as 15 words or by single fields, with a8 at bit 63 and h1 at bit 0.
 * The en-passant mask is tested apart from the board.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chess/fen.h"

namespace {

using Words = std::array<Bitboard, 15>;

Words WordsOf(const Board& board) {
  Words words{};
  for (int i = 0; i < 15; ++i) words[static_cast<std::size_t>(i)] = board.Word(i);
  return words;
}

TEST(Fen, StartPosition) {
  // Six black words, then six white ones, each pawns, knights, bishops, rooks, queen, king; then
  // all black, all white and all pieces. File a is the high bit of a rank's byte, so the queen on
  // d8 is 0x10 and the king on e8 is 0x08.
  const Words expected = {0x00ff000000000000, 0x4200000000000000, 0x2400000000000000,
                          0x8100000000000000, 0x1000000000000000, 0x0800000000000000,
                          0x000000000000ff00, 0x0000000000000042, 0x0000000000000024,
                          0x0000000000000081, 0x0000000000000010, 0x0000000000000008,
                          0xffff000000000000, 0x000000000000ffff, 0xffff00000000ffff};
  EXPECT_EQ(WordsOf(BoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")),
            expected);
}

TEST(Fen, Kiwipete) {
  const Board b =
      BoardFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  // Rank 7 reads p1ppqpb1, with pawns on a, c, d and f: 10110100, the byte 0xb4.
  EXPECT_EQ(b.BlackPawns, 0x00b40a0040010000u);
  EXPECT_EQ(b.WhitePawns, 0x000000100800e700u);
  EXPECT_EQ(b.BlackPieces, 0x89bece0040010000u);
  EXPECT_EQ(b.WhitePieces, 0x000000180824ff89u);
  EXPECT_EQ(b.Occupied, 0x89bece184825ff89u);
}

struct KingsCase {
  std::string placement;
  Bitboard white_king;
  Bitboard black_king;
};

// The cursor rule on malformed and unusual placements.
TEST(Fen, CursorRule) {
  // The cursor starts at bit 63. The digits 1 to 8 move it that far, while 0, 9 and an unknown
  // letter move it by one, so each leaves K on bit 62. A slash does not move it, and after 64
  // squares it wraps round to bit 63.
  const std::vector<KingsCase> cases = {
      {"K7/8/8/8/8/8/8/7k w - - 0 1", 1ULL << 63, 1ULL << 0},
      {"1K6 w", 1ULL << 62, 0},
      {"0K6 w", 1ULL << 62, 0},
      {"xK6 w", 1ULL << 62, 0},
      {"9K w", 1ULL << 62, 0},
      {"K/K w", (1ULL << 63) | (1ULL << 62), 0},
      {"8/8/8/8/8/8/8/8/K w", 1ULL << 63, 0},
      {"7k/8/8/8/8/8/8/8K w", 1ULL << 63, 1ULL << 56},
      {"Kk", 1ULL << 63, 1ULL << 62},  // no space: read to the end
      {"K k", 1ULL << 63, 0},          // only the placement field is read
  };
  for (const KingsCase& c : cases) {
    const Board b = BoardFromFen(c.placement);
    EXPECT_EQ(b.WhiteKing, c.white_king) << c.placement;
    EXPECT_EQ(b.BlackKing, c.black_king) << c.placement;
    EXPECT_EQ(b.Occupied, c.white_king | c.black_king) << c.placement;
  }
}

TEST(Fen, EmptyPlacementGivesEmptyBoard) {
  EXPECT_EQ(WordsOf(BoardFromFen("8/8/8/8/8/8/8/8 w - - 0 1")), Words{});
}

TEST(Fen, RootEnPassantMask) {
  // The mask is the pawn's square, from the file letter and the side to move: e is 101, and 136 -
  // 101 = 35 is e5. Any side other than w or b gives 0.
  const std::vector<std::pair<std::string, Bitboard>> cases = {
      {"8/8/8/8/8/8/8/8 w - e6 0 1", 1ULL << 35},
      {"8/8/8/8/8/8/8/8 b - d3 0 1", 1ULL << 28},
      {"8/8/8/8/8/8/8/8 w KQkq a6 0 1", 1ULL << 39},
      {"8/8/8/8/8/8/8/8 w - h6 0 1", 1ULL << 32},
      {"8/8/8/8/8/8/8/8 b - a3 0 1", 1ULL << 31},
      {"8/8/8/8/8/8/8/8 b - h3 0 1", 1ULL << 24},
      {"8/8/8/8/8/8/8/8 w - e9 0 1", 1ULL << 35},  // the rank digit is not read
      {"8/8/8/8/8/8/8/8 w - - 0 1", 0},
      {"8/8/8/8/8/8/8/8 b - - 0 1", 0},
      {"8/8/8/8/8/8/8/8 x - e6 0 1", 0},
      {"8/8/8/8/8/8/8/8 w - A6 0 1", 1ULL << ((136 - 'A') % 64)},
  };
  for (const auto& [fen, mask] : cases) EXPECT_EQ(RootEnPassantMask(fen), mask) << fen;
}

}  // namespace

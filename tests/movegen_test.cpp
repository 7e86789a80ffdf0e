// Move generator: move making, pawn shifts, knight sets, the enumeration
// order with child statuses and ep masks, the edge cases of checks, pins,
// en passant, promotion and castling, and the status dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "movegen/board_moves.h"
#include "movegen/host_generator.h"
#include "movegen/lookups.h"
#include "movegen/pawn_shifts.h"
#include "movegen/piece_sets.h"
#include "movegen/status_cases.h"

namespace {

constexpr Bitboard Sq(const char* name) { return 1ULL << (8 * (name[1] - '1') + ('h' - name[0])); }

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// One delivered child: move kind, child status byte, child ep_mask, board.
struct Child {
  MoveKind kind;
  unsigned status;
  Bitboard ep;
  Board board;
};

std::vector<Child> Children(unsigned char status, const Board& board, Bitboard ep_mask,
                            StatusSwitch via = StatusSwitch::Side) {
  std::vector<Child> children;
  for (const GeneratedChild& c : HostChildren(Position{board, ep_mask, status}, via))
    children.push_back({c.kind, c.position.status, c.position.ep_mask, c.position.board});
  return children;
}

std::vector<Child> Children(const Position& p) { return Children(p.status, p.board, p.ep_mask); }

int CountKind(const std::vector<Child>& children, MoveKind kind) {
  int n = 0;
  for (const Child& c : children) n += c.kind == kind;
  return n;
}

class MovegenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(MovegenTest, CastlingMovesKingAndRook) {
  const Board kiwi = BoardFromFen(kKiwipete);
  const Board queen_side = Board::MoveCastle<true>(kiwi, Sq("e1") | Sq("c1"), Sq("a1") | Sq("d1"));
  EXPECT_EQ(queen_side.WhiteKing, Sq("c1"));
  EXPECT_EQ(queen_side.WhiteRooks, Sq("d1") | Sq("h1"));
  const Board king_side = Board::MoveCastle<true>(kiwi, Sq("e1") | Sq("g1"), Sq("h1") | Sq("f1"));
  EXPECT_EQ(king_side.WhiteKing, Sq("g1"));
  EXPECT_EQ(king_side.WhiteRooks, Sq("a1") | Sq("f1"));
  for (const Board& b : {queen_side, king_side}) {
    EXPECT_EQ(b.WhitePieces, b.WhitePawns | b.WhiteKnights | b.WhiteBishops | b.WhiteRooks |
                                 b.WhiteQueens | b.WhiteKing);
    EXPECT_EQ(b.Occupied, b.WhitePieces | kiwi.BlackPieces);
  }
}

TEST_F(MovegenTest, PromotionCaptureReplacesPawnAndClearsEveryEnemyWord) {
  const Board parent = BoardFromFen("rn2k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const Board child = Board::MovePromote<BoardPiece::Queen, true>(parent, Sq("b7"), Sq("a8"));
  EXPECT_EQ(child.WhitePawns, 0u);
  EXPECT_EQ(child.WhiteQueens, Sq("a8"));
  EXPECT_EQ(child.BlackRooks, 0u);
  EXPECT_EQ(child.BlackPieces, Sq("b8") | Sq("e8"));
  EXPECT_EQ(child.Occupied, Sq("a8") | Sq("b8") | Sq("e8") | Sq("e1"));
}

TEST_F(MovegenTest, EnPassantMovesPawnAndRemovesTheCapturedOne) {
  const Board parent = BoardFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const Board child = Board::MoveEP<true>(parent, Sq("e5"), Sq("d6"), Sq("d5"));
  Board expected = BoardFromFen("4k3/8/3P4/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(child, expected);
}

TEST_F(MovegenTest, PawnShiftsDropSquaresAcrossTheEdge) {
  EXPECT_EQ(Pawn_AttackLeft<true>(Sq("a2")), 0u);
  EXPECT_EQ(Pawn_AttackRight<true>(Sq("a2")), Sq("b3"));
  EXPECT_EQ(Pawn_AttackRight<true>(Sq("h2")), 0u);
  EXPECT_EQ(Pawn_AttackLeft<false>(Sq("a7")), 0u);
  EXPECT_EQ(Pawn_AttackRight<false>(Sq("h7")), 0u);
  EXPECT_EQ(Pawn_Forward2<true>(Sq("e2")), Sq("e4"));
  EXPECT_EQ(Pawn_Forward2<false>(Sq("e7")), Sq("e5"));
  // Left and right are inverse pairs and together cover both diagonals.
  for (const bool white : {true, false}) {
    const Bitboard pawns = 0x0000ffffffff0000ULL;
    const Bitboard left = white ? Pawn_AttackLeft<true>(pawns) : Pawn_AttackLeft<false>(pawns);
    const Bitboard right = white ? Pawn_AttackRight<true>(pawns) : Pawn_AttackRight<false>(pawns);
    EXPECT_EQ(white ? Pawn_InvertLeft<true>(left) : Pawn_InvertLeft<false>(left),
              pawns & ~0x8080808080808080ULL);
    EXPECT_EQ(white ? Pawn_InvertRight<true>(right) : Pawn_InvertRight<false>(right),
              pawns & ~0x0101010101010101ULL);
  }
  EXPECT_EQ(Pawn_AttackLeft<true>(Sq("d4")) | Pawn_AttackRight<true>(Sq("d4")),
            Sq("c5") | Sq("e5"));
  EXPECT_EQ(Pawn_AttackLeft<false>(Sq("d4")) | Pawn_AttackRight<false>(Sq("d4")),
            Sq("c3") | Sq("e3"));
}

TEST_F(MovegenTest, KnightSetOperations) {
  const Board start = BoardFromFen(kStart);
  EXPECT_EQ(TemplatedKnightMoveCountFromSet(start.WhiteKnights, EnemyOrEmpty<true>(start)), 4u);
  EXPECT_EQ(TemplatedKnightAttacksFromSetLookup(start.WhiteKnights),
            Sq("a3") | Sq("c3") | Sq("d2") | Sq("f3") | Sq("h3") | Sq("e2"));
  // The shifted count agrees with the table on every square, edges included.
  for (unsigned s = 0; s < 64; ++s)
    EXPECT_EQ(TemplatedKnightMoveCountFromSet(1ULL << s, ~0ULL),
              TemplatedCudaPopcount64(Chess_Lookup::Lookup_CudaMagic::Knight(s)))
        << "square " << s;
}

TEST(BitOpsTest, DepositBitsDealsLowBitsOntoTheMaskInOrder) {
  struct Case {
    unsigned long long bits;
    Bitboard mask, deposited;
  };
  const Case cases[] = {
      {0b1, 0b1000, 0b1000},
      {0b101, 0b1011'0000, 0b1001'0000},
      {0b111, 0b110, 0b110},  // bits beyond the mask's count are dropped
      {0, ~0ULL, 0},
      {1ULL << 63, ~0ULL, 1ULL << 63},
      {0b10, (1ULL << 63) | 1, 1ULL << 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepositBits(c.bits, c.mask), c.deposited) << c.bits << " " << c.mask;
    EXPECT_EQ(DepositBitsLoop(c.bits, c.mask), c.deposited) << c.bits << " " << c.mask;
  }
  // The instruction and the loop agree on scattered masks.
  unsigned long long x = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 1000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const Bitboard mask = x & (x >> 3);
    EXPECT_EQ(DepositBits(x >> 20, mask), DepositBitsLoop(x >> 20, mask));
  }
}

// Sets for the scatter: empty, single corners, both ends of each word half,
// full, scattered.
const Bitboard kScatterSets[] = {
    0, 1, 1ULL << 63, 0x8000'0001'8000'0001ULL, ~0ULL, 0x00ff'0000'ff00'0f0fULL};

TEST(BitOpsTest, ScatterOrLoopSetsTheFlagOnEverySquareOfTheSet) {
  // Each square's word gains the flag exactly where the set has the square,
  // and keeps its other bits.
  unsigned words[64], expected[64];
  for (int s = 0; s < 64; ++s) words[s] = expected[s] = 3u * s;
  unsigned flag = 1u << 16;
  for (const Bitboard set : kScatterSets) {
    ScatterOrLoop(words, set, flag);
    for (int s = 0; s < 64; ++s)
      if (set >> s & 1) expected[s] |= flag;
    for (int s = 0; s < 64; ++s)
      EXPECT_EQ(words[s], expected[s]) << "set " << set << " square " << s;
    flag <<= 1;
  }
}

// The form the host build uses, where it is not the loop itself.
TEST(BitOpsTest, ScatterOrVectorFormAgreesWithTheLoop) {
#if !VARNOCK_HOST_AVX512 && !VARNOCK_HOST_AVX2
  GTEST_SKIP() << "this build has neither AVX-512 nor AVX2 (the host lacks them or the build does "
                  "not target them): ScatterOr is the loop, so there is no second form to compare";
#else
  unsigned words[64], loop_words[64];
  unsigned long long x = 0x9e3779b97f4a7c15ULL;
  for (int s = 0; s < 64; ++s) words[s] = loop_words[s] = 3u * s;
  for (int i = 0; i < 1000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const Bitboard set =
        i < static_cast<int>(std::size(kScatterSets)) ? kScatterSets[i] : x & (x >> 5);
    const unsigned flag = 1u << (i % 32);
    ScatterOr(words, set, flag);
    ScatterOrLoop(loop_words, set, flag);
    for (int s = 0; s < 64; ++s)
      ASSERT_EQ(words[s], loop_words[s]) << "set " << set << " square " << s;
  }
#endif
}

TEST_F(MovegenTest, StartPositionOrderStatusesAndEpMasks) {
  const Board start = BoardFromFen(kStart);
  const std::vector<Child> children = Children(47, start, 0);
  ASSERT_EQ(children.size(), 20u);
  EXPECT_EQ(HostMoveCount(Position{start, 0, 47}), 20u);
  EXPECT_EQ(HostMoveCount(Position{start, 0, 15}), 20u);
  for (int i = 0; i < 8; ++i) {
    const Child& single = children[i];
    EXPECT_EQ(single.kind, MoveKind::PawnAdvance);
    EXPECT_EQ(single.status, 15u);
    EXPECT_EQ(single.ep, 0u);
    // h-file first: the destinations ascend from h3 to a3.
    EXPECT_EQ(single.board.WhitePawns & ~start.WhitePawns, Sq("h3") << i);
    const Child& double_step = children[8 + i];
    EXPECT_EQ(double_step.kind, MoveKind::PawnDoubleAdvance);
    EXPECT_EQ(double_step.status, 31u);
    EXPECT_EQ(double_step.ep, Sq("h4") << i);
    EXPECT_EQ(double_step.board.WhitePawns & ~start.WhitePawns, Sq("h4") << i);
  }
  // g1 before b1, each knight's destinations ascending.
  const Bitboard knight_targets[4] = {Sq("h3"), Sq("f3"), Sq("c3"), Sq("a3")};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(children[16 + i].kind, MoveKind::Knight);
    EXPECT_EQ(children[16 + i].status, 15u);
    EXPECT_EQ(children[16 + i].board.WhiteKnights & ~start.WhiteKnights, knight_targets[i]);
  }
}

// Positions whose legal moves are known: (FEN, moves, en-passant captures,
// castlings).
struct MoveCase {
  const char* fen;
  size_t moves;
  int en_passant;
  int castling;
};

const MoveCase kMoveCases[] = {
    {kKiwipete, 48, 0, 2},
    // Double check by rook and knight: king steps only.
    {"4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", 3, 0, 0},
    // En passant that would expose the king along the rank, and without the rook.
    {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4, 0, 0},
    {"8/8/8/KPp5/8/8/8/7k w - c6 0 1", 5, 1, 0},
    // Two capturers on the rank: either one still shields the king.
    {"8/8/8/KPpP3r/8/8/8/7k w - c6 0 1", 7, 2, 0},
    // En passant that would open the diagonal, and without the bishop.
    {"7k/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1", 8, 0, 0},
    {"7k/8/8/3pP3/8/1K6/8/8 w - d6 0 1", 9, 1, 0},
    // The double-stepped pawn gives check: taking it en passant is legal.
    {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 9, 1, 0},
    // A diagonally pinned pawn takes en passant along its pin only.
    {"8/8/1k6/8/3pP3/8/5B2/4K3 b - e3 0 1", 9, 1, 0},
    {"8/8/5k2/8/3pP3/8/1B6/4K3 b - e3 0 1", 7, 0, 0},
    // Castling across an attacked square: queen side only.
    {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", 22, 0, 1},
    // Castling out of check and with pieces in between.
    {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", 3, 0, 0},
    {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", 25, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 26, 0, 2},
    // Two pawns take onto one promotion square, from either side.
    {"2r4k/1P1P4/8/8/8/8/8/K7 w - - 0 1", 19, 0, 0},
    {"k7/8/8/8/8/8/1p1p4/2R4K b - - 0 1", 19, 0, 0},
};

TEST_F(MovegenTest, KnownMoveCounts) {
  for (const MoveCase& c : kMoveCases) {
    const Position p = PositionFromFen(c.fen);
    const std::vector<Child> children = Children(p);
    const size_t count = HostMoveCount(p);
    EXPECT_EQ(children.size(), c.moves) << c.fen;
    EXPECT_EQ(count, children.size()) << c.fen;
    EXPECT_EQ(CountKind(children, MoveKind::EnPassant), c.en_passant) << c.fen;
    // Castling is the only move that carries the king two files.
    int castling = 0;
    const Bitboard king =
        p.status & status_bits::kWhiteToMove ? p.board.WhiteKing : p.board.BlackKing;
    for (const Child& child : children)
      castling += ((child.board.WhiteKing | child.board.BlackKing) & (king << 2 | king >> 2)) != 0;
    EXPECT_EQ(castling, c.castling) << c.fen;
  }
}

TEST_F(MovegenTest, DoubleCheckLeavesOnlyKingSteps) {
  const std::vector<Child> children = Children(PositionFromFen("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1"));
  ASSERT_EQ(children.size(), 3u);
  for (const Child& c : children) EXPECT_EQ(c.kind, MoveKind::King);
}

TEST_F(MovegenTest, PromotionsComeQueenKnightBishopRook) {
  const Position p = PositionFromFen("7k/P7/8/8/8/8/8/K7 w - - 0 1");
  const std::vector<Child> children = Children(p);
  ASSERT_EQ(children.size(), 7u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(children[i].kind, MoveKind::King);
  const Bitboard Board::*const pieces[4] = {&Board::WhiteQueens, &Board::WhiteKnights,
                                            &Board::WhiteBishops, &Board::WhiteRooks};
  for (int i = 0; i < 4; ++i) {
    const Child& c = children[3 + i];
    EXPECT_EQ(c.kind, MoveKind::PawnAdvance);
    EXPECT_EQ(c.status, 0u);
    EXPECT_EQ(c.board.*pieces[i], Sq("a8"));
    EXPECT_EQ(c.board.WhitePawns, 0u);
    EXPECT_EQ(c.board.WhitePieces, Sq("a8") | Sq("a1"));
  }
}

TEST_F(MovegenTest, CapturingPromotionsComeBeforeAdvancesWithTheirKinds) {
  // b7 takes a8 (left, towards the a-file), takes c8 (right) and advances.
  const Position p = PositionFromFen("n1n4k/1P6/8/8/8/8/8/K7 w - - 0 1");
  const std::vector<Child> children = Children(p);
  ASSERT_EQ(children.size(), 3u + 12u);
  const MoveKind kinds[3] = {MoveKind::PawnCaptureLeft, MoveKind::PawnCaptureRight,
                             MoveKind::PawnAdvance};
  const Bitboard targets[3] = {Sq("a8"), Sq("c8"), Sq("b8")};
  for (int m = 0; m < 3; ++m)
    for (int i = 0; i < 4; ++i) {
      const Child& c = children[3 + 4 * m + i];
      EXPECT_EQ(c.kind, kinds[m]);
      EXPECT_EQ(c.board.WhitePieces & ~Sq("a1"), targets[m]);
      EXPECT_EQ(c.board.BlackKnights, (Sq("a8") | Sq("c8")) & ~targets[m]);
    }
}

TEST_F(MovegenTest, KingAndCornerRookMovesGiveUpTheirRights) {
  // White holds only the king-side right: every child has status 0.
  const std::vector<Child> children = Children(PositionFromFen("k7/8/8/8/8/8/8/4K2R w K - 0 1"));
  EXPECT_EQ(children.size(), 15u);
  for (const Child& c : children) EXPECT_EQ(c.status, 0u);
  // With all rights: the a1 rook drops Q, the h1 rook drops K, the king
  // both, the other side's rights stay unless its rook is taken.
  for (const Child& c : Children(PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"))) {
    if (c.board.BlackRooks != (Sq("a8") | Sq("h8"))) continue;
    if (c.kind == MoveKind::King) {
      EXPECT_EQ(c.status, 3u);
    } else if ((c.board.WhiteRooks & Sq("a1")) == 0) {
      EXPECT_EQ(c.status, 7u);
    } else if ((c.board.WhiteRooks & Sq("h1")) == 0) {
      EXPECT_EQ(c.status, 11u);
    }
  }
}

// A capture on a rook corner whose right the enemy holds takes that right
// away, whatever captures there; every other child keeps the enemy's rights.
struct CornerCaptureCase {
  const char* fen;
  const char* corner;
  int captures;     // children that capture on the corner (four for a promotion)
  unsigned status;  // their status byte
};

const CornerCaptureCase kCornerCaptures[] = {
    {"r3k2r/1K6/8/8/8/8/8/8 w kq - 0 1", "a8", 1, 1},           // king
    {"r3k2r/8/1N6/8/8/8/8/4K3 w kq - 0 1", "a8", 1, 1},         // knight
    {"r3k2r/8/8/8/8/8/8/B3K3 w kq - 0 1", "h8", 1, 2},          // bishop
    {"r3k2r/8/8/8/8/8/8/Q3K3 w kq - 0 1", "a8", 1, 1},          // queen on the file
    {"r3k2r/8/8/8/8/8/8/Q3K3 w kq - 0 1", "h8", 1, 2},          // queen on the diagonal
    {"r3k2r/8/8/8/8/Q7/8/K7 w kq - 0 1", "a8", 1, 1},           // queen pinned on the file
    {"r3k2r/8/8/8/R7/8/8/K7 w kq - 0 1", "a8", 1, 1},           // rook pinned on the file
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a8", 1, 5},       // rook leaving its corner
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h8", 1, 10},      // the other corner
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a1", 1, 32 + 5},  // black rooks
    {"r3k2r/1P4P1/8/8/8/8/8/4K3 w kq - 0 1", "a8", 4, 1},       // capturing promotions
    {"r3k2r/1P4P1/8/8/8/8/8/4K3 w kq - 0 1", "h8", 4, 2},       // the other direction
    {"4k3/8/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", "a1", 4, 32 + 4},  // black promotes
    {"4k3/8/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", "h1", 4, 32 + 8},  // the other direction
    {"r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1", "a8", 1, 0},           // the last right goes
};

TEST_F(MovegenTest, CaptureOnAnEnemyCornerTakesThatRight) {
  for (const CornerCaptureCase& c : kCornerCaptures) {
    const Position p = PositionFromFen(c.fen);
    const bool white = p.status & status_bits::kWhiteToMove;
    const unsigned enemy_rights = white ? 3u : 12u;
    const Bitboard corners = white ? Sq("a8") | Sq("h8") : Sq("a1") | Sq("h1");
    const auto corner_rooks = [&](const Board& b) {
      return (white ? b.BlackRooks : b.WhiteRooks) & corners;
    };
    int captures = 0;
    for (const Child& child : Children(p)) {
      if ((corner_rooks(child.board) & Sq(c.corner)) == 0) {
        ++captures;
        EXPECT_EQ(child.status, c.status) << c.fen << " " << c.corner;
      } else if (corner_rooks(child.board) == corner_rooks(p.board)) {
        EXPECT_EQ(child.status & enemy_rights, p.status & enemy_rights) << c.fen;
      }
    }
    EXPECT_EQ(captures, c.captures) << c.fen << " " << c.corner;
  }
}

// Every byte reaches its own specialisation: the child status of each knight
// move is the parent's byte with the side flipped and the en-passant flag
// cleared, the rights kept.
TEST_F(MovegenTest, DispatchReachesTheSpecialisationOfEveryByte) {
  const Board board = BoardFromFen("4k3/8/8/8/8/8/8/N3K2n w - - 0 1");
  for (unsigned v = 0; v < 64; ++v) {
    int knight_moves = 0;
    for (const Child& c : Children(static_cast<unsigned char>(v), board, 0)) {
      if (c.kind != MoveKind::Knight) continue;
      ++knight_moves;
      EXPECT_EQ(c.status, (v ^ 32u) & ~16u) << "parent " << v;
    }
    EXPECT_EQ(knight_moves, 2) << v;
    EXPECT_EQ(StatusByteOf(StatusFromByte(v)), v);
  }
}

TEST_F(MovegenTest, DispatchIgnoresBytesOutsideItsCases) {
  const Board start = BoardFromFen(kStart);
  EXPECT_TRUE(Children(47, start, 0, StatusSwitch::Lower32).empty());
  EXPECT_TRUE(Children(15, start, 0, StatusSwitch::Upper32).empty());
  EXPECT_TRUE(Children(64 + 47, start, 0, StatusSwitch::Upper32).empty());
  EXPECT_TRUE(Children(1, start, 0, StatusSwitch::Root).empty());
  EXPECT_TRUE(Children(49, start, 0, StatusSwitch::Root).empty());
  EXPECT_EQ(HostMoveCount(Position{start, 0, 64}), 0u);
  EXPECT_EQ(HostMoveCount(Position{start, 0, 255}), 0u);
}

TEST_F(MovegenTest, RootDispatchCoversTheRootStatuses) {
  const unsigned root_statuses[] = {0,  3,  7,  11, 12, 15, 16, 31, 32, 33, 34, 35, 36, 37, 38,
                                    39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 51, 55, 59, 63};
  ASSERT_TRUE(std::ranges::equal(root_statuses, kRootDispatchStatuses));
  const Board start = BoardFromFen(kStart);
  for (const unsigned v : root_statuses) {
    const auto status = static_cast<unsigned char>(v);
    const std::vector<Child> root = Children(status, start, 0, StatusSwitch::Root);
    const std::vector<Child> side = Children(status, start, 0);
    ASSERT_EQ(root.size(), side.size()) << v;
    for (size_t i = 0; i < side.size(); ++i) {
      EXPECT_EQ(root[i].board, side[i].board);
      EXPECT_EQ(root[i].status, side[i].status);
    }
  }
}

TEST_F(MovegenTest, EnPassantStatusWithoutPawnFindsNoCapture) {
  const Position p = PositionFromFen(kStart);
  const std::vector<Child> children = Children(48, p.board, 0);
  EXPECT_EQ(children.size(), 20u);
  EXPECT_EQ(CountKind(children, MoveKind::EnPassant), 0);
}

TEST_F(MovegenTest, FenFieldsGiveStatusAndEpMask) {
  const Position white = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1");
  EXPECT_EQ(white.status, 48u);
  EXPECT_EQ(white.ep_mask, 1ULL << 35);
  const Position black = PositionFromFen("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
  EXPECT_EQ(black.status, 16u);
  EXPECT_EQ(black.ep_mask, 1ULL << 28);
  EXPECT_EQ(PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1").status, 43u);
  EXPECT_EQ(PositionFromFen(kStart).status, 47u);
}

}  // namespace

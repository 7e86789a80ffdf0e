// UCI move text: every child of positions whose moves are known maps to its
// move's text, and the text checks and list splitting.
#include "chess/uci_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/lookup_tables.h"
#include "movegen/host_generator.h"

namespace {

class UciMoveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

// The texts of every child, sorted and joined by spaces.
std::string ChildTexts(const Position& parent) {
  std::vector<std::string> texts;
  for (const GeneratedChild& child : HostChildren(parent)) {
    const std::string text = UciMoveText(parent, child.position);
    EXPECT_TRUE(IsUciMoveText(text)) << text;
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
  return joined;
}

struct KnownMoves {
  const char* fen;
  const char* moves;  // sorted
};

// Each list is every legal move of its position, so a text that two
// children share or that names a wrong square shows as a difference.
const KnownMoves kKnownMoves[] = {
    {"startpos",
     "a2a3 a2a4 b1a3 b1c3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1f3 g1h3 g2g3 g2g4 "
     "h2h3 h2h4"},
    // Kiwipete: captures and both white castlings.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "a1b1 a1c1 a1d1 a2a3 a2a4 b2b3 c3a4 c3b1 c3b5 c3d1 d2c1 d2e3 d2f4 d2g5 d2h6 d5d6 d5e6 e1c1 "
     "e1d1 e1f1 e1g1 e2a6 e2b5 e2c4 e2d1 e2d3 e2f1 e5c4 e5c6 e5d3 e5d7 e5f7 e5g4 e5g6 f3d3 f3e3 "
     "f3f4 f3f5 f3f6 f3g3 f3g4 f3h3 f3h5 g2g3 g2g4 g2h3 h1f1 h1g1"},
    // The same with black to move: both black castlings.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
     "a6b5 a6b7 a6c4 a6c8 a6d3 a6e2 a8b8 a8c8 a8d8 b4b3 b4c3 b6a4 b6c4 b6c8 b6d5 c7c5 c7c6 d7d6 "
     "e6d5 e7c5 e7d6 e7d8 e7f8 e8c8 e8d8 e8f8 e8g8 f6d5 f6e4 f6g4 f6g8 f6h5 f6h7 g6g5 g7f8 g7h6 "
     "h3g2 h8f8 h8g8 h8h4 h8h5 h8h6 h8h7"},
    // En passant by black (d4e3) and by white (e5f6).
    {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
     "a7a5 a7a6 b7b5 b7b6 b8a6 b8c6 b8d7 c7c5 c7c6 c8d7 c8e6 c8f5 c8g4 c8h3 d4d3 d4e3 d8d5 d8d6 "
     "d8d7 e7e5 e7e6 e8d7 f7f5 f7f6 g7g5 g7g6 g8f6 g8h6 h7h5 h7h6"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     "a2a3 a2a4 b1a3 b1c3 b2b3 b2b4 c2c3 c2c4 d1e2 d1f3 d1g4 d1h5 d2d3 d2d4 e1e2 e5e6 e5f6 f1a6 "
     "f1b5 f1c4 f1d3 f1e2 f2f3 f2f4 g1e2 g1f3 g1h3 g2g3 g2g4 h2h3 h2h4"},
    // Promotions to every piece, straight and capturing, for both sides.
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
     "b7a8b b7a8n b7a8q b7a8r b7b8b b7b8n b7b8q b7b8r b7c8b b7c8n b7c8q b7c8r e2d1 e2d2 e2d3 e2e3 "
     "e2f2 e2f3 f1d2 f1e3 f1g3 f1h2 h1f2 h1g3"},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
     "a8b6 a8c7 c8a7 c8b6 c8d6 c8e7 d7c6 d7c7 d7d6 d7e6 d7e7 d7e8 g2f1b g2f1n g2f1q g2f1r g2g1b "
     "g2g1n g2g1q g2g1r g2h1b g2h1n g2h1q g2h1r"},
};

TEST_F(UciMoveTest, EveryChildOfKnownPositions) {
  for (const KnownMoves& known : kKnownMoves)
    EXPECT_EQ(ChildTexts(ReadPosition(known.fen)), known.moves) << known.fen;
}

TEST_F(UciMoveTest, BoardsNoSingleMoveApartAreRefused) {
  const Position start = ReadPosition("startpos");
  const Position two_pawns_moved =
      ReadPosition("rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_THROW(UciMoveText(start, start), std::invalid_argument);
  EXPECT_THROW(UciMoveText(start, two_pawns_moved), std::invalid_argument);
}

TEST(UciMoveText, Form) {
  for (const char* good : {"e2e4", "a1h8", "h8a1", "e7e8q", "e7e8r", "a2a1b", "h2h1n"})
    EXPECT_TRUE(IsUciMoveText(good)) << good;
  for (const char* bad : {"", "e2", "e2e", "e2e44", "e2e4k", "e7e8Q", "E2E4", "e0e4", "e2e9",
                          "i2e4", "e2-e4", " e2e4", "e2e4 ", "e7e8qq", "0000"})
    EXPECT_FALSE(IsUciMoveText(bad)) << bad;
}

TEST(UciMoveText, SplitMoves) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {" \t ", {}},
      {"e2e4", {"e2e4"}},
      {"e2e4 e7e5", {"e2e4", "e7e5"}},
      {"  e2e4\t\te7e5  g1f3 ", {"e2e4", "e7e5", "g1f3"}},
      // Words are split, not checked.
      {"e2e4,e7e5 x", {"e2e4,e7e5", "x"}},
  };
  for (const auto& [moves, parts] : cases) EXPECT_EQ(SplitMoves(moves), parts) << moves;
}

}  // namespace

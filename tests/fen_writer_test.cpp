// FEN writing: positions read back as they were written, and the move
// counters and en-passant square along a game.
#include "chess/fen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/lookup_tables.h"
#include "chess/uci_move.h"
#include "movegen/host_generator.h"

namespace {

// Builds the lookup tables once, before the first test, because the game test generates moves from
// them.
class FenWriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(FenWriterTest, WritesWhatWasRead) {
  for (const char* fen : {
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
           "4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2",
           "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 17 40",
           "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
           "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1",
           "8/P7/8/8/8/8/7p/K6k w - - 99 9999",
       }) {
    // The match is exact, so the inputs must be spelled as the writer spells them: six fields,
    // single blanks and castling rights in the order KQkq.
    EXPECT_EQ(FenText(ReadCountedPosition(fen)), fen);
  }
  EXPECT_EQ(FenText(ReadCountedPosition("startpos")),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // A FEN without counters starts them at 0 and 1.
  EXPECT_EQ(FenText(ReadCountedPosition("4k3/8/8/8/8/8/8/4K2R w K -")),
            "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
}

// The halfmove clock returns to 0 on a pawn move or a capture, so f6e4 takes it from 3 to 0, and
// e1g1 then makes it 1 and drops K and Q. The move number rises after black's moves only. The
// en-passant square is written after every double step, even e2e4, where no black pawn can take.
TEST_F(FenWriterTest, FollowsAGame) {
  // Each move and the FEN after it: double steps, a quiet move, castling,
  // a capture and en passant.
  const std::vector<std::pair<const char*, const char*>> game = {
      {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
      {"g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"g8f6", "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
      {"f1c4", "rnbqkb1r/pppp1ppp/5n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
      {"f6e4", "rnbqkb1r/pppp1ppp/8/4p3/2B1n3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"},
      {"e1g1", "rnbqkb1r/pppp1ppp/8/4p3/2B1n3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 1 4"},
      {"d7d5", "rnbqkb1r/ppp2ppp/8/3pp3/2B1n3/5N2/PPPP1PPP/RNBQ1RK1 w kq d6 0 5"},
      {"c4b3", "rnbqkb1r/ppp2ppp/8/3pp3/4n3/1B3N2/PPPP1PPP/RNBQ1RK1 b kq - 1 5"},
      {"d5d4", "rnbqkb1r/ppp2ppp/8/4p3/3pn3/1B3N2/PPPP1PPP/RNBQ1RK1 w kq - 0 6"},
      {"c2c4", "rnbqkb1r/ppp2ppp/8/4p3/2Ppn3/1B3N2/PP1P1PPP/RNBQ1RK1 b kq c3 0 6"},
      {"d4c3", "rnbqkb1r/ppp2ppp/8/4p3/4n3/1Bp2N2/PP1P1PPP/RNBQ1RK1 w kq - 0 7"},
  };
  CountedPosition counted = ReadCountedPosition("startpos");
  for (const auto& [move, fen] : game) {
    bool played = false;
    for (const GeneratedChild& child : HostChildren(counted.position)) {
      // Children carry positions rather than move names, so each move is recognised by the text
      // worked out from the positions before and after it.
      if (UciMoveText(counted.position, child.position) != move) continue;
      // The loop must end after this: counted now holds the new position, and the remaining
      // children belong to the old one.
      counted = counted.After(child.position);
      played = true;
      break;
    }
    // Stops the test, since each later move depends on this one having been played.
    ASSERT_TRUE(played) << move;
    EXPECT_EQ(FenText(counted), fen) << move;
  }
}

}  // namespace

/*
 * Checks the corpus table: its size and order, the sense of its rows, and the rules for accepting
 * a root status and selecting a row by id. The boards come from the lenient reader, so the tests
 * count kings and pieces themselves. The status byte links several tests: its bit 0x20 is set when
 * white is to move.
 */
#include "benchmark/corpus.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <string_view>

#include "chess/fen.h"

namespace {

TEST(Corpus, EighteenUniqueRowsInTableOrder) {
  const auto corpus = Corpus();
  ASSERT_EQ(corpus.size(), 18u);
  EXPECT_EQ(corpus.front().id, "cpw_start");
  EXPECT_EQ(corpus[4].id, "cpw_promotions_castle_mirror");
  EXPECT_EQ(corpus[11].id, "endgame_kings_only");
  EXPECT_EQ(corpus.back().id, "deep_game_ply_64");
  std::set<std::string_view> ids;
  // A repeated id would collapse in the set and leave fewer than 18.
  for (const CorpusEntry& entry : corpus) ids.insert(entry.id);
  EXPECT_EQ(ids.size(), 18u);
  // The count is above 4294967295, so it survives only in a field wider than 32 bits.
  EXPECT_EQ(corpus.back().expected_d7, 10228773785u);
}

// Every row reads as a position with one king a side, no en-passant pawn, an
// accepted status and a side to move that agrees with the status byte.
TEST(Corpus, RowsAreConsistentPositions) {
  for (const CorpusEntry& entry : Corpus()) {
    SCOPED_TRACE(std::string(entry.id));
    const Board board = BoardFromFen(entry.fen);
    EXPECT_EQ(std::popcount(board.WhiteKing), 1);
    EXPECT_EQ(std::popcount(board.BlackKing), 1);
    // A square claimed by both colours would count twice in the sum but once in Occupied.
    EXPECT_EQ(std::popcount(board.Occupied),
              std::popcount(board.WhitePieces) + std::popcount(board.BlackPieces));
    EXPECT_EQ(RootEnPassantMask(entry.fen), 0u);
    EXPECT_TRUE(IsAcceptedRootStatus(entry.root_status));
    const bool white = entry.fen.find(" w ") != std::string_view::npos;
    EXPECT_EQ((RootStatusByte(entry) & 0x20) != 0, white);
    EXPECT_NE(entry.expected_d3, 0u);
    EXPECT_NE(entry.expected_d5, 0u);
  }
}

TEST(Corpus, OnlyTheMirrorRowHasBlackToMove) {
  const CorpusEntry* original = nullptr;
  const CorpusEntry* mirror = nullptr;
  for (const CorpusEntry& entry : Corpus()) {
    if (entry.id == "cpw_promotions_castle") original = &entry;
    if ((RootStatusByte(entry) & 0x20) == 0) {
      // A second row with black to move fails here, as mirror is already set.
      EXPECT_EQ(mirror, nullptr);
      mirror = &entry;
    }
  }
  ASSERT_NE(original, nullptr);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->id, "cpw_promotions_castle_mirror");
  EXPECT_EQ(RootStatusByte(*mirror), 12);
  // Swapping the colours leaves the number of paths unchanged, so both rows must agree.
  EXPECT_EQ(mirror->expected_d3, original->expected_d3);
  EXPECT_EQ(mirror->expected_d5, original->expected_d5);
}

TEST(Corpus, StartRowsReachTheRootKernelAs47) {
  for (const CorpusEntry& entry : Corpus().first(2)) {
    EXPECT_EQ(entry.root_status, 255u);
    // Of 255 = 0xff only the bits of 0x2f remain, 0x20 among them for white to move.
    EXPECT_EQ(RootStatusByte(entry), 47);
  }
}

TEST(Corpus, AcceptedRootStatuses) {
  for (std::uint64_t status = 0; status < 256; ++status) {
    const bool expected = status == 12 || status == 32 || status == 33 || status == 35 ||
                          status == 43 || status == 44 || status == 63 || status == 255;
    EXPECT_EQ(IsAcceptedRootStatus(status), expected) << status;
  }
  // Only the low byte counts.
  EXPECT_TRUE(IsAcceptedRootStatus(0x100 | 32));
  // 47 is what 255 turns into, yet it is not itself an accepted root status.
  EXPECT_FALSE(IsAcceptedRootStatus(0x100 | 47));
}

TEST(Corpus, SelectionIsExactOrAll) {
  const CorpusEntry& start = Corpus().front();
  EXPECT_TRUE(SelectsEntry("all", start));
  EXPECT_TRUE(SelectsEntry("cpw_start", start));
  EXPECT_FALSE(SelectsEntry("CPW_START", start));
  EXPECT_FALSE(SelectsEntry("cpw_start ", start));
  EXPECT_FALSE(SelectsEntry("cpw", start));
  EXPECT_FALSE(SelectsEntry("All", start));
  EXPECT_FALSE(SelectsEntry("", start));
}

}  // namespace

// Perft at ply 7 of the heavy corpus rows (minutes on one core).
#include <gtest/gtest.h>

#include <cstdint>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "movegen/host_perft.h"

namespace {

// FEN, stored root status (255 stands for 47) and the count at ply 7.
struct HeavyRow {
  const char* fen;
  unsigned root_status;
  std::uint64_t d7;
};

const HeavyRow kHeavyRows[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 255, 3195901860},
    {"7r/p3R3/BpkP4/2b1P1p1/8/1K2n1B1/P5P1/8 w - - 1 1", 32, 9912972313},
    {"r3k1nr/pppbq2p/6nb/P4pp1/2pP4/2P5/1P1NPPPP/R1B1KBR1 w Qkq - 1 13", 43, 19879510843},
    {"3rkb1r/5q2/6Pn/1p1p1p1p/p4P2/p1P3PN/P2P4/RN3K1R w k - 0 25", 33, 3859392161},
    {"1r2k3/4p1pr/p7/2p3p1/bP4Pp/2pNP1nB/P7/1RB1K2R w - - 1 33", 32, 10228773785},
};

class PerftSlowTest : public ::testing::TestWithParam<HeavyRow> {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_P(PerftSlowTest, CorpusDepthSeven) {
  const HeavyRow& row = GetParam();
  const PerftPosition root{
      BoardFromFen(row.fen),
      static_cast<unsigned char>(row.root_status == 255 ? 47 : row.root_status), 0};
  EXPECT_EQ(HostPerft(root, 7), row.d7) << row.fen;
}

INSTANTIATE_TEST_SUITE_P(HeavyRows, PerftSlowTest, ::testing::ValuesIn(kHeavyRows));

}  // namespace

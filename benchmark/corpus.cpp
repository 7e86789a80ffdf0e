/*
 * Holds the benchmark positions and decides which of them a run takes and which status byte the
 * root kernel gets. RunAll asks SelectsEntry first and IsAcceptedRootStatus second; ScenarioRoot
 * then fetches the byte through RootStatusByte. The status is stored beside the FEN, not computed
 * from it, so an edit to one has to be matched in the other. A compile-time check ties the
 * accepted bytes to the cases of the root dispatch.
 */
#include "benchmark/corpus.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "movegen/status_cases.h"

namespace {

// The status adds 0x20 for white to move and 8, 4, 2, 1 for the rights Q, K, q, k: `w Qkq` gives
// 0x20 + 8 + 2 + 1 = 0x2B. The 18 must follow the number of rows, because missing initialisers
// would leave rows with an empty id and status 0, which "all" selects and RunAll then refuses.
constexpr std::array<CorpusEntry, 18> kCorpus = {{
    {"cpw_start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0xFF, 8902, 4865609,
     3195901860},
    {"cpw_kiwi", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0xFF,
     97862, 193690690, 0},
    {"cpw_ep_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0x20, 2812, 674624, 178633661},
    {"cpw_promotions_castle", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     0x23, 9467, 15833292, 0},
    {"cpw_promotions_castle_mirror",
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 0x0C, 9467, 15833292, 0},
    {"cpw_tactical_bugcatcher", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0x2C,
     62379, 89941194, 0},
    {"cpw_position_6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     0x20, 89890, 164075551, 0},
    {"mate_in_1_queen_corner", "7k/6pp/6Q1/5K2/8/8/8/8 w - - 0 1", 0x20, 1874, 187349, 22492366},
    {"mate_in_2_kqk_net", "8/8/8/8/3Q4/k7/8/1K6 w - - 0 1", 0x20, 1384, 132032, 13180694},
    {"mate_in_3_promotion_net", "5B2/6P1/1p6/8/1N6/kP6/2K5/8 w - - 0 1", 0x20, 524, 28021, 2446328},
    {"mate_in_4_light_piece_net", "7r/p3R3/BpkP4/2b1P1p1/8/1K2n1B1/P5P1/8 w - - 1 1", 0x20, 20513,
     14365864, 9912972313},
    {"endgame_kings_only", "8/8/8/3k4/8/4K3/8/8 w - - 0 1", 0x20, 306, 15566, 803061},
    {"endgame_kpk", "8/8/8/3k4/8/4K3/4P3/8 w - - 0 1", 0x20, 286, 16165, 961426},
    {"endgame_krk", "8/8/8/3k4/8/4K3/4R3/8 w - - 0 1", 0x20, 1315, 159842, 19969656},
    {"endgame_kqk", "8/8/8/3k4/8/4K3/4Q3/8 w - - 0 1", 0x20, 2462, 320189, 45317419},
    {"deep_game_ply_24", "r3k1nr/pppbq2p/6nb/P4pp1/2pP4/2P5/1P1NPPPP/R1B1KBR1 w Qkq - 1 13", 0x2B,
     21456, 20392136, 19879510843},
    {"deep_game_ply_48", "3rkb1r/5q2/6Pn/1p1p1p1p/p4P2/p1P3PN/P2P4/RN3K1R w k - 0 25", 0x21, 9130,
     5647164, 3859392161},
    {"deep_game_ply_64", "1r2k3/4p1pr/p7/2p3p1/bP4Pp/2pNP1nB/P7/1RB1K2R w - - 1 33", 0x20, 15826,
     12489479, 10228773785},
}};

// 255 is the corpus's spelling of 47; 63 is accepted though no row uses it.
constexpr std::array<std::uint64_t, 8> kAcceptedRootStatuses = {0x0C, 0x20, 0x21, 0x23,
                                                                0x2B, 0x2C, 0x3F, 0xFF};

// Higher bits are dropped before the comparison, so 0x1FF also becomes 0x2F. It is constexpr for
// the static_assert below.
constexpr unsigned char RootStatusOf(std::uint64_t root_status) {
  const auto status = static_cast<unsigned char>(root_status & 0xFF);
  return status == 0xFF ? 0x2F : status;
}

// Every root status the corpus accepts is one a root position can have: a
// case of the root dispatch.
static_assert(std::ranges::all_of(kAcceptedRootStatuses, [](std::uint64_t accepted) {
  // The translated byte is looked up, so 0xFF is covered by the dispatch case 0x2F.
  return std::ranges::find(kRootDispatchStatuses, RootStatusOf(accepted)) !=
         std::end(kRootDispatchStatuses);
}));

}  // namespace

std::span<const CorpusEntry> Corpus() { return kCorpus; }

// A name that matches no row just yields false throughout; RunAll reports it after its loop.
bool SelectsEntry(std::string_view scenario, const CorpusEntry& entry) {
  return scenario == "all" || scenario == entry.id;
}

// Tests the stored spelling, before translation: 0xFF passes, while a row that spelled the same
// status 0x2F would be refused.
bool IsAcceptedRootStatus(std::uint64_t root_status) {
  return std::ranges::find(kAcceptedRootStatuses, root_status & 0xFF) !=
         kAcceptedRootStatuses.end();
}

unsigned char RootStatusByte(const CorpusEntry& entry) { return RootStatusOf(entry.root_status); }

// Shared pieces of the kernel tests: positions from FEN, the launch grid of
// the wave kernels, and the first two kernels of a scenario (ply 2 and
// ply 3 below a root), run through the device layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "device/runtime.h"
#include "kernels/conveyor_counters.h"
#include "kernels/conveyor_kernels.h"
#include "kernels/ramp_bits.h"

namespace kernels_test {

struct Scenario {
  const char* fen;
  unsigned long long depth3;
};

// The corpus positions and their perft counts at ply 3.
inline constexpr Scenario kCorpus[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8902},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2812},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 9467},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 89890},
    {"7k/6pp/6Q1/5K2/8/8/8/8 w - - 0 1", 1874},
    {"8/8/8/8/3Q4/k7/8/1K6 w - - 0 1", 1384},
    {"5B2/6P1/1p6/8/1N6/kP6/2K5/8 w - - 0 1", 524},
    {"7r/p3R3/BpkP4/2b1P1p1/8/1K2n1B1/P5P1/8 w - - 1 1", 20513},
    {"8/8/8/3k4/8/4K3/8/8 w - - 0 1", 306},
    {"8/8/8/3k4/8/4K3/4P3/8 w - - 0 1", 286},
    {"8/8/8/3k4/8/4K3/4R3/8 w - - 0 1", 1315},
    {"8/8/8/3k4/8/4K3/4Q3/8 w - - 0 1", 2462},
    {"r3k1nr/pppbq2p/6nb/P4pp1/2pP4/2P5/1P1NPPPP/R1B1KBR1 w Qkq - 1 13", 21456},
    {"3rkb1r/5q2/6Pn/1p1p1p1p/p4P2/p1P3PN/P2P4/RN3K1R w k - 0 25", 9130},
    {"1r2k3/4p1pr/p7/2p3p1/bP4Pp/2pNP1nB/P7/1RB1K2R w - - 1 33", 15826},
};

// Board, status byte and ep_mask of a FEN (side, castling and en-passant
// fields read as the corpus would state them).
inline RampPosition PositionFromFen(const std::string& fen) {
  const auto space = fen.find(' ');
  const bool white = fen.at(space + 1) == 'w';
  const auto castling_at = space + 3;
  const std::string castling = fen.substr(castling_at, fen.find(' ', castling_at) - castling_at);
  const char ep_file = fen.at(castling_at + castling.size() + 1);
  unsigned status = white ? 32 : 0;
  for (char c : castling) {
    status |= c == 'Q' ? 8 : c == 'K' ? 4 : c == 'q' ? 2 : c == 'k' ? 1 : 0;
  }
  unsigned long long ep = 0;
  if (ep_file != '-') {
    status |= 16;
    ep = 1ULL << ((white ? 39 : 31) - (ep_file - 'a'));
  }
  return RampPosition{BoardFromFen(fen), ep, static_cast<unsigned char>(status)};
}

// The wave launch grid: one block for no items, else one thread per item in
// blocks of 256, at most 4096 blocks.
inline gpu::Dim3 WaveGrid(std::size_t n) {
  const std::size_t blocks = n == 0 ? 1 : (n + 255) / 256;
  return gpu::Dim3{static_cast<unsigned>(blocks < 4096 ? blocks : 4096), 1, 1};
}

inline constexpr gpu::Dim3 kBlock{256, 1, 1};

// Rows two plies below `root` with the root kernel; `total` is counter word 1.
struct RootResult {
  std::vector<RampBits> rows;
  unsigned long long total = 0;
};

inline RootResult RunRoot(const RampPosition& root, unsigned capacity = 65536) {
  RootResult result;
  result.rows.assign(capacity, RampBits{});
  ConveyorCounters counters{};
  gpu::Launch(ConveyorFusedRootKernel, gpu::Dim3{1, 1, 1}, kBlock, root.board, root.ep_mask,
              root.status, result.rows.data(), capacity, counters.words);
  result.total = counters.words[kConveyorD2CountWord];
  result.rows.resize(result.total < capacity ? result.total : capacity);
  return result;
}

// The first odd frontier (ply 3 below `root`), all rows written.
inline std::vector<RampBits> Ply3Frontier(const RampPosition& root) {
  const std::vector<RampBits> d2 = RunRoot(root).rows;
  std::vector<RampBits> out(1 << 17);
  unsigned long long count = 0;
  const auto kernel = (root.status & 0x20) ? ConveyorExpandSideHiKernel : ConveyorExpandSideLoKernel;
  gpu::Launch(kernel, WaveGrid(d2.size()), kBlock, d2.data(), static_cast<unsigned>(d2.size()),
              out.data(), static_cast<unsigned>(out.size()), &count);
  EXPECT_LE(count, out.size());
  out.resize(count);
  return out;
}

// Every child of a position, in the generator's order, as the generator
// hands it to a callback (the generator run directly on the host).
std::vector<RampPosition> Children(const RampPosition& p);

// Number of legal moves of a position, through the count dispatch.
unsigned long long LegalMoveCount(const RampPosition& p);

inline bool SamePosition(const RampPosition& a, const RampPosition& b) {
  return a.board == b.board && a.ep_mask == b.ep_mask && a.status == b.status;
}

// Rows as raw bytes, for comparing frontiers as sets.
inline std::vector<std::string> SortedRowBytes(const RampBits* rows, std::size_t n) {
  std::vector<std::string> bytes;
  for (std::size_t i = 0; i < n; ++i) {
    bytes.emplace_back(reinterpret_cast<const char*>(&rows[i]), sizeof(RampBits));
  }
  std::sort(bytes.begin(), bytes.end());
  return bytes;
}

// Builds and uploads the attack tables once per test program.
class KernelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

}  // namespace kernels_test

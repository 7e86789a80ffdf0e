// Single-threaded host perft on the move generator: the start position at
// depth 6 and Kiwipete at depth 5, timed whole. Prints one tab-separated
// row per position (name, depth, nodes, seconds, nodes per second) and
// exits with status 1 if a count is wrong.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "chess/fen.h"
#include "chess/lookup_tables.h"
#include "movegen/host_generator.h"

namespace {

struct BenchCase {
  const char* name;
  const char* fen;
  int depth;
  std::uint64_t expected;
};

const BenchCase kCases[] = {
    {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5,
     193690690},
};

}  // namespace

int main() {
  BuildLookupTables();
  std::printf("position\tdepth\tnodes\tseconds\tnodes_per_second\n");
  int status = 0;
  for (const BenchCase& c : kCases) {
    const Position position = PositionFromFen(c.fen);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t nodes = HostPerft(position, c.depth);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\t%d\t%llu\t%.3f\t%.0f\n", c.name, c.depth,
                static_cast<unsigned long long>(nodes), seconds,
                static_cast<double>(nodes) / seconds);
    if (nodes != c.expected) {
      std::fprintf(stderr, "%s: %llu nodes, expected %llu\n", c.name,
                   static_cast<unsigned long long>(nodes),
                   static_cast<unsigned long long>(c.expected));
      status = 1;
    }
  }
  return status;
}

// Command-line options of varnock-perft: the record, its parser and the
// usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

struct PerftOptions {
  int depth = 0;
  std::string fen;    // as given: "startpos" or a FEN, read by ReadPosition
  std::string moves;  // as given, possibly empty: UCI moves played from the FEN first
  std::optional<std::uint64_t> memory_mib;
  std::optional<unsigned> threads;
  std::optional<unsigned> device;  // default: the process's rank on its node, modulo the GPUs
  bool merge = true;  // merge identical positions in each level
  bool stats = false;  // report each level's rows before and after merging
  std::optional<std::string> checkpoint = {};  // file of finished work units
  std::optional<std::uint32_t> units = {};     // work units the count is cut into
};

// A checkpoint lists every unit's counts: a million units keep it within
// a few hundred MiB.
inline constexpr std::uint32_t kMostWorkUnits = std::uint32_t{1} << 20;

// Deeper counts never finish; the cap catches a mistyped depth.
inline constexpr int kMaxPerftDepth = 63;

inline constexpr const char* kPerftUsage =
    "usage: varnock-perft [options] DEPTH FEN [MOVES]\n"
    "  DEPTH          plies to count, 0 to 63\n"
    "  FEN            the position as one argument, or startpos\n"
    "  MOVES          UCI moves played from FEN first, as one argument: \"e2e4 e7e5\"\n"
    "  --memory MIB   budget of the frontier buffers, in MiB (default: half the free\n"
    "                 device memory)\n"
    "  --threads N    worker threads that run the kernels in the CPU build (default:\n"
    "                 every hardware thread)\n"
    "  --device N     the GPU to run on (default 0; under mpirun, each process's rank\n"
    "                 on its node, modulo the GPUs there)\n"
    "  --no-merge     count every path's position apart instead of merging identical\n"
    "                 positions\n"
    "  --stats        report each level's rows before and after merging\n"
    "  --checkpoint FILE\n"
    "                 record each finished work unit in FILE; a run started again with\n"
    "                 the same arguments and FILE resumes where it stopped\n"
    "  --units N      cut the count into N work units (default: 32 under mpirun or\n"
    "                 with --checkpoint, else the count is not cut)\n"
    "  -h, --help     print this text\n";

// Parses argv[1..argc-1]. Options may stand anywhere among the positional
// arguments and take the next argument as their value, whatever it looks
// like ("--memory 2048"; "--memory=2048" is not read); --no-merge and
// --stats take none. An argument that
// starts with '-' and then a non-digit is an option; the rest are DEPTH,
// FEN and MOVES in that order. A repeated option keeps its last value. FEN
// and MOVES are kept as text. --help / -h writes the usage text to
// `usage_out` and returns nothing, without reading further arguments.
// Errors throw std::runtime_error with the user-facing message: an option's
// as it is reached, then those of the positional arguments.
std::optional<PerftOptions> ParsePerftOptions(int argc, const char* const* argv,
                                              std::ostream& usage_out);

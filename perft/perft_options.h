// Command-line options of varnock-perft: the record, its parser and the
// usage text. Besides one count, varnock-perft answers UCI commands, checks
// an EPD suite or walks down a divide where another engine differs.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

enum class PerftMode { Count, Uci, Epd, Diff };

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
  PerftMode mode = PerftMode::Count;
  std::string epd_file = {};               // --epd: the suite
  std::optional<int> max_depth = {};       // --epd: deepest count checked
  std::string engine = {};                 // --diff: the engine's command line
  std::optional<unsigned> timeout_s = {};  // --diff: limit of one engine call
};

// MiB beyond this would overflow a 64-bit byte count.
inline constexpr std::uint64_t kMaxMemoryMib = ~std::uint64_t{0} >> 20;
// A checkpoint lists every unit's counts: a million units keep it within
// a few hundred MiB.
inline constexpr std::uint32_t kMostWorkUnits = std::uint32_t{1} << 20;

// Deeper counts never finish; the cap catches a mistyped depth.
inline constexpr int kMaxPerftDepth = 63;

inline constexpr const char* kPerftUsage =
    "usage: varnock-perft [options] DEPTH FEN [MOVES]\n"
    "       varnock-perft [options] --uci\n"
    "       varnock-perft [options] --epd FILE [--max-depth N]\n"
    "       varnock-perft [options] --diff CMD [--timeout S] DEPTH FEN [MOVES]\n"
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
    "  --uci          answer UCI commands on standard input: uci, isready, ucinewgame,\n"
    "                 position, go perft N, setoption name Threads|Memory value N, quit\n"
    "  --epd FILE     count every ';Dn count' of every position of an EPD suite and\n"
    "                 compare; exit 1 when a count differs\n"
    "  --max-depth N  with --epd: check only the depths up to N\n"
    "  --diff CMD     run 'CMD DEPTH FEN MOVES' (perftree's protocol; CMD is split as\n"
    "                 a shell would, and run without one) and follow the first move\n"
    "                 whose count differs down to the moves the engine misses or adds;\n"
    "                 exit 0 when the divides agree, 1 at a difference, 2 on a failure\n"
    "  --timeout S    with --diff: seconds one engine call may take (default: no limit)\n"
    "  -h, --help     print this text\n";

// A decimal number from `least` to `most`: digits only, no sign or blanks.
// Throws std::runtime_error naming `name` with `expected`, the values it
// takes, for a wrong one.
std::uint64_t ReadNumber(std::string_view name, std::string_view text, const std::string& expected,
                         std::uint64_t least, std::uint64_t most);

// Parses argv[1..argc-1]. Options may stand anywhere among the positional
// arguments and take the next argument as their value, whatever it looks
// like ("--memory 2048"; "--memory=2048" is not read); --no-merge, --stats
// and --uci take none. An argument that starts with '-' and then a non-digit
// is an option; the rest are DEPTH, FEN and MOVES in that order (none with
// --uci or --epd). A repeated option keeps its last value. FEN and MOVES are
// kept as text. --help / -h writes the usage text to `usage_out` and returns
// nothing, without reading further arguments. Errors throw
// std::runtime_error with the user-facing message: an option's as it is
// reached, then options that do not go together, then the positional
// arguments'.
std::optional<PerftOptions> ParsePerftOptions(int argc, const char* const* argv,
                                              std::ostream& usage_out);

// varnock-perft --epd: a suite of positions with known counts, one a line in
// EPD's perft form ("FEN ;D1 20 ;D2 400 ..."), counted and compared.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "chess/position.h"
#include "perft/perft_options.h"

struct EpdPosition {
  int line = 0;     // in the file, from 1
  std::string fen;  // as written
  Position position;
  std::vector<std::pair<int, std::uint64_t>> counts;  // (depth, count), by depth
};

// Every position of the suite read from `in`, named `name` in messages.
// Blank lines and lines starting with '#' are skipped; a ';' may end a
// line. Throws std::runtime_error "<name> line N: ..." on the first line that
// does not read, and when there is no position at all.
std::vector<EpdPosition> ReadEpdSuite(std::istream& in, const std::string& name);

// Reads the suite of options.epd_file, then counts each position's depths up
// to options.max_depth in increasing order until one differs, writing a line
// per position and a summary to `out`. Returns whether every count held.
bool RunEpdSuite(const PerftOptions& options, std::ostream& out, std::ostream& log);

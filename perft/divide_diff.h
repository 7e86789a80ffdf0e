// varnock-perft --diff: another engine's divide, asked for through
// perftree's protocol ("CMD DEPTH FEN [MOVES]"), against our own, walked
// down the first differing move to where the engine misses or adds a move.
#pragma once

#include <ostream>
#include <string_view>

#include "perft/divide_count.h"
#include "perft/perft_options.h"

// The divide in perftree's output: "<move> <count>" lines in any order, an
// empty line, the total (the sum of the counts). Throws std::runtime_error
// naming the first line that does not read.
Divide ReadPerftreeOutput(std::string_view text);

// Walks down from options.depth at options.fen after options.moves: while
// the divides differ, plays the first differing move (in sorted order) and
// compares one ply less, until the move lists differ or depth 1. Writes a
// line per step, then the moves played, the FEN there and the moves the
// engine misses and adds to `out`. Returns whether the divides agree.
// Throws std::runtime_error when the input is bad or the engine fails, hangs
// past options.timeout_s or prints what does not read.
bool RunDivideDiff(const PerftOptions& options, std::ostream& out, std::ostream& log);

// varnock-perft --uci: the part of UCI that tools driving a reference engine
// for perft use, so that varnock-perft can stand in for the engine.
#pragma once

#include <istream>
#include <ostream>

#include "perft/perft_options.h"

// Answers the commands read from `in` on `out` until quit or the end of
// input: uci, isready, ucinewgame, position startpos|fen FEN [moves ...],
// go perft N (Stockfish's divide: "<move>: <count>" lines, an empty line,
// "Nodes searched: N", an empty line), setoption name Threads|Memory value
// N. The position is the initial one until a position command, and again
// after ucinewgame. A command that is unknown or cannot be carried out gets
// one "info string" line saying so and the session goes on; a refused
// position leaves none, so that go perft cannot count a stale one. `options`
// gives the device, the threads, the budget and merging; notes of the
// counter go to `log`.
void RunUciSession(const PerftOptions& options, std::istream& in, std::ostream& out,
                   std::ostream& log);

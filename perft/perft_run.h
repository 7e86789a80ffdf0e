// One varnock-perft run: the position after the moves, counted on the
// conveyor, divided by root move.
#pragma once

#include <ostream>

#include "perft/perft_options.h"
#include "perft/work_team.h"


// Writes the divide (one "<move> <count>" line per legal root move, sorted
// by move text, an empty line, the total) to `out` once the whole count is
// done, and a summary line to `log`; while it runs, a progress line when
// `log_is_terminal`. The processes of `team` share the count, and only rank
// 0 writes. Throws std::runtime_error on bad input or a device failure,
// with nothing written to `out`.
void RunPerft(const PerftOptions& options, std::ostream& out, std::ostream& log,
              bool log_is_terminal, WorkTeam& team);

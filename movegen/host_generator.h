// The move generator compiled once for host callers: host perft, the tests
// and the benchmarks. The specialisations behind these functions are the
// shared bodies the build compiles once (the child visitor's, the count's
// and the two-ply count's), so a caller compiles in seconds and links them.
#pragma once

#include <vector>

#include "chess/position.h"
#include "movegen/move_kind.h"
#include "movegen/two_ply_sums.h"

// One child as the generator delivers it.
struct GeneratedChild {
  Position position;
  MoveKind kind;
};

// The switch of the status dispatch a host call goes through.
enum class StatusSwitch {
  Side,     // all 64 statuses, the half chosen by the side bit
  Lower32,  // 0..31 only
  Upper32,  // 32..63 only
  Root,     // the root statuses only
};

// Every child of the position in the generator's order; none when the
// switch has no case for its status byte.
std::vector<GeneratedChild> HostChildren(const Position& position,
                                         StatusSwitch via = StatusSwitch::Side);

// Number of legal moves, through TemplatedRampDispatchCount.
unsigned long long HostMoveCount(const Position& position);

// The position's children and their legal replies, through the two-ply
// count the counting kernels run (TemplatedTwoPlyCount).
TwoPlySums HostTwoPlyCount(const Position& position);

// Number of paths of `depth` plies from the position (1 for depth 0): the
// children are walked down to the last two plies, which the two-ply count
// counts.
unsigned long long HostPerft(const Position& position, int depth);

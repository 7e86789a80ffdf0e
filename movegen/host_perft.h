// Host-side perft on the move generator, for tests and benchmarks: the tree
// is walked with TemplatedLocalForEach and its last ply counted with
// TemplatedLocalCountAt, the root going through the status dispatch as a
// kernel's rows do.
#pragma once

#include <string_view>

#include "chess/board.h"
#include "chess/fen.h"
#include "movegen/dispatch.h"

struct PerftPosition {
  Board board;
  unsigned char status = 0;
  unsigned long long ep_mask = 0;
};

// The position of a FEN with its status byte taken from the side, castling
// and en-passant fields, and its ep_mask from RootEnPassantMask.
inline PerftPosition PerftPositionFromFen(std::string_view fen) {
  const Bitboard ep_mask = RootEnPassantMask(fen);
  unsigned status = FenField(fen, 1) == "w" ? status_bits::kWhiteToMove : 0;
  for (const char c : FenField(fen, 2))
    status |= c == 'Q' ? 8u : c == 'K' ? 4u : c == 'q' ? 2u : c == 'k' ? 1u : 0u;
  if (ep_mask != 0) status |= status_bits::kHasEnPassantPawn;
  return PerftPosition{BoardFromFen(fen), static_cast<unsigned char>(status), ep_mask};
}

namespace host_perft {

// Callback that adds the leaf count `depth` plies below each child.
struct Walker {
  int depth;
  unsigned long long nodes = 0;

  template <int Kind, BoardStatus S>
  void AddF(const Board& child, unsigned long long child_ep) {
    Add<S>(child, child_ep);
  }

  template <BoardStatus S>
  void Add(const Board& child, unsigned long long child_ep) {
    if (depth == 1) {
      nodes += TemplatedLocalCountAt<S>(child, child_ep);
    } else {
      Walker below{depth - 1};
      TemplatedLocalForEach<S>(child, child_ep, below);
      nodes += below.nodes;
    }
  }
};

}  // namespace host_perft

// Number of paths of `depth` plies from the position.
inline unsigned long long HostPerft(const PerftPosition& position, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1)
    return TemplatedRampDispatchCount(position.status, position.board, position.ep_mask);
  host_perft::Walker walker{depth - 1};
  if (position.status & status_bits::kWhiteToMove)
    TemplatedRampDispatchForEachSide<true>(position.status, position.board, position.ep_mask,
                                           walker);
  else
    TemplatedRampDispatchForEachSide<false>(position.status, position.board, position.ep_mask,
                                            walker);
  return walker.nodes;
}

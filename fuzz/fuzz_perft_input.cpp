// What varnock-perft reads before it counts: the input is a FEN, a newline
// and the MOVES text. Whatever the strict reader accepts, and every move it
// lets through, must be safe to count: the moves are played through the
// generator and the position counted two plies deep. A user error is a
// std::runtime_error; a crash, undefined behaviour or a leak is a finding.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/lookup_tables.h"
#include "chess/uci_move.h"
#include "movegen/host_generator.h"

namespace {

// The child `move` leads to, or throws as varnock-perft does.
Position Play(const Position& position, const std::string& move) {
  if (!IsUciMoveText(move)) throw std::runtime_error("malformed move");
  for (const GeneratedChild& child : HostChildren(position))
    if (UciMoveText(position, child.position) == move) return child.position;
  throw std::runtime_error("illegal move");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool tables_built = (BuildLookupTables(UploadFailure::Throw), true);
  static_cast<void>(tables_built);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  try {
    Position position = ReadPosition(input.substr(0, newline));
    if (newline != std::string_view::npos)
      for (const std::string& move : SplitMoves(input.substr(newline + 1)))
        position = Play(position, move);
    HostPerft(position, 2);
  } catch (const std::runtime_error&) {
  }
  return 0;
}

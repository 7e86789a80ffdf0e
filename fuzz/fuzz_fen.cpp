// Any text for the FEN reader. It never fails by design, so the findings are
// crashes, undefined behaviour and results that break its own rules.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chess/fen.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kPieceLetters = "pnbrqkPNBRQK";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view fen(reinterpret_cast<const char*>(data), size);

  // Each field is a space-free piece of the text.
  for (int index = 0; index < 8; ++index) {
    const std::string_view field = FenField(fen, index);
    Require(field.find(' ') == std::string_view::npos);
    Require(field.empty() ||
            (field.data() >= fen.data() && field.data() + field.size() <= fen.data() + fen.size()));
  }
  const std::string_view placement = FenField(fen, 0);
  Require(placement == fen.substr(0, fen.find(' ')));

  // Every piece letter of the placement sets one square, the derived words
  // follow the piece words.
  const Board board = BoardFromFen(fen);
  int letters = 0;
  for (const char c : placement) letters += kPieceLetters.find(c) != std::string_view::npos;
  Bitboard pieces = 0;
  for (int i = 0; i < 12; ++i) pieces |= board.Word(i);
  Require(std::popcount(pieces) <= letters);
  Require((letters == 0) == (pieces == 0));
  Require(board.Occupied == (board.WhitePieces | board.BlackPieces));

  Require(std::popcount(RootEnPassantMask(fen)) <= 1);
  return 0;
}

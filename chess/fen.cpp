/*
 * Decodes FEN text by cutting out one field at a time as a view into the caller's string. Nothing
 * is rejected: a missing field reads as empty and leaves its part of the position zero.
 */
#include "chess/fen.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view kPieceLetters = "pnbrqkPNBRQK";  // Board words 0..11

}  // namespace

std::string_view FenField(std::string_view fen, int index) {
  for (; index > 0; --index) {
    // Each single space ends a field, so two in a row enclose an empty one.
    const std::size_t space = fen.find(' ');
    if (space == std::string_view::npos) return {};
    fen.remove_prefix(space + 1);
  }
  // Without a further space, find gives npos and substr runs to the end.
  return fen.substr(0, fen.find(' '));
}

Board BoardFromFen(std::string_view fen) {
  std::array<Bitboard, 12> pieces{};
  // Unsigned, so stepping below 0 stays defined and the remainder by 64 continues at 63.
  unsigned cursor = 63;
  for (const char c : FenField(fen, 0)) {
    const std::size_t piece = kPieceLetters.find(c);
    if (piece != std::string_view::npos) {
      pieces[piece] |= 1ULL << (cursor % 64);
      --cursor;
    } else if (c >= '2' && c <= '8') {
      cursor -= static_cast<unsigned>(c - '0');
    } else if (c != '/') {
      // The digit 1 also lands here and skips its one square.
      --cursor;
    }
  }
  return Board(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5], pieces[6],
               pieces[7], pieces[8], pieces[9], pieces[10], pieces[11]);
}

Bitboard RootEnPassantMask(std::string_view fen) {
  const std::string_view side = FenField(fen, 1);
  const std::string_view en_passant = FenField(fen, 3);
  if (side.empty() || en_passant.empty() || en_passant[0] == '-') return 0;
  const auto x = static_cast<unsigned char>(en_passant[0]);
  // For 'e' (101), 136 - 101 = 35 is e5; below, 128 - 101 = 27 is e4.
  if (side[0] == 'w') return 1ULL << ((136u - x) % 64);
  if (side[0] == 'b') return 1ULL << ((128u - x) % 64);
  return 0;
}

Position PositionFromFen(std::string_view fen) {
  const Bitboard ep_mask = RootEnPassantMask(fen);
  unsigned status = FenField(fen, 1) == "w" ? status_bits::kWhiteToMove : 0;
  for (const char c : FenField(fen, 2))
    status |= c == 'Q' ? 8u : c == 'K' ? 4u : c == 'q' ? 2u : c == 'k' ? 1u : 0u;
  if (ep_mask != 0) status |= status_bits::kHasEnPassantPawn;
  return Position{BoardFromFen(fen), ep_mask, static_cast<unsigned char>(status)};
}
